// The cached reads of the printer and job wrappers: ask for the size, then
// read into a fresh buffer of that size (the level's previous buffer is
// freed), again while the spooler asks for more.
#pragma once

#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "platform/win32/types.h"

#include <memory>
#include <new>

namespace zk::rt {

// A printer that grows between the two calls is asked again, this often.
inline constexpr int kCachedReadTries = 8;

template <class Read>
BYTE* ReadCached(std::unique_ptr<BYTE[]>& slot, DWORD* size, Read read) {
  DWORD needed = 0;
  if (read(nullptr, 0, &needed)) {
    needed = 0;  // nothing to hold; still hand out a buffer of its own
  } else if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    return nullptr;
  }
  for (int tries = 0; tries < kCachedReadTries; ++tries) {
    slot.reset();
    slot.reset(new (std::nothrow) BYTE[needed == 0 ? 1 : needed]);
    if (!slot) return nullptr;
    if (read(slot.get(), needed, &needed)) {
      if (size != nullptr) *size = needed;
      return slot.get();
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
  }
  slot.reset();
  return nullptr;
}

}  // namespace zk::rt
