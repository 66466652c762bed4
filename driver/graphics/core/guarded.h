// Runs the body of a driver function so that no exception leaves it: running
// out of memory becomes the function's failure value with
// ERROR_NOT_ENOUGH_MEMORY.
#pragma once

#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

namespace zk::graphics {

template <class R, class F>
R Guarded(R failure, F&& body) noexcept {
  try {
    return body();
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return failure;
  }
}

template <class F>
void GuardedVoid(F&& body) noexcept {
  try {
    body();
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  }
}

}  // namespace zk::graphics
