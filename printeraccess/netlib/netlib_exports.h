// The session exports of the network library, as callers that load it by
// name declare them: plain C, 32-bit signed results (NetResult or the
// invalid-argument and out-of-memory LibraryErrors), no exception ever leaves
// them. The connection handle is opaque to callers.
#pragma once

#include <cstdint>

#define ZK_NET_EXPORT extern "C" __attribute__((visibility("default")))

using NetConnectionHandle = void*;

ZK_NET_EXPORT std::int32_t P_Connect(NetConnectionHandle* connection, std::int32_t mode, std::int32_t* error,
                                     const std::uint8_t* printerAddress, std::uint8_t* printerRecord,
                                     std::int32_t reserved);
ZK_NET_EXPORT std::int32_t P_Close(NetConnectionHandle connection, std::int32_t* error);
ZK_NET_EXPORT std::int32_t P_SendPrintJob(NetConnectionHandle connection, std::int32_t* error,
                                          const char16_t* userName, const char16_t* documentName);
ZK_NET_EXPORT std::int32_t P_CheckGoAhead(NetConnectionHandle connection, std::int32_t* error, void* reserved);
ZK_NET_EXPORT std::int32_t P_KeepAlive(NetConnectionHandle connection, std::int32_t* error);
ZK_NET_EXPORT std::int32_t P_CheckReply(NetConnectionHandle connection, std::int32_t* errorWord,
                                        std::uint32_t* requestId, std::int32_t* kind, std::uint8_t* body,
                                        std::int32_t* bodyLength, std::uint32_t timeoutMs);

using P_ConnectFn = std::int32_t (*)(NetConnectionHandle*, std::int32_t, std::int32_t*, const std::uint8_t*,
                                     std::uint8_t*, std::int32_t);
using P_CloseFn = std::int32_t (*)(NetConnectionHandle, std::int32_t*);
using P_SendPrintJobFn = std::int32_t (*)(NetConnectionHandle, std::int32_t*, const char16_t*, const char16_t*);
using P_CheckGoAheadFn = std::int32_t (*)(NetConnectionHandle, std::int32_t*, void*);
using P_KeepAliveFn = std::int32_t (*)(NetConnectionHandle, std::int32_t*);
using P_CheckReplyFn = std::int32_t (*)(NetConnectionHandle, std::int32_t*, std::uint32_t*, std::int32_t*,
                                        std::uint8_t*, std::int32_t*, std::uint32_t);
