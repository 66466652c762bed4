/*
 * Implements the send and receive steps of a PrinterConnection. sendKind chooses between a stream
 * send and a datagram sent to the remote endpoint. mode chooses between stream receipt,
 * reassembled by the connection's StreamFramer, and datagram receipt filtered by sender. Each
 * receive computes one absolute deadline up front, so retrying after a would-block or a foreign
 * datagram never extends the time-out. The framer keeps bytes across calls: a message split over
 * several reads, or a later message already read, is delivered by a following call.
 */
#include "printeraccess/netlib/connection.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/clock/clock.h"

namespace zk::net {

namespace {

// What one read from the stream takes; bytes past the message stay framed.
constexpr std::size_t kStreamChunk = 4096;

// The framer is asked first and the socket only afterwards. A message already complete from an
// earlier read is therefore returned without waiting, even with a zero time-out.
long ReceiveFromStream(PrinterConnection& c, std::int32_t& error, std::span<std::uint8_t> buffer,
                       std::uint64_t deadline) {
  std::array<std::uint8_t, kStreamChunk> chunk;
  for (;;) {
    const StreamFramer::Next next = c.framer.Peek(buffer.size());
    if (next.status == StreamFramer::Status::kComplete) {
      const auto length = static_cast<std::size_t>(next.length);
      const auto message = c.framer.Front(length);
      std::copy(message.begin(), message.end(), buffer.begin());
      // Consume drops exactly this message's bytes. Any bytes of the next message stay framed for
      // the next call.
      c.framer.Consume(length);
      return static_cast<long>(length);
    }
    if (next.status == StreamFramer::Status::kTooLong) {
      // Discards the declared length so that the next call starts at the following message rather
      // than inside this one.
      c.framer.Skip(next.length);
      return kNetMalformedReply;
    }
    SocketErrorCode socketError = kWsaOk;
    switch (c.socket.WaitReadable(deadline, socketError)) {
      case Socket::Wait::kFailed: error = socketError; return kNetSocketError;
      case Socket::Wait::kTimedOut: return kNetTimeout;  // a partial message stays framed
      case Socket::Wait::kReady: break;
    }
    // Reads at most kStreamChunk bytes. A return of 0 is the peer's orderly close.
    const long got = c.socket.ReceiveSome(chunk, socketError);
    if (got == 0) return kNetConnectionClosed;
    if (got < 0) {
      // Readiness without data loops back to wait again against the same deadline.
      if (socketError == WSAEWOULDBLOCK) continue;
      error = socketError;
      return kNetSocketError;
    }
    c.framer.Append(std::span(chunk).first(static_cast<std::size_t>(got)));
  }
}

long ReceiveDatagram(PrinterConnection& c, std::int32_t& error, std::span<std::uint8_t> buffer,
                     std::uint64_t deadline) {
  for (;;) {
    SocketErrorCode socketError = kWsaOk;
    switch (c.socket.WaitReadable(deadline, socketError)) {
      case Socket::Wait::kFailed: error = socketError; return kNetSocketError;
      case Socket::Wait::kTimedOut: return kNetTimeout;
      case Socket::Wait::kReady: break;
    }
    Ipv4Endpoint from;
    bool truncated = false;
    const long got = c.socket.ReceiveDatagram(buffer, from, truncated, socketError);
    if (got < 0) {
      if (socketError == WSAEWOULDBLOCK) continue;
      error = socketError;
      return kNetSocketError;
    }
    // The sender check comes before the truncation and empty checks. A datagram from any other
    // endpoint is dropped whatever its size.
    if (from != c.remote) continue;  // not our printer's
    // A datagram from the printer that did not fit the buffer is reported as WSAEMSGSIZE, not
    // returned in part.
    if (truncated) {
      error = WSAEMSGSIZE;
      return kNetSocketError;
    }
    if (got == 0) return kNetConnectionClosed;
    return got;
  }
}

}  // namespace

NetResult SendPrinterMessage(PrinterConnection& connection, std::int32_t& error,
                             std::span<const std::uint8_t> message) {
  // Any sendKind other than kSendStream sends a datagram to remote.
  const SocketErrorCode socketError = connection.sendKind == kSendStream
                                          ? connection.socket.SendAll(message)
                                          : connection.socket.SendTo(message, connection.remote);
  if (socketError != kWsaOk) {
    error = socketError;
    return kNetSocketError;
  }
  return kNetSuccess;
}

NetResult SendPrinterMessageParts(PrinterConnection& connection, std::int32_t& error,
                                  std::initializer_list<std::span<const std::uint8_t>> parts) {
  SocketErrorCode socketError = kWsaOk;
  if (connection.sendKind == kSendStream) {
    socketError = connection.socket.SendAllGather(std::span(parts.begin(), parts.size()));
  } else {
    // The parts are joined so that they leave as one datagram, never as several.
    std::vector<std::uint8_t> datagram;
    for (const auto& part : parts) datagram.insert(datagram.end(), part.begin(), part.end());
    socketError = connection.socket.SendTo(datagram, connection.remote);
  }
  if (socketError != kWsaOk) {
    error = socketError;
    return kNetSocketError;
  }
  return kNetSuccess;
}

long ReceivePrinterMessage(PrinterConnection& connection, std::int32_t& error,
                           std::span<std::uint8_t> buffer, std::uint32_t timeoutMs) {
  // Both the tick count and timeoutMs are in milliseconds. A time-out of 0 puts the deadline at
  // now. Any mode other than kModeSession takes the datagram path.
  const std::uint64_t deadline = CurrentClock().TickMs() + timeoutMs;
  return connection.mode == kModeSession ? ReceiveFromStream(connection, error, buffer, deadline)
                                         : ReceiveDatagram(connection, error, buffer, deadline);
}

}  // namespace zk::net
