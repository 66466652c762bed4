/*
 * Carries out the file work of the install: CopyOneFile joins plan.sourceName to the base folder,
 * makes the destination's folders level by level, and copies without overwriting, turning to
 * ReplaceKeeping only when the destination already exists. Files and folders this code creates go
 * into the plan's record, and a replaced file passes through KeepBeforeOverwrite and NoteOverwrite
 * so its earlier bytes can be put back. EnumSourceTree fills plan.sourceList through the recursive
 * WalkSources, discarding everything when the walk fails. FreeSpaceMegabytes measures the drive
 * that holds the install folder's root.
 */
#include "setup/installer/copy_files.h"

#include "platform/fileapi/fileapi.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "setup/installer/ansi_path.h"
#include "setup/installer/file_finder.h"
#include "setup/installer/install_record.h"
#include "setup/installer/system_folders.h"

#include <limits>

namespace zk::installer {

namespace {

// The last-write time a search reports for one file.
std::optional<std::uint64_t> LastWriteOf(const Session& session, std::string_view path) {
  WIN32_FIND_DATAW data{};
  const HANDLE search = FindFirstFileW(Wide(session, path).c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  FindClose(search);
  // Only the first match of the search is read; its two 32-bit halves become one 64-bit count that
  // compares in time order.
  return (std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime;
}

// A copy of plan.sourceName to plan.destPath that failed with `error`:
// text 18 for a destination in use, else text 21. Always false.
bool ReportCopyFailure(const Session& session, DWORD error) {
  if (error == ERROR_SHARING_VIOLATION) {
    ShowError(session, TextId::kFileInUse, session.plan.destPath);
  } else {
    ShowError(session, TextId::kCopyFailed, session.plan.sourceName);
  }
  return false;
}

// Overwrites `destination`, a file that is there, with `from`. With `keep`
// the file is first kept in the entry's backup folder (what could not be
// put back at the uninstall stays, reported as a copy that failed), and
// recorded as replaced only once the overwrite succeeded. The package's
// copy is proved for the uninstall, which puts the kept bytes back only
// over it.
bool ReplaceKeeping(Session& session, const std::u16string& from, const std::string& destination, bool keep) {
  InstallPlan& plan = session.plan;
  const std::u16string to = Wide(session, destination);
  std::optional<keep::KeptFile> kept;
  // When the file cannot be kept first, CopyFileW is never reached, so the destination is left as
  // it was.
  if (!KeepBeforeOverwrite(plan, to, keep, kept)) return ReportCopyFailure(session, GetLastError());
  // Overwriting that fails is reported, never taken for success.
  const bool written = CopyFileW(from.c_str(), to.c_str(), FALSE);
  // Read right after the copy, before NoteOverwrite runs and may change the last error.
  const DWORD error = GetLastError();
  NoteOverwrite(plan, destination, to, kept, written);
  return written || ReportCopyFailure(session, error);
}

// Files below `folder` (a full path), `prefix` their relative folder.
bool WalkSources(Session& session, const std::string& folder, const std::string& prefix) {
  InstallPlan& plan = session.plan;
  FileFinder finder(plan.codePage);
  std::string search = folder;
  while (EndsWithSeparator(search, plan.codePage)) search.pop_back();
  // A failed first search counts as an empty folder, not as an error.
  if (!finder.First(search)) return true;  // an empty folder
  do {
    const FoundEntry& entry = finder.Entry();
    if (FileFinder::IsDotEntry(entry.name)) continue;
    std::string relative = prefix;
    std::string full = folder;
    if ((!relative.empty() && !AppendPath(relative, entry.name, plan.codePage)) ||
        !AppendPath(full, entry.name, plan.codePage)) {
      return false;
    }
    // At the top level `relative` is still empty and is not appended to, because AppendPath on an
    // empty string would add a leading backslash.
    if (relative.empty()) relative = entry.name;
    if (entry.isFolder) {
      // Subfolders recurse with their relative prefix, and any failure below ends the whole walk.
      if (!WalkSources(session, full, relative)) return false;
      continue;
    }
    // The cap is checked before each push, so one file too many fails the walk instead of cutting
    // the list short.
    if (plan.sourceList.size() >= kMaxSourceFiles) return false;
    plan.sourceList.push_back(std::move(relative));
  } while (finder.Next());
  return true;
}

}  // namespace

bool MakeOneDirectory(Session& session, std::string_view path) {
  const unsigned codePage = session.plan.codePage;
  std::string folder(path);
  const std::size_t root = RootEnd(folder, codePage);
  // The path is the root itself, as with "C:\" (root 2, size 3), and needs no creation.
  if (root != npos && root + 1 >= folder.size()) return true;
  // Only one final separator is removed.
  if (EndsWithSeparator(folder, codePage)) folder.pop_back();
  if (FolderExists(folder, codePage)) return true;
  if (FileExists(folder, codePage)) {
    ShowError(session, TextId::kFolderIsFile, folder);
    return false;
  }
  if (!CreateDirectoryW(Wide(session, folder).c_str(), nullptr)) {
    ShowError(session, TextId::kFolderFailed, folder);
    return false;
  }
  // Reached only for a folder this call created; existing folders returned earlier and are not
  // recorded.
  RecordCreatedFolder(session.plan, folder);
  return true;
}

bool MakeDirectoryChain(Session& session, std::string_view path) {
  const unsigned codePage = session.plan.codePage;
  // Without "X:\" the whole path goes to MakeOneDirectory, so parents of a UNC or relative path
  // are not made.
  if (path.size() < 3 || path[1] != ':' || !IsSeparator(path[2])) return MakeOneDirectory(session, path);
  for (std::size_t at = 3; at < path.size(); at = NextChar(path, at, codePage)) {
    // For "C:\a\b\" the prefixes "C:\a\" and then "C:\a\b\" are made in turn.
    if (IsSeparator(path[at]) && !MakeOneDirectory(session, path.substr(0, at + 1))) return false;
  }
  return true;
}

bool SourceNotOlder(Session& session, std::string_view source, std::string_view destination) {
  const auto sourceTime = LastWriteOf(session, source);
  const auto destinationTime = LastWriteOf(session, destination);
  // A time that cannot be read on either side counts as older, so the destination stays unless
  // forced.
  return sourceTime && destinationTime && *sourceTime >= *destinationTime;
}

bool CopyOneFile(Session& session, bool force, bool keepReplaced) {
  InstallPlan& plan = session.plan;
  const unsigned codePage = plan.codePage;
  std::string source = plan.baseFolder;
  if (!AppendPath(source, plan.sourceName, codePage)) {
    ShowError(session, TextId::kCopyFailed, plan.sourceName);
    return false;
  }
  const std::string& destination = plan.destPath;
  const std::size_t last = LastSeparator(destination, codePage);
  if (last != npos) {
    const std::string folder = destination.substr(0, last + 1);
    // The folder keeps its final separator, so MakeDirectoryChain makes every level including the
    // last.
    if (!FolderExists(folder, codePage) && !MakeDirectoryChain(session, folder)) return false;
  }
  const std::u16string from = Wide(session, source);
  const std::u16string to = Wide(session, destination);
  // Copying with fail-if-exists first means a file that was not there is recorded as created and
  // never goes through keeping.
  if (CopyFileW(from.c_str(), to.c_str(), TRUE)) {
    RecordCreatedFile(plan, destination);
  } else {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return ReportCopyFailure(session, error);
    if (!force && !SourceNotOlder(session, source, destination)) return true;  // a newer file stays
    // System-folder entries arrive with keepReplaced false; IsToBeKept further limits which
    // destinations are kept.
    if (!ReplaceKeeping(session, from, destination, keepReplaced && IsToBeKept(plan, destination))) return false;
  }
  // Runs after both a fresh copy and a replacement, clearing attributes the copy carried over from
  // the source.
  SetFileAttributesW(to.c_str(), FILE_ATTRIBUTE_NORMAL);
  return true;
}

int EnumSourceTree(Session& session) {
  InstallPlan& plan = session.plan;
  plan.sourceList.clear();
  if (!WalkSources(session, plan.baseFolder, {})) {
    plan.sourceList.clear();
    // A partial list is discarded, so callers see either every file or none.
    return -1;
  }
  return static_cast<int>(plan.sourceList.size());
}

std::uint32_t FreeSpaceMegabytes(Session& session) {
  const unsigned codePage = session.plan.codePage;
  const std::string& folder = session.plan.installFolder;
  const std::size_t root = RootEnd(folder, codePage);
  if (root == npos) return 0;
  const std::string drive = folder.substr(0, root + 1);
  // A freeBytes function set on the session takes the place of the drive query.
  const auto bytes = session.freeBytes ? session.freeBytes(drive) : DriveFreeBytes(drive, codePage);
  if (!bytes) return 0;
  // Shifting by 20 gives whole megabytes, rounding down.
  const std::uint64_t megabytes = *bytes >> 20;
  return megabytes > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                                 : static_cast<std::uint32_t>(megabytes);
}

}  // namespace zk::installer
