// Threads: a handle that becomes signalled when the thread's function has
// returned, with the function's result as exit code (STILL_ACTIVE before).
// Closing the handle does not stop or detach anything: the thread runs on.
#pragma once

#include "platform/sync/handle.h"
#include "platform/win32/types.h"

#include <functional>
#include <optional>

// Starts `start` on a new thread. nullptr on failure (ERROR_NOT_ENOUGH_MEMORY
// or ERROR_TOO_MANY_OPEN_FILES).
HANDLE CreateThread(std::function<DWORD()> start);
// FALSE with ERROR_INVALID_HANDLE unless `thread` is a thread handle.
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);

namespace zk {

// A thread owning its handle. Like std::jthread, the destructor waits for
// the thread to end, so what its function captured stays valid.
class Thread {
 public:
  // Throws std::runtime_error when the thread cannot be started.
  explicit Thread(std::function<DWORD()> start);
  Thread(Thread&&) = default;
  Thread& operator=(Thread&&) = delete;
  ~Thread();

  // WAIT_OBJECT_0 once the thread has ended, else WAIT_TIMEOUT.
  DWORD Wait(DWORD milliseconds = INFINITE) const;
  // nullopt while the thread runs.
  std::optional<DWORD> ExitCode() const;
  HANDLE Handle() const { return handle_.Get(); }

 private:
  UniqueHandle handle_;
};

}  // namespace zk
