// Host errno values as the Win32 codes the monitor reports.
#pragma once

#include "platform/win32/errors.h"

#include <cerrno>

namespace zk::portmon {

constexpr DWORD Win32ErrorOf(int error) {
  switch (error) {
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOENT: return ERROR_PATH_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case ELOOP: return ERROR_ACCESS_DENIED;
    case ENOSPC: return ERROR_WRITE_FAULT;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    default: return ERROR_WRITE_FAULT;
  }
}

}  // namespace zk::portmon
