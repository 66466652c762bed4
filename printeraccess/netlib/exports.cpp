// The C edge of the network library: each export hands its arguments to the
// session call of the same name; running out of memory is the library's
// out-of-memory result, and nothing else can leave.
#include "printeraccess/netlib/netlib_exports.h"

#include "printeraccess/common/result_code.h"
#include "printeraccess/netlib/printer_list.h"
#include "printeraccess/netlib/request_buffer.h"
#include "printeraccess/netlib/requests.h"
#include "printeraccess/netlib/session.h"

namespace {

using zk::net::PrinterConnection;

// Casts the opaque handle back to the pointer that Connect produced, without any check. A null
// handle reaches the session call as null.
PrinterConnection* FromHandle(NetConnectionHandle handle) { return static_cast<PrinterConnection*>(handle); }

// Runs the body and returns its result. Any exception, whatever its type, becomes
// kLibraryOutOfMemory, so a C caller sees no other failure from an escaped exception.
template <class F>
std::int32_t Guarded(F&& body) noexcept {
  try {
    return body();
  } catch (...) {  // nothing may leave an export
    return zk::kLibraryOutOfMemory;
  }
}

}  // namespace

// Connect gets the address of a local pointer instead of the caller's slot. It gets null when the
// caller passed a null slot, so it still sees that the slot is missing.
std::int32_t P_Connect(NetConnectionHandle* connection, std::int32_t mode, std::int32_t* error,
                       const std::uint8_t* printerAddress, std::uint8_t* printerRecord, std::int32_t reserved) {
  return Guarded([&] {
    // Starts null, so the caller receives null unless Connect stores a connection here.
    PrinterConnection* opened = nullptr;
    const std::int32_t result =
        zk::net::Connect(connection == nullptr ? nullptr : &opened, mode, error, printerAddress, printerRecord,
                         reserved);
    // The caller's slot is written only after Connect returns normally. On
    // kLibraryInvalidArgument, or when an exception escapes, the slot keeps whatever it held
    // before.
    if (connection != nullptr && result != zk::kLibraryInvalidArgument) *connection = opened;
    return result;
  });
}

std::int32_t P_Close(NetConnectionHandle connection, std::int32_t* error) {
  // The handle is passed on as is. What becomes of the connection object afterwards is decided by
  // Close.
  return Guarded([&] { return zk::net::Close(FromHandle(connection), error); });
}

std::int32_t P_SendPrintJob(NetConnectionHandle connection, std::int32_t* error, const char16_t* userName,
                            const char16_t* documentName) {
  // The names go on as raw char16_t pointers, with no length and no copy made here.
  return Guarded([&] { return zk::net::SendPrintJob(FromHandle(connection), error, userName, documentName); });
}

std::int32_t P_CheckGoAhead(NetConnectionHandle connection, std::int32_t* error, void* reserved) {
  // The reserved pointer is passed through untouched.
  return Guarded([&] { return zk::net::CheckGoAhead(FromHandle(connection), error, reserved); });
}

std::int32_t P_KeepAlive(NetConnectionHandle connection, std::int32_t* error) {
  return Guarded([&] { return zk::net::KeepAlive(FromHandle(connection), error); });
}

std::int32_t P_CheckReply(NetConnectionHandle connection, std::int32_t* errorWord, std::uint32_t* requestId,
                          std::int32_t* kind, std::uint8_t* body, std::int32_t* bodyLength,
                          std::uint32_t timeoutMs) {
  return Guarded([&] {
    // Each out-pointer and the time-out reach CheckReply exactly as given. Filling body and
    // bodyLength is entirely the session call's work.
    return zk::net::CheckReply(FromHandle(connection), errorWord, requestId, kind, body, bodyLength, timeoutMs);
  });
}

// Wraps an expression in Guarded through a lambda capturing by reference, so the call sees the
// export's own arguments. The variadic form keeps the commas inside argument lists from splitting
// the macro argument.
#define ZK_CALL(...) Guarded([&] { return __VA_ARGS__; })

// The U_ exports take no connection handle. They work only on the caller's buffer or list.
std::int32_t U_Set1stPrinterInfo(std::int32_t itemId, std::uint8_t* buffer) {
  return ZK_CALL(zk::net::SetFirstPrinterInfo(itemId, buffer));
}
std::int32_t U_SetNextPrinterInfo(std::int32_t itemId, std::uint8_t* buffer) {
  return ZK_CALL(zk::net::SetNextPrinterInfo(itemId, buffer));
}
std::int32_t U_InitializeSettingValue(std::uint8_t* buffer) {
  return ZK_CALL(zk::net::InitializeSettingValue(buffer));
}
// valueLength is signed and forwarded unchanged, so any check of negative lengths belongs to
// SetFirstSettingValue.
std::int32_t U_Set1stSettingValue(std::int32_t itemId, std::int32_t valueLength, const std::uint8_t* value,
                                  std::uint8_t* buffer) {
  return ZK_CALL(zk::net::SetFirstSettingValue(itemId, valueLength, value, buffer));
}
std::int32_t U_SetNextSettingValue(std::int32_t itemId, std::int32_t valueLength, const std::uint8_t* value,
                                   std::uint8_t* buffer) {
  return ZK_CALL(zk::net::SetNextSettingValue(itemId, valueLength, value, buffer));
}

