// A failed host call's errno as the system's error number, where callers
// agree on it.
#pragma once

#include <cerrno>

#include "platform/win32/errors.h"
#include "platform/win32/types.h"

namespace zk::win32 {

// ERROR_ACCESS_DENIED when `error` says this user may not (no right, or a
// read-only file system); `otherwise` for any other cause.
inline DWORD AccessDeniedOr(int error, DWORD otherwise) {
  return error == EACCES || error == EPERM || error == EROFS ? ERROR_ACCESS_DENIED : otherwise;
}

}  // namespace zk::win32
