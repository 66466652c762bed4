// The manager service's connection to a registered server's pipe. One
// carries one exchange at a time; the service keeps a link that answered
// for that server's next message, so a message costs no new connection (and
// no new pipe instance and worker on the server's side). A link that failed
// in any way is closed, never reused: a late answer cannot reach a later
// exchange.
#pragma once

#include "platform/pipe/named_pipe.h"

#include <cstdint>
#include <span>
#include <string>

namespace zk::manager {

// What is left of `deadline` (a tick of the current clock), in ms.
DWORD RemainingMs(std::uint64_t deadline);

class ServerLink {
 public:
  // Opens the client end of `path`, trying until `deadline` at most.
  ServerLink(const std::u16string& path, std::uint64_t deadline);
  ~ServerLink();
  ServerLink(const ServerLink&) = delete;
  ServerLink& operator=(const ServerLink&) = delete;

  bool Open() const { return pipe_ != INVALID_HANDLE_VALUE && event_ != nullptr; }
  HANDLE Pipe() const { return pipe_; }

  // One overlapped write or read, waited for until `deadline` at most (then
  // cancelled). The Win32 outcome: TRUE, or FALSE with the last error
  // (ERROR_MORE_DATA for a longer message; ERROR_SEM_TIMEOUT past the bound).
  BOOL Write(std::span<const BYTE> data, DWORD* count, std::uint64_t deadline);
  BOOL Read(std::span<BYTE> buffer, DWORD* count, std::uint64_t deadline);

 private:
  OVERLAPPED* Arm();
  BOOL Finish(BOOL started, DWORD* count, std::uint64_t deadline);

  HANDLE pipe_;
  HANDLE event_ = nullptr;
  OVERLAPPED overlapped_{};
};

}  // namespace zk::manager
