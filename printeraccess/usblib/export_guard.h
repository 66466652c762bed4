// No exception leaves an export: running out of memory answers the
// library's out-of-memory code, anything else the same.
#pragma once

#include <new>

#include "printeraccess/common/result_code.h"

namespace zk::usb {

template <class F>
ResultCode Guarded(F body) noexcept {
  try {
    return body();
  } catch (...) {
    return kLibraryOutOfMemory;
  }
}

}  // namespace zk::usb
