// Windows path -> host path for the file calls, with their errors.
#pragma once

#include "platform/fileapi/fileapi.h"
#include "platform/win32/types.h"

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace zk::files::detail {

// The host path of a Windows path of the sysroot; nullopt with
// ERROR_PATH_NOT_FOUND (ERROR_INVALID_PARAMETER for null) otherwise.
std::optional<std::filesystem::path> MapPath(const WCHAR* path);

// The error for a path that is not there: ERROR_PATH_NOT_FOUND when its
// folder is missing too, else ERROR_FILE_NOT_FOUND.
DWORD MissingError(const std::filesystem::path& host);

// The Win32 error for an errno of a call on `host`.
DWORD ErrorOf(int error, const std::filesystem::path& host);

// Read-only as the sysroot keeps it: no write bit at all.
inline bool IsReadOnly(const struct stat& info) { return (info.st_mode & 0222) == 0; }

// File times: 100-ns ticks since 1601 against the host's time since 1970.
inline constexpr std::uint64_t kEpochDifferenceSeconds = 11644473600ull;
inline FILETIME FileTimeOf(const struct timespec& time) {
  const std::uint64_t ticks = (static_cast<std::uint64_t>(time.tv_sec) + kEpochDifferenceSeconds) * 10000000ull +
                              static_cast<std::uint64_t>(time.tv_nsec) / 100;
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}
inline struct timespec TimespecOf(const FILETIME& time) {
  const std::uint64_t ticks = (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
  struct timespec spec {};
  spec.tv_sec = static_cast<time_t>(ticks / 10000000ull) - static_cast<time_t>(kEpochDifferenceSeconds);
  spec.tv_nsec = static_cast<long>(ticks % 10000000ull) * 100;
  return spec;
}

}  // namespace zk::files::detail

namespace zk::files::detail {

// Win32 buffer rules for a text answer: the length without the terminator
// when it fits in `size` units with it; otherwise the size needed with the
// terminator, and nothing written.
DWORD CopyOut(std::u16string_view text, WCHAR* buffer, DWORD size);

}  // namespace zk::files::detail