// The P_Flush exports pass the caller's buffer, with a requestNumber out-pointer and their flag
// arguments, to the session call of the matching name, in order.
std::int32_t P_FlushSettingReq(NetConnectionHandle c, std::int32_t* error, std::uint32_t* requestNumber,
                               std::uint8_t* buffer, std::int32_t selector, std::int32_t flag4) {
  return ZK_CALL(zk::net::FlushSettingReq(FromHandle(c), error, requestNumber, buffer, selector, flag4));
}
std::int32_t P_FlushPropertyReq(NetConnectionHandle c, std::int32_t* error, std::uint32_t* requestNumber,
                                std::uint8_t* buffer, std::int32_t flag4) {
  return ZK_CALL(zk::net::FlushPropertyReq(FromHandle(c), error, requestNumber, buffer, flag4));
}
std::int32_t P_FlushStatusReq(NetConnectionHandle c, std::int32_t* error, std::uint32_t* requestNumber,
                              std::uint8_t* buffer, std::int32_t flag4) {
  return ZK_CALL(zk::net::FlushStatusReq(FromHandle(c), error, requestNumber, buffer, flag4));
}
std::int32_t P_FlushSettingValue(NetConnectionHandle c, std::int32_t* error, std::uint32_t* requestNumber,
                                 std::uint8_t* buffer, std::int32_t flag4, std::int32_t flag1) {
  return ZK_CALL(zk::net::FlushSettingValue(FromHandle(c), error, requestNumber, buffer, flag4, flag1));
}

// The connection exports from here share the pattern: handle, error out-pointer and requestNumber
// out-pointer, followed by the command's own arguments in order.
std::int32_t P_TestUnitReady(NetConnectionHandle c, std::int32_t* error, std::uint32_t* requestNumber) {
  return ZK_CALL(zk::net::TestUnitReady(FromHandle(c), error, requestNumber));
}
std::int32_t P_ReadPosition(NetConnectionHandle c, std::int32_t* error, std::uint32_t* requestNumber) {
  return ZK_CALL(zk::net::ReadPosition(FromHandle(c), error, requestNumber));
}
std::int32_t P_RezeroUnit(NetConnectionHandle c, std::int32_t* error, std::uint32_t* requestNumber) {
  return ZK_CALL(zk::net::RezeroUnit(FromHandle(c), error, requestNumber));
}
// LoadCard and MoveCard take the same four arguments. Their ranges are left to the session calls.
std::int32_t P_LoadCard(NetConnectionHandle c, std::int32_t* error, std::uint32_t* requestNumber,
                        std::int32_t position, std::int32_t turn, std::int32_t option, std::int32_t final) {
  return ZK_CALL(zk::net::LoadCard(FromHandle(c), error, requestNumber, position, turn, option, final));
}
std::int32_t P_MoveCard(NetConnectionHandle c, std::int32_t* error, std::uint32_t* requestNumber,
                        std::int32_t position, std::int32_t turn, std::int32_t option, std::int32_t final) {
  return ZK_CALL(zk::net::MoveCard(FromHandle(c), error, requestNumber, position, turn, option, final));
}
// panelsAndPosition is handed over as one int32, not split into panels and position here.
std::int32_t P_PrintOnFilm(NetConnectionHandle c, std::int32_t* error, std::uint32_t* requestNumber,
                           std::int32_t panelsAndPosition, std::int32_t side, std::int32_t final) {
  return ZK_CALL(zk::net::PrintOnFilm(FromHandle(c), error, requestNumber, panelsAndPosition, side, final));
}
std::int32_t P_PrintOnCard(NetConnectionHandle c, std::int32_t* error, std::uint32_t* requestNumber,
                           std::int32_t transferMode, std::int32_t turn, std::int32_t value, std::int32_t option,
                           std::int32_t final) {
  return ZK_CALL(
      zk::net::PrintOnCard(FromHandle(c), error, requestNumber, transferMode, turn, value, option, final));
}
std::int32_t P_SecurityPrint(NetConnectionHandle c, std::int32_t* error, std::uint32_t* requestNumber,
                             std::int32_t panelKind, std::int32_t side, std::int32_t final) {
  return ZK_CALL(zk::net::SecurityPrint(FromHandle(c), error, requestNumber, panelKind, side, final));
}
std::int32_t P_ICControl(NetConnectionHandle c, std::int32_t* error, std::uint32_t* requestNumber,
                         std::int32_t station, std::int32_t phase) {
  // The export names differ from the session names here and below: P_ICControl calls IcControl,
  // P_ReadMG and P_WriteMG call ReadMagnetic and WriteMagnetic, and P_LUTOut calls LutOut.
  return ZK_CALL(zk::net::IcControl(FromHandle(c), error, requestNumber, station, phase));
}
std::int32_t P_ReadMG(NetConnectionHandle c, std::int32_t* error, std::uint32_t* requestNumber,
                      std::int32_t track1, std::int32_t track2, std::int32_t track3) {
  return ZK_CALL(zk::net::ReadMagnetic(FromHandle(c), error, requestNumber, track1, track2, track3));
}
std::int32_t P_WriteMG(NetConnectionHandle c, std::int32_t* error, std::uint32_t* requestNumber,
                       std::int32_t code1, std::int32_t length1, const char* text1, std::int32_t code2,
                       std::int32_t length2, const char* text2, std::int32_t code3, std::int32_t length3,
                       const char* text3) {
  // Three code, length and text triples, one per track in order 1 to 3. The texts are plain char
  // pointers with separate lengths.
  return ZK_CALL(zk::net::WriteMagnetic(FromHandle(c), error, requestNumber, code1, length1, text1, code2, length2,
                                        text2, code3, length3, text3));
}

