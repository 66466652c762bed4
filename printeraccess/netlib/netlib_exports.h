// The exports of the network library, as callers that load it by
// name declare them: plain C, 32-bit signed results (NetResult or the
// invalid-argument and out-of-memory LibraryErrors), no exception ever leaves
// them. The connection handle is opaque to callers.
#pragma once

#include <cstdint>

// extern "C" keeps each name unmangled, so a caller can find it by its plain name, and the
// visibility attribute keeps it exported even when a build hides symbols by default.
#define ZK_NET_EXPORT extern "C" __attribute__((visibility("default")))

using NetConnectionHandle = void*;

// The handle comes back through connection and a failure code through error. A connect reply
// carries a 56-byte PrinterRecord from its byte 16, and printerRecord is writable storage.
ZK_NET_EXPORT std::int32_t P_Connect(NetConnectionHandle* connection, std::int32_t mode, std::int32_t* error,
                                     const std::uint8_t* printerAddress, std::uint8_t* printerRecord,
                                     std::int32_t reserved);
// The handle goes in by value, so the caller's own variable keeps its old pointer whatever the
// call does.
ZK_NET_EXPORT std::int32_t P_Close(NetConnectionHandle connection, std::int32_t* error);
// Both names are char16_t strings with no lengths passed beside them.
ZK_NET_EXPORT std::int32_t P_SendPrintJob(NetConnectionHandle connection, std::int32_t* error,
                                          const char16_t* userName, const char16_t* documentName);
ZK_NET_EXPORT std::int32_t P_CheckGoAhead(NetConnectionHandle connection, std::int32_t* error, void* reserved);
// The keep-alive is the one message made only of the 8-byte short header, with no error word or
// request id.
ZK_NET_EXPORT std::int32_t P_KeepAlive(NetConnectionHandle connection, std::int32_t* error);
// These outputs match the reply header: the error word is the 32-bit field at byte 8 and the
// request id the one at byte 12. A reply is at most 512 bytes, so a body after the 16-byte header
// is at most 496.
ZK_NET_EXPORT std::int32_t P_CheckReply(NetConnectionHandle connection, std::int32_t* errorWord,
                                        std::uint32_t* requestId, std::int32_t* kind, std::uint8_t* body,
                                        std::int32_t* bodyLength, std::uint32_t timeoutMs);

// Request buffers.
ZK_NET_EXPORT std::int32_t U_Set1stPrinterInfo(std::int32_t itemId, std::uint8_t* buffer);
ZK_NET_EXPORT std::int32_t U_SetNextPrinterInfo(std::int32_t itemId, std::uint8_t* buffer);
ZK_NET_EXPORT std::int32_t U_InitializeSettingValue(std::uint8_t* buffer);
// valueLength is a signed 32-bit count for value; value is read-only and buffer is written.
ZK_NET_EXPORT std::int32_t U_Set1stSettingValue(std::int32_t itemId, std::int32_t valueLength,
                                                const std::uint8_t* value, std::uint8_t* buffer);
ZK_NET_EXPORT std::int32_t U_SetNextSettingValue(std::int32_t itemId, std::int32_t valueLength,
                                                 const std::uint8_t* value, std::uint8_t* buffer);

// Requests.
ZK_NET_EXPORT std::int32_t P_FlushSettingReq(NetConnectionHandle connection, std::int32_t* error,
                                             std::uint32_t* requestNumber, std::uint8_t* buffer,
                                             std::int32_t selector, std::int32_t flag4);
// Each request returns a 32-bit request number through a pointer, as wide as the request id at
// byte 12 of a full header.
ZK_NET_EXPORT std::int32_t P_FlushPropertyReq(NetConnectionHandle connection, std::int32_t* error,
                                              std::uint32_t* requestNumber, std::uint8_t* buffer, std::int32_t flag4);
ZK_NET_EXPORT std::int32_t P_FlushStatusReq(NetConnectionHandle connection, std::int32_t* error,
                                            std::uint32_t* requestNumber, std::uint8_t* buffer, std::int32_t flag4);
ZK_NET_EXPORT std::int32_t P_FlushSettingValue(NetConnectionHandle connection, std::int32_t* error,
                                               std::uint32_t* requestNumber, std::uint8_t* buffer,
                                               std::int32_t flag4, std::int32_t flag1);

// Device commands (TCP sessions).
ZK_NET_EXPORT std::int32_t P_TestUnitReady(NetConnectionHandle connection, std::int32_t* error,
                                           std::uint32_t* requestNumber);
// From here through P_ReadMG, the arguments after the outputs are plain 32-bit integers.
ZK_NET_EXPORT std::int32_t P_ReadPosition(NetConnectionHandle connection, std::int32_t* error,
                                          std::uint32_t* requestNumber);
ZK_NET_EXPORT std::int32_t P_RezeroUnit(NetConnectionHandle connection, std::int32_t* error,
                                        std::uint32_t* requestNumber);
ZK_NET_EXPORT std::int32_t P_LoadCard(NetConnectionHandle connection, std::int32_t* error,
                                      std::uint32_t* requestNumber, std::int32_t position, std::int32_t turn,
                                      std::int32_t option, std::int32_t final);
ZK_NET_EXPORT std::int32_t P_MoveCard(NetConnectionHandle connection, std::int32_t* error,
                                      std::uint32_t* requestNumber, std::int32_t position, std::int32_t turn,
                                      std::int32_t option, std::int32_t final);
