/*
 * Builds bounded Windows paths and removes or replaces files, with every removal call answering 1
 * or 0. JoinPath underlies WindowsSubfolder and DeleteFromFolder. DeleteFromFolder tries
 * DeleteFileOrFolder and retries it when its options ask. With kDeleteAtRestart, a second failure
 * hands the path to ReplaceAtRestart with no source, so the path is deleted at restart.
 * ReplaceAtRestart stages a copy beside the target and schedules the move. On failure the Windows
 * last error is left for the caller, and ReplaceAtRestart restores its own error after cleaning
 * up.
 */
#include "setup/wizard/file_removal.h"

#include "platform/fileapi/fileapi.h"
#include "platform/win32/last_error.h"
#include "platform/win32/limits.h"

#include <array>

namespace zk::setup {
namespace {

// Only one trailing backslash is removed, so "C:\a\\" still ends with one.
std::u16string_view DropTrailingBackslash(std::u16string_view text) {
  if (!text.empty() && text.back() == u'\\') text.remove_suffix(1);
  return text;
}

bool IsMissing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

}  // namespace

std::optional<std::u16string> JoinPath(std::u16string_view folder, std::u16string_view name) {
  if (folder.empty()) return std::nullopt;
  std::u16string path(DropTrailingBackslash(folder));
  if (!name.empty()) {
    if (name.front() == u'\\') name.remove_prefix(1);
    path += u'\\';
    path += name;
    // The name's trailing backslash goes too, and only one leading backslash is stripped from it.
    // For example, folder "C:\x\" and name "\y\" give "C:\x\y".
    path.resize(DropTrailingBackslash(path).size());
  }
  // The limit counts characters without the terminator: a 259-character path passes and a
  // 260-character one is refused.
  if (path.size() >= MAX_PATH) return std::nullopt;
  return path;
}

std::u16string_view FileNamePart(std::u16string_view path) {
  const auto slash = path.find_last_of(u'\\');
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

std::optional<std::u16string> WindowsSubfolder(std::u16string_view subfolder) {
  std::array<WCHAR, MAX_PATH> windows{};
  const UINT length = GetWindowsDirectoryW(windows.data(), MAX_PATH);
  // GetWindowsDirectoryW answers 0 on failure. When the buffer is too small it answers the size
  // needed, including the terminator, so any answer of MAX_PATH or more means the folder did not
  // fit.
  if (length == 0 || length >= MAX_PATH) return std::nullopt;
  return JoinPath(std::u16string_view(windows.data(), length), subfolder);
}

std::optional<std::u16string> GetDriversFolder() { return WindowsSubfolder(u"System32\\Drivers"); }

std::u16string SystemFolder() {
  std::array<WCHAR, MAX_PATH> system{};
  const UINT length = GetSystemDirectoryW(system.data(), MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::u16string(system.data(), length) : std::u16string();
}

int DeleteFileOrFolder(std::u16string_view path) {
  const std::u16string name(path);
  const DWORD attributes = GetFileAttributesW(name.c_str());
  // A file or folder that is already gone counts as deleted, while any other error in reading its
  // attributes is a failure.
  if (attributes == INVALID_FILE_ATTRIBUTES) return IsMissing(GetLastError()) ? 1 : 0;
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    // DeleteFileW and RemoveDirectoryW refuse read-only items, so the flag is cleared first. A
    // failed clear is not checked; the delete below then fails instead.
    SetFileAttributesW(name.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    // A folder that vanished between the attribute read and the removal still counts as removed.
    return RemoveDirectoryW(name.c_str()) || IsMissing(GetLastError()) ? 1 : 0;
  }
  return DeleteFileW(name.c_str()) ? 1 : 0;
}

int ReplaceAtRestart(std::u16string_view target, std::u16string_view source) {
  if (target.empty()) return 1;
  const std::u16string to(target);
  constexpr DWORD kAtRestart = MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING;
  // A null new name with the delayed flag schedules the target's deletion at restart.
  if (source.empty()) return MoveFileExW(to.c_str(), nullptr, kAtRestart) ? 1 : 0;
  const auto slash = to.find_last_of(u'\\');
  if (slash == std::u16string::npos) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::u16string folder = to.substr(0, slash);
  std::array<WCHAR, MAX_PATH> staged{};
  // Unique number 0 makes GetTempFileNameW create an empty file with a fresh name in the target's
  // folder. CopyFileW with FALSE then overwrites that file.
  if (GetTempFileNameW(folder.c_str(), u"", 0, staged.data()) == 0) return 0;
  const std::u16string from(source);
  if (CopyFileW(from.c_str(), staged.data(), FALSE) && MoveFileExW(staged.data(), to.c_str(), kAtRestart)) return 1;
  // Nothing waits for the staged copy: take it away again.
  const DWORD error = GetLastError();
  // The deletion's own error would replace the one that made the copy or move fail, so that error
  // is saved and set again.
  DeleteFileW(staged.data());
  SetLastError(error);
  return 0;
}

int DeleteFromFolder(std::u16string_view folder, std::u16string_view name, DeleteOptions options,
                     int* restartNeeded) {
  // An empty folder attempts nothing and answers 1 with no restart.
  int result = 1;
  int restart = 0;
  if (!folder.empty()) {
    const auto path = JoinPath(folder, name);
    if (!path) {
      result = 0;
    } else if (DeleteFileOrFolder(*path) != 1 && (options & (kReportFailure | kDeleteAtRestart)) != 0 &&
               DeleteFileOrFolder(*path) != 1) {
      if ((options & kDeleteAtRestart) != 0) {
        // restart mirrors whether the deletion could be scheduled, so it is 1 only when the
        // restart will really act.
        result = ReplaceAtRestart(*path);
        restart = result;
      } else {
        result = 0;
      }
    }
  }
  // Written on every path, 0 unless the deletion was left to the restart.
  if (restartNeeded != nullptr) *restartNeeded = restart;
  return result;
}

}  // namespace zk::setup
