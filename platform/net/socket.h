// IPv4 sockets for the printer protocol: every call answers with a Windows
// socket error number (0 when done), sends never raise SIGPIPE, and every
// wait goes through the process clock with a deadline. The socket is always
// non-blocking underneath; "blocking" calls wait with poll.
#pragma once

#include <netinet/in.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/net/winsock_errors.h"
#include "platform/posix/unique_fd.h"

namespace zk::net {

struct Ipv4Endpoint {
  std::array<std::uint8_t, 4> address{};  // first octet first
  std::uint16_t port = 0;
  friend bool operator==(const Ipv4Endpoint&, const Ipv4Endpoint&) = default;
};

sockaddr_in ToSockaddr(const Ipv4Endpoint& endpoint);
Ipv4Endpoint FromSockaddr(const sockaddr_in& address);
// True for 127.0.0.0/8.
bool IsLoopback(const std::array<std::uint8_t, 4>& address);

// How long one send may find no room in the socket before it gives up with
// WSAETIMEDOUT: a peer that stops reading must not hold a caller forever.
inline constexpr std::uint32_t kSendStallLimitMs = 60'000;

enum class SocketKind { kStream, kDatagram };

class Socket {
 public:
  Socket() = default;
  explicit Socket(posix::UniqueFd fd) : fd_(std::move(fd)) {}

  // An invalid socket with `error` set on failure.
  static Socket Create(SocketKind kind, SocketErrorCode& error);

  bool Valid() const { return static_cast<bool>(fd_); }
  int Fd() const { return fd_.Get(); }

  // Connects within `timeoutMs` (WSAETIMEDOUT after it).
  SocketErrorCode Connect(const Ipv4Endpoint& remote, std::uint32_t timeoutMs);
  SocketErrorCode Bind(const Ipv4Endpoint& local);
  SocketErrorCode AllowAddressReuse();
  SocketErrorCode AllowBroadcast();
  SocketErrorCode Listen(int backlog);
  Socket Accept(SocketErrorCode& error);
  SocketErrorCode LocalEndpoint(Ipv4Endpoint& local) const;
  // Disables the small-write delay on a stream, so separate writes go out
  // separately.
  SocketErrorCode DisableDelay();

  // Sends every byte on a stream socket, waiting for room as needed.
  SocketErrorCode SendAll(std::span<const std::uint8_t> bytes,
                          std::uint32_t stallLimitMs = kSendStallLimitMs);
  // Sends the parts one after the other as one stream of bytes, without
  // joining them in a buffer first (a header and a large block of data).
  SocketErrorCode SendAllGather(std::span<const std::span<const std::uint8_t>> parts,
                                std::uint32_t stallLimitMs = kSendStallLimitMs);
  // Sends one datagram.
  SocketErrorCode SendTo(std::span<const std::uint8_t> bytes, const Ipv4Endpoint& remote);

  enum class Wait { kReady, kTimedOut, kFailed };
  // Waits until the socket is readable or the clock reaches `deadlineTick`
  // (nullopt: no deadline); readiness is checked once even when it has.
  Wait WaitReadable(std::optional<std::uint64_t> deadlineTick, SocketErrorCode& error) const;

  // One receive of what has arrived, without waiting: the byte count, 0 when
  // the peer has closed, -1 with `error` (WSAEWOULDBLOCK when nothing is there).
  long ReceiveSome(std::span<std::uint8_t> buffer, SocketErrorCode& error);
  // One datagram without waiting, as ReceiveSome; `truncated` when it was
  // longer than the buffer (the rest is lost).
  long ReceiveDatagram(std::span<std::uint8_t> buffer, Ipv4Endpoint& from, bool& truncated,
                       SocketErrorCode& error);

  // Closes the socket; 0 or the close's error. The socket is invalid after.
  SocketErrorCode Close();

 private:
  posix::UniqueFd fd_;
};

}  // namespace zk::net
