// Opening a host file under the sharing rules, shared by CreateFileW and the
// calls that delete, copy or replace files.
#pragma once

#include "platform/posix/unique_fd.h"
#include "platform/win32/types.h"

#include <filesystem>

namespace zk::files::detail {

struct OpenRequest {
  unsigned access = 0;  // kAccess* bits
  unsigned share = 0;   // FILE_SHARE_* bits
  DWORD disposition = 0;
  bool readOnlyIfNew = false;
  // Renaming a read-only file is allowed: only the sharing counts then.
  bool ignoreReadOnly = false;
};

struct OpenResult {
  posix::UniqueFd fd;  // empty on failure
  DWORD error = 0;     // the failure, or ERROR_ALREADY_EXISTS for an existing file opened
  bool existed = false;
};

// Anything but a regular file (a folder, a FIFO) is ERROR_ACCESS_DENIED, and
// the open never waits; see CreateFileW for the rest. The markers
// of the new handle stay on the returned descriptor until it closes.
OpenResult OpenShared(const std::filesystem::path& host, const OpenRequest& request);

// The access bits of a Win32 access mask.
unsigned AccessBits(DWORD access);

}  // namespace zk::files::detail
