// The network library's own results. Protocol calls return these; the TCP/IP
// port monitor folds them into SocketError, NetLibraryError and SenseError.
#pragma once

#include <cstdint>

namespace zk {

using NetResult = std::int32_t;

inline constexpr NetResult kNetSuccess = 0;
inline constexpr NetResult kNetPrinterError = -1;     // sense code through an out-parameter
inline constexpr NetResult kNetSocketError = -2;      // socket error through an out-parameter
inline constexpr NetResult kNetConnectionClosed = -3;
inline constexpr NetResult kNetWrongConnection = -4;  // a TCP call on a datagram handle or back
inline constexpr NetResult kNetTimeout = -5;
inline constexpr NetResult kNetMalformedReply = -6;

// Positive results of particular calls.
inline constexpr NetResult kNetSessionRefused = 1;    // connection call
inline constexpr NetResult kNetReplyStatusSet = 1;    // reply call: non-zero status word
inline constexpr NetResult kNetGo = 1;                // go-ahead poll
inline constexpr NetResult kNetWait = 2;              // go-ahead poll

// Buffer and list utilities.
inline constexpr NetResult kNetDuplicateItem = -1;
inline constexpr NetResult kNetBufferFull = -2;

}  // namespace zk
