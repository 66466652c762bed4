/*
 * Maps Windows paths of the sysroot to host paths and turns errno values into Win32 errors,
 * setting the last error only when mapping fails. MissingError tells a missing file from a missing
 * folder by looking at the parent. CopyOut applies the Win32 rules for text returned in a caller's
 * buffer.
 */
#include "platform/fileapi/file_paths.h"

#include "platform/sysroot/sysroot.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

#include <cerrno>
#include <string_view>
#include <system_error>

namespace zk::files::detail {

std::optional<std::filesystem::path> MapPath(const WCHAR* path) {
  if (path == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  auto host = sysroot::HostPath(std::u16string_view(path));
  if (!host) {
    SetLastError(ERROR_PATH_NOT_FOUND);
  }
  return host;
}

DWORD MissingError(const std::filesystem::path& host) {
  std::error_code error;
  // The error_code overload never throws, and a parent that cannot be checked counts as missing.
  // For /x/a/b.txt where /x/a is a folder, the answer is ERROR_FILE_NOT_FOUND.
  return std::filesystem::is_directory(host.parent_path(), error) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

DWORD ErrorOf(int error, const std::filesystem::path& host) {
  switch (error) {
    case ENOENT:
      return MissingError(host);
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case EXDEV:
      return ERROR_NOT_SAME_DEVICE;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case ENOSPC:
      return ERROR_WRITE_FAULT;
    default:
      // Any errno not listed falls back to ERROR_ACCESS_DENIED.
      return ERROR_ACCESS_DENIED;
  }
}

DWORD CopyOut(std::u16string_view text, WCHAR* buffer, DWORD size) {
  // size must exceed the length to leave room for the terminator. For a 5-unit text, size 5
  // returns 6 and writes nothing, while size 6 writes 5 units plus the terminator and returns 5.
  if (buffer == nullptr || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
  text.copy(buffer, text.size());
  buffer[text.size()] = u'\0';
  return static_cast<DWORD>(text.size());
}

}  // namespace zk::files::detail
