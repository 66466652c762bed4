// The C edge of the network library: each export hands its arguments to the
// session call of the same name; running out of memory is the library's
// out-of-memory result, and nothing else can leave.
#include "printeraccess/netlib/netlib_exports.h"

#include "printeraccess/common/result_code.h"
#include "printeraccess/netlib/session.h"

namespace {

using zk::net::PrinterConnection;

PrinterConnection* FromHandle(NetConnectionHandle handle) { return static_cast<PrinterConnection*>(handle); }

template <class F>
std::int32_t Guarded(F&& body) noexcept {
  try {
    return body();
  } catch (...) {  // nothing may leave an export
    return zk::kLibraryOutOfMemory;
  }
}

}  // namespace

std::int32_t P_Connect(NetConnectionHandle* connection, std::int32_t mode, std::int32_t* error,
                       const std::uint8_t* printerAddress, std::uint8_t* printerRecord, std::int32_t reserved) {
  return Guarded([&] {
    PrinterConnection* opened = nullptr;
    const std::int32_t result =
        zk::net::Connect(connection == nullptr ? nullptr : &opened, mode, error, printerAddress, printerRecord,
                         reserved);
    if (connection != nullptr && result != zk::kLibraryInvalidArgument) *connection = opened;
    return result;
  });
}

std::int32_t P_Close(NetConnectionHandle connection, std::int32_t* error) {
  return Guarded([&] { return zk::net::Close(FromHandle(connection), error); });
}

std::int32_t P_SendPrintJob(NetConnectionHandle connection, std::int32_t* error, const char16_t* userName,
                            const char16_t* documentName) {
  return Guarded([&] { return zk::net::SendPrintJob(FromHandle(connection), error, userName, documentName); });
}

std::int32_t P_CheckGoAhead(NetConnectionHandle connection, std::int32_t* error, void* reserved) {
  return Guarded([&] { return zk::net::CheckGoAhead(FromHandle(connection), error, reserved); });
}

std::int32_t P_KeepAlive(NetConnectionHandle connection, std::int32_t* error) {
  return Guarded([&] { return zk::net::KeepAlive(FromHandle(connection), error); });
}

std::int32_t P_CheckReply(NetConnectionHandle connection, std::int32_t* errorWord, std::uint32_t* requestId,
                          std::int32_t* kind, std::uint8_t* body, std::int32_t* bodyLength,
                          std::uint32_t timeoutMs) {
  return Guarded([&] {
    return zk::net::CheckReply(FromHandle(connection), errorWord, requestId, kind, body, bodyLength, timeoutMs);
  });
}
