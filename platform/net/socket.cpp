/*
 * Wraps an IPv4 socket descriptor behind calls that report Winsock-style error codes translated
 * from errno. Every descriptor is nonblocking, so a call that must wait first tries the operation.
 * On EAGAIN or EINPROGRESS it waits in WaitFor, through the clock's Poll, until a deadline in
 * clock ticks, and then tries again. ToSockaddr and FromSockaddr convert endpoints at each call
 * that takes or reports an address.
 */
#include "platform/net/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sys/uio.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/clock/clock.h"

namespace zk::net {

namespace {

SocketErrorCode LastSocketError() { return WsaErrorFromErrno(errno); }

// Deadlines are absolute ticks of the current clock: a 500 ms limit asked for at tick 1000 ends at
// tick 1500.
std::uint64_t DeadlineAfter(std::uint32_t ms) { return CurrentClock().TickMs() + ms; }

// Waits for `events` on fd until the deadline; kReady, kTimedOut or kFailed.
Socket::Wait WaitFor(int fd, short events, std::optional<std::uint64_t> deadline, SocketErrorCode& error) {
  pollfd entry{fd, events, 0};
  // A negative count is a poll failure; zero means the deadline passed with no event.
  const int n = CurrentClock().Poll(std::span(&entry, 1), deadline);
  if (n < 0) {
    error = LastSocketError();
    return Socket::Wait::kFailed;
  }
  if (n == 0) return Socket::Wait::kTimedOut;
  if ((entry.revents & POLLNVAL) != 0) {
    error = WSAENOTSOCK;
    return Socket::Wait::kFailed;
  }
  // POLLERR and POLLHUP count as ready: the next call reports what happened.
  return Socket::Wait::kReady;
}

}  // namespace

// The port goes to network byte order, and the address bytes are copied in array order, which is
// already network order, so {192, 168, 1, 10} stays 192.168.1.10.
sockaddr_in ToSockaddr(const Ipv4Endpoint& endpoint) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(endpoint.port);
  std::memcpy(&address.sin_addr.s_addr, endpoint.address.data(), 4);
  return address;
}

Ipv4Endpoint FromSockaddr(const sockaddr_in& address) {
  Ipv4Endpoint endpoint;
  std::memcpy(endpoint.address.data(), &address.sin_addr.s_addr, 4);
  endpoint.port = ntohs(address.sin_port);
  return endpoint;
}

bool IsLoopback(const std::array<std::uint8_t, 4>& address) { return address[0] == 127; }

Socket Socket::Create(SocketKind kind, SocketErrorCode& error) {
  const int type = kind == SocketKind::kStream ? SOCK_STREAM : SOCK_DGRAM;
  // SOCK_NONBLOCK makes every later call return at once; any waiting is done in this file with
  // WaitFor.
  const int fd = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = LastSocketError();
    return {};
  }
  error = kWsaOk;
  return Socket(posix::UniqueFd(fd));
}

