// Events: manual-reset events stay signalled for every waiter until reset;
// auto-reset events release one waiter and reset themselves.
#pragma once

#include "platform/sync/handle.h"
#include "platform/win32/types.h"

// nullptr on failure. With a name, a second create within the process opens
// the first event (ERROR_ALREADY_EXISTS, the other arguments ignored); a
// name held by a mutex gives ERROR_INVALID_HANDLE.
HANDLE CreateEventW(BOOL manualReset, BOOL initialState, const WCHAR* name = nullptr);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

namespace zk {

enum class ResetMode { Manual, Auto };

// An unnamed event owning its handle.
class Event {
 public:
  // Throws std::system_error when no descriptor is left.
  explicit Event(ResetMode mode, bool initiallySet = false);

  void Set() const;
  void Reset() const;
  // WAIT_OBJECT_0 or WAIT_TIMEOUT.
  DWORD Wait(DWORD milliseconds = INFINITE) const;
  HANDLE Handle() const { return handle_.Get(); }

 private:
  UniqueHandle handle_;
};

}  // namespace zk
