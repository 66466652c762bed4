// The session calls of the network library, with the argument lists and
// results of its exports. The exports run these inside a guard; tests and the
// rest of the library call them directly.
#pragma once

#include <cstdint>

#include "printeraccess/common/net_result.h"
#include "printeraccess/netlib/connection.h"

namespace zk::net {

NetResult Connect(PrinterConnection** connection, std::int32_t mode, std::int32_t* error,
                  const std::uint8_t* printerAddress, std::uint8_t* printerRecord, std::int32_t reserved);
NetResult Close(PrinterConnection* connection, std::int32_t* error);
NetResult SendPrintJob(PrinterConnection* connection, std::int32_t* error, const char16_t* userName,
                       const char16_t* documentName);
NetResult CheckGoAhead(PrinterConnection* connection, std::int32_t* error, void* reserved);
NetResult KeepAlive(PrinterConnection* connection, std::int32_t* error);
NetResult CheckReply(PrinterConnection* connection, std::int32_t* errorWord, std::uint32_t* requestId,
                     std::int32_t* kind, std::uint8_t* body, std::int32_t* bodyLength, std::uint32_t timeoutMs);

}  // namespace zk::net