std::int32_t P_ImageOut(NetConnectionHandle c, std::int32_t* error, std::uint32_t* requestNumber,
                        const std::uint8_t* data, std::uint32_t length, std::int32_t plane, std::int32_t side) {
  // The image data goes as a raw pointer with a 32-bit unsigned length. plane and side are
  // forwarded unchanged.
  return ZK_CALL(zk::net::ImageOut(FromHandle(c), error, requestNumber, data, length, plane, side));
}
std::int32_t P_LUTOut(NetConnectionHandle c, std::int32_t* error, std::uint32_t* requestNumber,
                      const std::uint8_t* data, std::uint32_t length, std::int32_t plane) {
  // Its last argument is named plane, though it goes to LutOut as is.
  return ZK_CALL(zk::net::LutOut(FromHandle(c), error, requestNumber, data, length, plane));
}

std::int32_t P_WhoAreYou(NetConnectionHandle c, std::int32_t* error, std::uint32_t* requestNumber) {
  return ZK_CALL(zk::net::WhoAreYou(FromHandle(c), error, requestNumber));
}
std::int32_t P_QueryQueueStatus(NetConnectionHandle c, std::int32_t* error, std::uint32_t* requestNumber) {
  return ZK_CALL(zk::net::QueryQueueStatus(FromHandle(c), error, requestNumber));
}
std::int32_t P_PasswordSet(NetConnectionHandle c, std::int32_t* error, std::uint32_t* requestNumber,
                           std::int32_t operation, const std::uint8_t* shortValue, const std::uint8_t* longValue) {
  // Both password values are raw pointers with no length. Their sizes are the session call's
  // concern.
  return ZK_CALL(zk::net::PasswordSet(FromHandle(c), error, requestNumber, operation, shortValue, longValue));
}

// Each list export passes the caller's void** itself, so the callee gets the caller's slot and not
// only the list it holds.
std::int32_t U_OpenPrinterList(void** list) { return ZK_CALL(zk::net::OpenPrinterList(list)); }
std::int32_t U_FreePrinterList(void** list) { return ZK_CALL(zk::net::FreePrinterList(list)); }
std::int32_t U_GetPrinterListSize(void** list, std::uint32_t* size) {
  return ZK_CALL(zk::net::GetPrinterListSize(list, size));
}
std::int32_t U_GetPrinterListData(void** list, std::uint8_t* out, std::uint32_t length) {
  return ZK_CALL(zk::net::GetPrinterListData(list, out, length));
}
std::int32_t P_RefreshPrinterList(void** list, std::int32_t* error, std::uint32_t timeMs) {
  // The time limit is in milliseconds and the error out-pointer is forwarded, as in the connection
  // exports.
  return ZK_CALL(zk::net::RefreshPrinterList(list, error, timeMs));
}
// Ignores its three arguments and returns 0. It calls nothing, so it is the one export not wrapped
// in Guarded.
std::int32_t P_GetLogMessageAsFile(void* /*first*/, void* /*second*/, void* /*third*/) { return 0; }
