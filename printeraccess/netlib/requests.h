// The request calls of the network library: the four flushes of a request
// buffer, the device commands, the image, look-up-table and password
// messages, and the who-are-you and queue-status queries. The exports run
// these inside a guard; tests call them directly.
#pragma once

#include <cstdint>

#include "printeraccess/common/net_result.h"
#include "printeraccess/netlib/connection.h"

namespace zk::net {

// Every call here starts with the same three arguments: the connection, an error word and a
// request number. The four flushes send a request buffer and take flag4. FlushSettingReq also
// takes a selector.
NetResult FlushSettingReq(PrinterConnection* c, std::int32_t* error, std::uint32_t* requestNumber,
                          std::uint8_t* buffer, std::int32_t selector, std::int32_t flag4);
NetResult FlushPropertyReq(PrinterConnection* c, std::int32_t* error, std::uint32_t* requestNumber,
                           std::uint8_t* buffer, std::int32_t flag4);
NetResult FlushStatusReq(PrinterConnection* c, std::int32_t* error, std::uint32_t* requestNumber,
                         std::uint8_t* buffer, std::int32_t flag4);
// FlushSettingValue is the only flush with a second flag, flag1, after flag4.
NetResult FlushSettingValue(PrinterConnection* c, std::int32_t* error, std::uint32_t* requestNumber,
                            std::uint8_t* buffer, std::int32_t flag4, std::int32_t flag1);

// These three device commands and the two queries below take nothing beyond the three common
// arguments.
NetResult TestUnitReady(PrinterConnection* c, std::int32_t* error, std::uint32_t* requestNumber);
NetResult ReadPosition(PrinterConnection* c, std::int32_t* error, std::uint32_t* requestNumber);
NetResult RezeroUnit(PrinterConnection* c, std::int32_t* error, std::uint32_t* requestNumber);
// LoadCard and MoveCard have the same argument list: a position, a turn flag, an option flag and a
// final flag, in that order.
NetResult LoadCard(PrinterConnection* c, std::int32_t* error, std::uint32_t* requestNumber, std::int32_t position,
                   std::int32_t turn, std::int32_t option, std::int32_t final);
NetResult MoveCard(PrinterConnection* c, std::int32_t* error, std::uint32_t* requestNumber, std::int32_t position,
                   std::int32_t turn, std::int32_t option, std::int32_t final);
// PrintOnFilm takes the panels and the position together as one integer, then the side and the
// final flag.
NetResult PrintOnFilm(PrinterConnection* c, std::int32_t* error, std::uint32_t* requestNumber,
                      std::int32_t panelsAndPosition, std::int32_t side, std::int32_t final);
// PrintOnCard takes a transfer mode, turn, value and option before the final flag.
NetResult PrintOnCard(PrinterConnection* c, std::int32_t* error, std::uint32_t* requestNumber,
                      std::int32_t transferMode, std::int32_t turn, std::int32_t value, std::int32_t option,
                      std::int32_t final);
// SecurityPrint takes a panel kind rather than a panel mask, then the side and final flag.
NetResult SecurityPrint(PrinterConnection* c, std::int32_t* error, std::uint32_t* requestNumber,
                        std::int32_t panelKind, std::int32_t side, std::int32_t final);
NetResult IcControl(PrinterConnection* c, std::int32_t* error, std::uint32_t* requestNumber, std::int32_t station,
                    std::int32_t phase);
// ReadMagnetic takes one argument per track, for tracks 1 to 3.
NetResult ReadMagnetic(PrinterConnection* c, std::int32_t* error, std::uint32_t* requestNumber,
                       std::int32_t track1, std::int32_t track2, std::int32_t track3);
// WriteMagnetic takes each of the three tracks as a code, a byte length and a text pointer, in
// track order.
NetResult WriteMagnetic(PrinterConnection* c, std::int32_t* error, std::uint32_t* requestNumber,
                        std::int32_t code1, std::int32_t length1, const char* text1, std::int32_t code2,
                        std::int32_t length2, const char* text2, std::int32_t code3, std::int32_t length3,
                        const char* text3);

// ImageOut and LutOut pass their data with an explicit byte length and a plane. Only ImageOut also
// takes a side.
NetResult ImageOut(PrinterConnection* c, std::int32_t* error, std::uint32_t* requestNumber,
                   const std::uint8_t* data, std::uint32_t length, std::int32_t plane, std::int32_t side);
NetResult LutOut(PrinterConnection* c, std::int32_t* error, std::uint32_t* requestNumber, const std::uint8_t* data,
                 std::uint32_t length, std::int32_t plane);

NetResult WhoAreYou(PrinterConnection* c, std::int32_t* error, std::uint32_t* requestNumber);
NetResult QueryQueueStatus(PrinterConnection* c, std::int32_t* error, std::uint32_t* requestNumber);
// PasswordSet takes an operation and two byte pointers, a short value and a long value, with no
// lengths. The sizes are therefore fixed by whatever builds the message.
NetResult PasswordSet(PrinterConnection* c, std::int32_t* error, std::uint32_t* requestNumber,
                      std::int32_t operation, const std::uint8_t* shortValue, const std::uint8_t* longValue);

}  // namespace zk::net