SocketErrorCode Socket::Connect(const Ipv4Endpoint& remote, std::uint32_t timeoutMs) {
  const sockaddr_in address = ToSockaddr(remote);
  if (::connect(Fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return kWsaOk;
  // A nonblocking connect normally reports EINPROGRESS; any other errno is a real failure.
  if (errno != EINPROGRESS) return LastSocketError();
  SocketErrorCode error = kWsaOk;
  switch (WaitFor(Fd(), POLLOUT, DeadlineAfter(timeoutMs), error)) {
    case Wait::kFailed: return error;
    case Wait::kTimedOut: return WSAETIMEDOUT;
    case Wait::kReady: break;
  }
  int result = 0;
  socklen_t length = sizeof result;
  // Being writable only means the attempt ended; SO_ERROR holds whether it succeeded, as an errno
  // value.
  if (::getsockopt(Fd(), SOL_SOCKET, SO_ERROR, &result, &length) != 0) return LastSocketError();
  return WsaErrorFromErrno(result);
}

SocketErrorCode Socket::Bind(const Ipv4Endpoint& local) {
  const sockaddr_in address = ToSockaddr(local);
  if (::bind(Fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return LastSocketError();
  return kWsaOk;
}

SocketErrorCode Socket::AllowAddressReuse() {
  const int on = 1;
  if (::setsockopt(Fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) return LastSocketError();
  return kWsaOk;
}

SocketErrorCode Socket::AllowBroadcast() {
  const int on = 1;
  if (::setsockopt(Fd(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) return LastSocketError();
  return kWsaOk;
}

SocketErrorCode Socket::DisableDelay() {
  const int on = 1;
  if (::setsockopt(Fd(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0) return LastSocketError();
  return kWsaOk;
}

SocketErrorCode Socket::Listen(int backlog) {
  if (::listen(Fd(), backlog) != 0) return LastSocketError();
  return kWsaOk;
}

Socket Socket::Accept(SocketErrorCode& error) {
  // accept4 gives the accepted socket the same nonblocking and close-on-exec flags; the peer
  // address is not asked for.
  const int fd = ::accept4(Fd(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) {
    error = LastSocketError();
    return {};
  }
  error = kWsaOk;
  return Socket(posix::UniqueFd(fd));
}

SocketErrorCode Socket::LocalEndpoint(Ipv4Endpoint& local) const {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (::getsockname(Fd(), reinterpret_cast<sockaddr*>(&address), &length) != 0) return LastSocketError();
  if (address.sin_family != AF_INET) return WSAEAFNOSUPPORT;
  local = FromSockaddr(address);
  return kWsaOk;
}

// The stall limit bounds each wait, not the whole send: the deadline is renewed for every wait, so
// a peer that keeps taking bytes never times out.
SocketErrorCode Socket::SendAll(std::span<const std::uint8_t> bytes, std::uint32_t stallLimitMs) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error instead of a SIGPIPE.
    const ssize_t sent = ::send(Fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      bytes = bytes.subspan(static_cast<std::size_t>(sent));
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return LastSocketError();
    SocketErrorCode error = kWsaOk;
    switch (WaitFor(Fd(), POLLOUT, DeadlineAfter(stallLimitMs), error)) {
      case Wait::kFailed: return error;
      case Wait::kTimedOut: return WSAETIMEDOUT;
      case Wait::kReady: break;
    }
  }
  return kWsaOk;
}

SocketErrorCode Socket::SendAllGather(std::span<const std::span<const std::uint8_t>> parts,
                                      std::uint32_t stallLimitMs) {
  constexpr std::size_t kMaxParts = 8;
  // More parts than fit in the fixed vector array fail before anything is sent.
  if (parts.size() > kMaxParts) return WSAEINVAL;
  std::array<iovec, kMaxParts> vectors{};
  std::size_t count = 0;
  for (const auto& part : parts) {
    // Empty parts are skipped, so when all parts are empty the loop never runs and the call
    // succeeds.
    if (part.empty()) continue;
    // iovec takes a non-const pointer, but sendmsg only reads through it.
    vectors[count++] = {const_cast<std::uint8_t*>(part.data()), part.size()};
  }
  std::size_t first = 0;
  while (first < count) {
    msghdr message{};
    message.msg_iov = vectors.data() + first;
    message.msg_iovlen = count - first;
    ssize_t sent = ::sendmsg(Fd(), &message, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      // Drop what went out: whole parts, then the front of a partly sent one.
      while (sent > 0 && first < count) {
        iovec& v = vectors[first];
        const auto taken = std::min(static_cast<std::size_t>(sent), v.iov_len);
        v.iov_base = static_cast<std::uint8_t*>(v.iov_base) + taken;
        v.iov_len -= taken;
        sent -= static_cast<ssize_t>(taken);
        if (v.iov_len == 0) ++first;
      }
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return LastSocketError();
    SocketErrorCode error = kWsaOk;
    switch (WaitFor(Fd(), POLLOUT, DeadlineAfter(stallLimitMs), error)) {
      case Wait::kFailed: return error;
      case Wait::kTimedOut: return WSAETIMEDOUT;
      case Wait::kReady: break;
    }
  }
  return kWsaOk;
}

// A datagram goes out whole or not at all, so any non-negative count is success; a full send
// buffer waits up to kSendStallLimitMs.
SocketErrorCode Socket::SendTo(std::span<const std::uint8_t> bytes, const Ipv4Endpoint& remote) {
  const sockaddr_in address = ToSockaddr(remote);
  for (;;) {
    const ssize_t sent = ::sendto(Fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (sent >= 0) return kWsaOk;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return LastSocketError();
    SocketErrorCode error = kWsaOk;
    switch (WaitFor(Fd(), POLLOUT, DeadlineAfter(kSendStallLimitMs), error)) {
      case Wait::kFailed: return error;
      case Wait::kTimedOut: return WSAETIMEDOUT;
      case Wait::kReady: break;
    }
  }
}

Socket::Wait Socket::WaitReadable(std::optional<std::uint64_t> deadlineTick, SocketErrorCode& error) const {
  return WaitFor(Fd(), POLLIN, deadlineTick, error);
}

long Socket::ReceiveSome(std::span<std::uint8_t> buffer, SocketErrorCode& error) {
  for (;;) {
    // Zero bytes from a stream means the peer closed. With nothing to read, recv fails with
    // EAGAIN, which is returned as -1 with its Winsock code, so WaitReadable is the way to block.
    const ssize_t got = ::recv(Fd(), buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (got >= 0) {
      error = kWsaOk;
      return static_cast<long>(got);
    }
    if (errno == EINTR) continue;
    error = LastSocketError();
    return -1;
  }
}

long Socket::ReceiveDatagram(std::span<std::uint8_t> buffer, Ipv4Endpoint& from, bool& truncated,
                             SocketErrorCode& error) {
  sockaddr_in source{};
  iovec part{buffer.data(), buffer.size()};
  msghdr message{};
  message.msg_name = &source;
  message.msg_namelen = sizeof source;
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  for (;;) {
    const ssize_t got = ::recvmsg(Fd(), &message, MSG_DONTWAIT);
    if (got >= 0) {
      error = kWsaOk;
      // MSG_TRUNC is set when the datagram was longer than the buffer; the returned count is what
      // was copied, and the rest of the datagram is lost.
      truncated = (message.msg_flags & MSG_TRUNC) != 0;
      from = FromSockaddr(source);
      return static_cast<long>(got);
    }
    if (errno == EINTR) continue;
    error = LastSocketError();
    return -1;
  }
}

SocketErrorCode Socket::Close() {
  if (!fd_) return WSAENOTSOCK;
  // Releasing first means the Socket no longer owns the descriptor even when close fails, and a
  // second Close reports WSAENOTSOCK.
  const int fd = fd_.Release();
  // EINTR counts as closed: the descriptor is not closed again.
  if (::close(fd) != 0 && errno != EINTR) return LastSocketError();
  return kWsaOk;
}

}  // namespace zk::net