ZK_NET_EXPORT std::int32_t P_PrintOnFilm(NetConnectionHandle connection, std::int32_t* error,
                                         std::uint32_t* requestNumber, std::int32_t panelsAndPosition,
                                         std::int32_t side, std::int32_t final);
ZK_NET_EXPORT std::int32_t P_PrintOnCard(NetConnectionHandle connection, std::int32_t* error,
                                         std::uint32_t* requestNumber, std::int32_t transferMode, std::int32_t turn,
                                         std::int32_t value, std::int32_t option, std::int32_t final);
ZK_NET_EXPORT std::int32_t P_SecurityPrint(NetConnectionHandle connection, std::int32_t* error,
                                           std::uint32_t* requestNumber, std::int32_t panelKind, std::int32_t side,
                                           std::int32_t final);
ZK_NET_EXPORT std::int32_t P_ICControl(NetConnectionHandle connection, std::int32_t* error,
                                       std::uint32_t* requestNumber, std::int32_t station, std::int32_t phase);
// Each track argument has the range of a code in magnetic_tracks.h: 0 fits any track, and any
// other code fits only its own track, so 36 fits track 2 alone and 52 track 3 alone.
ZK_NET_EXPORT std::int32_t P_ReadMG(NetConnectionHandle connection, std::int32_t* error,
                                    std::uint32_t* requestNumber, std::int32_t track1, std::int32_t track2,
                                    std::int32_t track3);
// Each text travels with its own code and length. A code's table row limits its characters, 37 for
// code 36 and 104 for code 52, and sets its encoding: six-bit sends 'A' (0x41) as 0x41 - 0x20 =
// 0x21.
ZK_NET_EXPORT std::int32_t P_WriteMG(NetConnectionHandle connection, std::int32_t* error,
                                     std::uint32_t* requestNumber, std::int32_t code1, std::int32_t length1,
                                     const char* text1, std::int32_t code2, std::int32_t length2, const char* text2,
                                     std::int32_t code3, std::int32_t length3, const char* text3);

// Data messages (TCP sessions).
ZK_NET_EXPORT std::int32_t P_ImageOut(NetConnectionHandle connection, std::int32_t* error,
                                      std::uint32_t* requestNumber, const std::uint8_t* data, std::uint32_t length,
                                      std::int32_t plane, std::int32_t side);
// Both data calls take an unsigned 32-bit length beside a read-only data pointer.
ZK_NET_EXPORT std::int32_t P_LUTOut(NetConnectionHandle connection, std::int32_t* error,
                                    std::uint32_t* requestNumber, const std::uint8_t* data, std::uint32_t length,
                                    std::int32_t plane);

// Session and control requests.
ZK_NET_EXPORT std::int32_t P_WhoAreYou(NetConnectionHandle connection, std::int32_t* error,
                                       std::uint32_t* requestNumber);
// The who-are-you code 2 is also the search broadcast; queue status has session request code 4 and
// reply code 6.
ZK_NET_EXPORT std::int32_t P_QueryQueueStatus(NetConnectionHandle connection, std::int32_t* error,
                                              std::uint32_t* requestNumber);
ZK_NET_EXPORT std::int32_t P_PasswordSet(NetConnectionHandle connection, std::int32_t* error,
                                         std::uint32_t* requestNumber, std::int32_t operation,
                                         const std::uint8_t* shortValue, const std::uint8_t* longValue);

// The printer list and the search.
ZK_NET_EXPORT std::int32_t U_OpenPrinterList(void** list);
// The list calls take the address of the caller's variable, the form printer_list.cpp uses to
// clear it on free or when growth fails.
ZK_NET_EXPORT std::int32_t U_FreePrinterList(void** list);
ZK_NET_EXPORT std::int32_t U_GetPrinterListSize(void** list, std::uint32_t* size);
// GetPrinterListData in printer_list.cpp refuses a length above the whole block.
ZK_NET_EXPORT std::int32_t U_GetPrinterListData(void** list, std::uint8_t* out, std::uint32_t length);
// These are the same three arguments as RefreshPrinterList, whose search lasts at least 1500 ms by
// default however small timeMs is.
ZK_NET_EXPORT std::int32_t P_RefreshPrinterList(void** list, std::int32_t* error, std::uint32_t timeMs);
// Kept for callers that expect it: the network library keeps no log file.
ZK_NET_EXPORT std::int32_t P_GetLogMessageAsFile(void* first, void* second, void* third);

using P_ConnectFn = std::int32_t (*)(NetConnectionHandle*, std::int32_t, std::int32_t*, const std::uint8_t*,
                                     std::uint8_t*, std::int32_t);
using P_CloseFn = std::int32_t (*)(NetConnectionHandle, std::int32_t*);
using P_SendPrintJobFn = std::int32_t (*)(NetConnectionHandle, std::int32_t*, const char16_t*, const char16_t*);
using P_CheckGoAheadFn = std::int32_t (*)(NetConnectionHandle, std::int32_t*, void*);
using P_KeepAliveFn = std::int32_t (*)(NetConnectionHandle, std::int32_t*);
using P_CheckReplyFn = std::int32_t (*)(NetConnectionHandle, std::int32_t*, std::uint32_t*, std::int32_t*,
                                        std::uint8_t*, std::int32_t*, std::uint32_t);
