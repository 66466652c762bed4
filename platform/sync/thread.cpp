/*
 * Runs a function on a detached std::thread and exposes it as a waitable ThreadObject that becomes
 * signalled, with its exit code, once the function returns. Run drops the function and abandons
 * the mutexes the thread still owns. Only after that does it mark the object ended under
 * DispatcherLock, so a waiter sees those mutexes abandoned. The running thread holds its own
 * shared reference, so closing the handle early does not destroy the object.
 */
#include "platform/sync/thread.h"

#include "platform/sync/dispatcher.h"
#include "platform/sync/level_fd.h"
#include "platform/sync/mutex.h"
#include "platform/sync/wait.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

#include <cerrno>
#include <system_error>
#include <thread>

namespace zk::sync {
namespace {

class ThreadObject final : public Waitable {
 public:
  explicit ThreadObject(LevelFd fd) : fd_(std::move(fd)) {}

  bool SignalledFor(std::uint64_t) const override { return ended_; }
  // Waiting on a thread consumes nothing, so every waiter sees it ended.
  bool Acquire(std::uint64_t) override { return false; }
  int ReadyFd() const override { return fd_.Get(); }

  // Under the dispatcher lock.
  void End(DWORD exitCode) {
    exitCode_ = exitCode;
    ended_ = true;
    fd_.Raise();
  }
  // Reads STILL_ACTIVE until End runs.
  DWORD ExitCode() const { return ended_ ? exitCode_ : STILL_ACTIVE; }

 private:
  LevelFd fd_;
  bool ended_ = false;
  DWORD exitCode_ = 0;
};

void Run(const std::shared_ptr<ThreadObject>& thread, std::function<DWORD()> start) {
  const DWORD exitCode = start();
  // What the function captured goes before anyone can see the thread ended.
  start = nullptr;
  AbandonOwnedMutexes();
  std::lock_guard lock(DispatcherLock());
  thread->End(exitCode);
}

}  // namespace
}  // namespace zk::sync

HANDLE CreateThread(std::function<DWORD()> start) {
  using namespace zk::sync;
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto fd = LevelFd::Create(false);
  if (!fd) {
    SetResourceError(errno);
    return nullptr;
  }
  auto thread = std::make_shared<ThreadObject>(std::move(*fd));
  // The handle is opened before the thread starts, so a failed start is undone just by closing it.
  HANDLE handle = OpenHandle(thread);
  if (handle == nullptr) return nullptr;
  try {
    std::thread(Run, thread, std::move(start)).detach();
  } catch (const std::system_error& e) {
    // Closing the only handle drops the object. The system_error's code becomes the last error.
    CloseHandle(handle);
    SetResourceError(e.code().value());
    return nullptr;
  }
  return handle;
}

BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode) {
  auto object = zk::sync::ObjectAs<zk::sync::ThreadObject>(thread);
  if (!object) return FALSE;
  if (exitCode == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard lock(zk::sync::DispatcherLock());
  *exitCode = object->ExitCode();
  return TRUE;
}

namespace zk {

Thread::Thread(std::function<DWORD()> start) : handle_(CreateThread(std::move(start))) {
  if (!handle_) sync::ThrowLastError("CreateThread");
}

Thread::~Thread() {
  // Blocks until the thread ends, so the function never runs past the wrapper's life.
  if (handle_) WaitForSingleObject(handle_.Get(), INFINITE);
}

DWORD Thread::Wait(DWORD milliseconds) const { return WaitForSingleObject(handle_.Get(), milliseconds); }

std::optional<DWORD> Thread::ExitCode() const {
  // The handle, not the code, tells: a thread may return STILL_ACTIVE itself.
  DWORD code = 0;
  // Wait(0) gives WAIT_OBJECT_0 only after End, so nullopt means still running or a failed call.
  if (Wait(0) != WAIT_OBJECT_0 || GetExitCodeThread(handle_.Get(), &code) == FALSE) return std::nullopt;
  return code;
}

}  // namespace zk
