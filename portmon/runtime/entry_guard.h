// What every exported Rtou call does first and last: initialise the library
// (a failure returns 0 without touching the thread's code), preset 0xFFFF,
// and leave 0 on success or the failing step's code.
#pragma once

#include "portmon/runtime/result_codes.h"
#include "portmon/runtime/rtou.h"

namespace zk::rt {

class EntryGuard {
 public:
  EntryGuard() : ready_(CouInitLibrary() != FALSE) {
    if (ready_) CouSetLastError(kFailed);
  }
  explicit operator bool() const { return ready_; }

  BOOL Fail(DWORD code) const {
    CouSetLastError(code);
    return FALSE;
  }
  BOOL Succeed() const {
    CouSetLastError(kOk);
    return TRUE;
  }
  template <class T>
  T* Succeed(T* value) const {
    CouSetLastError(kOk);
    return value;
  }

 private:
  bool ready_;
};

}  // namespace zk::rt
