// PrinterConnection: one TCP session (mode 0) or one datagram exchange
// (mode 1) with a printer, and the two operations every call is made of:
// send one whole message, receive one whole message within a time-out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "platform/net/socket.h"
#include "platform/net/socket_library.h"
#include "printeraccess/common/net_result.h"
#include "printeraccess/netlib/job_authorisation.h"
#include "printeraccess/netlib/stream_framer.h"

namespace zk::net {

inline constexpr std::int32_t kModeSession = 0;
inline constexpr std::int32_t kModeDatagram = 1;
inline constexpr std::int32_t kSendStream = 1;
inline constexpr std::int32_t kSendDatagram = 2;

// Bounds of opening a connection.
inline constexpr std::uint32_t kConnectTimeoutMs = 30'000;      // TCP connect
inline constexpr std::uint32_t kConnectReplyTimeoutMs = 30'000;  // the printer's first message
inline constexpr int kBindRetries = 10;
inline constexpr std::uint32_t kBindRetryPauseMs = 500;

struct PrinterConnection {
  std::int32_t mode = kModeSession;
  std::int32_t sendKind = kSendStream;
  SocketLibraryStart library;
  Socket socket;
  Ipv4Endpoint remote;
  SessionValue sessionValue{};  // mode 0
  Ipv4Endpoint local;           // mode 1
  StreamFramer framer;          // mode 0: bytes received beyond the last message
};

// Sends one whole message: 0, or kNetSocketError with the socket error in
// `error`.
NetResult SendPrinterMessage(PrinterConnection& connection, std::int32_t& error,
                             std::span<const std::uint8_t> message);

// Sends one whole message made of `parts` (a stream send on a session, one
// datagram otherwise), without joining the parts first on a session.
NetResult SendPrinterMessageParts(PrinterConnection& connection, std::int32_t& error,
                                  std::initializer_list<std::span<const std::uint8_t>> parts);

// Receives one whole message of at most buffer.size() bytes within
// `timeoutMs` (0: only what has arrived). The message length, or
// kNetSocketError (with `error`), kNetConnectionClosed, kNetTimeout, or
// kNetMalformedReply for a stream message declared longer than the buffer
// (consumed). A datagram that is not from the connection's printer is
// dropped and the wait goes on.
long ReceivePrinterMessage(PrinterConnection& connection, std::int32_t& error,
                           std::span<std::uint8_t> buffer, std::uint32_t timeoutMs);

}  // namespace zk::net
