/*
 * Implements events as waitables: each EventObject keeps a signalled flag and a LevelFd that is
 * readable exactly while the flag is set, so a blocked wait can poll the descriptor and then
 * recheck under the dispatcher lock. CreateEventW goes through the named-object table. SetEvent
 * and ResetEvent change state only while holding DispatcherLock. The Event wrapper owns one
 * unnamed handle and forwards to these calls.
 */
#include "platform/sync/event.h"

#include "platform/sync/dispatcher.h"
#include "platform/sync/level_fd.h"
#include "platform/sync/object_names.h"
#include "platform/sync/wait.h"
#include "platform/win32/last_error.h"

#include <cerrno>

namespace zk::sync {
namespace {

class EventObject final : public Waitable {
 public:
  EventObject(bool manualReset, bool initialState, LevelFd fd)
      : manualReset_(manualReset), signalled_(initialState), fd_(std::move(fd)) {}

  bool SignalledFor(std::uint64_t) const override { return signalled_; }
  // An auto-reset event is reset by the wait that takes it, so later waiters block until the next
  // Set. A manual-reset event stays signalled for every waiter. An event is never reported as
  // abandoned.
  bool Acquire(std::uint64_t) override {
    if (!manualReset_) Reset();
    return false;
  }
  int ReadyFd() const override { return fd_.Get(); }

  // Under the dispatcher lock.
  void Set() {
    signalled_ = true;
    fd_.Raise();
  }
  void Reset() {
    signalled_ = false;
    fd_.Lower();
  }

 private:
  const bool manualReset_;
  bool signalled_;
  LevelFd fd_;
};

std::shared_ptr<KernelObject> MakeEvent(bool manualReset, bool initialState) {
  // The descriptor starts raised when initialState is true, so it matches signalled_ from
  // construction.
  auto fd = LevelFd::Create(initialState);
  if (!fd) {
    // The errno left by a failed eventfd becomes the last error.
    SetResourceError(errno);
    return nullptr;
  }
  return std::make_shared<EventObject>(manualReset, initialState, std::move(*fd));
}

template <class Change>
BOOL ChangeEvent(HANDLE handle, Change change) {
  auto event = ObjectAs<EventObject>(handle);
  if (!event) return FALSE;
  // Waits check and acquire under this same lock, so a change never lands between a waiter's check
  // and its acquire.
  std::lock_guard lock(DispatcherLock());
  change(*event);
  return TRUE;
}

}  // namespace
}  // namespace zk::sync

HANDLE CreateEventW(BOOL manualReset, BOOL initialState, const WCHAR* name) {
  return zk::sync::CreateNamedObject(
      name, [&] { return zk::sync::MakeEvent(manualReset != FALSE, initialState != FALSE); },
      [](const zk::sync::KernelObject& object) {
        // A named create reopens only an event; a mutex holding the name is refused with
        // ERROR_INVALID_HANDLE.
        return dynamic_cast<const zk::sync::EventObject*>(&object) != nullptr;
      });
}

BOOL SetEvent(HANDLE event) {
  return zk::sync::ChangeEvent(event, [](zk::sync::EventObject& e) { e.Set(); });
}

BOOL ResetEvent(HANDLE event) {
  return zk::sync::ChangeEvent(event, [](zk::sync::EventObject& e) { e.Reset(); });
}

namespace zk {

Event::Event(ResetMode mode, bool initiallySet)
    : handle_(CreateEventW(mode == ResetMode::Manual, initiallySet)) {
  if (!handle_) sync::ThrowLastError("CreateEventW");
}

void Event::Set() const { SetEvent(handle_.Get()); }

void Event::Reset() const { ResetEvent(handle_.Get()); }

DWORD Event::Wait(DWORD milliseconds) const { return WaitForSingleObject(handle_.Get(), milliseconds); }

}  // namespace zk
