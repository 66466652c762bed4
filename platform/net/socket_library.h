// The socket library's start and release. Sockets on Linux need no start, but
// the callers keep the pairing (one start per connection, released when it
// closes), and a version the library does not offer is refused as it would be.
#pragma once

#include <cstdint>

#include "platform/net/winsock_errors.h"

namespace zk::net {

inline constexpr std::uint16_t kSocketLibraryVersion2 = 0x0002;  // major 2, minor 0

// 0, or WSAVERNOTSUPPORTED for a major version below 2.
SocketErrorCode StartSocketLibrary(std::uint16_t version);
// 0, or WSANOTINITIALISED when there is no start left to release.
SocketErrorCode ReleaseSocketLibrary();
// Starts not yet released in this process.
unsigned SocketLibraryStarts();

// One start held for the lifetime of the object.
class SocketLibraryStart {
 public:
  SocketLibraryStart() = default;
  SocketLibraryStart(SocketLibraryStart&& other) noexcept : held_(other.held_) { other.held_ = false; }
  SocketLibraryStart& operator=(SocketLibraryStart&&) = delete;
  SocketLibraryStart(const SocketLibraryStart&) = delete;
  SocketLibraryStart& operator=(const SocketLibraryStart&) = delete;
  ~SocketLibraryStart() {
    if (held_) ReleaseSocketLibrary();
  }

  SocketErrorCode Start(std::uint16_t version = kSocketLibraryVersion2) {
    const SocketErrorCode error = StartSocketLibrary(version);
    held_ = error == kWsaOk;
    return error;
  }

 private:
  bool held_ = false;
};

}  // namespace zk::net
