#include "platform/fileapi/pending_operations.h"

#include "platform/fileapi/file_open.h"
#include "platform/fileapi/file_paths.h"
#include "platform/fileapi/file_sharing.h"
#include "platform/fileapi/fileapi.h"
#include "platform/posix/file_lock.h"
#include "platform/posix/shared_files.h"
#include "platform/posix/unique_fd.h"
#include "platform/profile/ini_file.h"
#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/case_fold.h"
#include "platform/win32/last_error.h"

#include <fcntl.h>

#include <system_error>

namespace zk::files {

namespace {

namespace fs = std::filesystem;

// Every stored path carries this prefix: it is stripped on reading and added on writing.
constexpr std::u16string_view kNtPrefix = u"\\??\\";
constexpr char16_t kReplaceMark = u'!';

std::u16string_view DropNtPrefix(std::u16string_view path) {
  if (path.substr(0, kNtPrefix.size()) == kNtPrefix) path.remove_prefix(kNtPrefix.size());
  return path;
}

// A missing key, a missing value or a value of another type all give an empty list, so callers see
// nothing pending rather than an error. Empty strings in the list must survive, because an empty
// second string of a pair marks a deletion and pairing is by position.
std::vector<std::u16string> ReadPendingStrings() {
  registry::RegKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, kSessionManagerKey, KEY_READ) != ERROR_SUCCESS) return {};
  DWORD type = 0;
  std::vector<BYTE> data;
  if (registry::QueryValue(key.Get(), kPendingRenamesValue, type, data) != ERROR_SUCCESS || type != REG_MULTI_SZ) {
    return {};
  }
  return registry::MultiStringsWithEmpty(data);
}

// Serialises the read-modify-write of the value between the processes.
class PendingLock {
 public:
  // The lock lasts as long as the object, so callers keep it in scope across the whole read and
  // write. Held is false when the file cannot be opened or locked.
  PendingLock()
      // The run folder is every user's: the lock is taken only as a regular
      // file, never through a link another user left at its name.
      : fd_(posix::OpenSharedFile(sysroot::RunDirectory() / "pending-renames.lock")) {
    held_ = fd_ && posix::LockExclusive(fd_.Get());
  }
  bool Held() const { return held_; }

 private:
  posix::UniqueFd fd_;
  bool held_ = false;
};

// Empty when the Windows path has no host counterpart, which callers count as a failed operation.
std::optional<fs::path> HostOf(std::u16string_view windowsPath) { return sysroot::HostPath(windowsPath); }

// A file nobody holds open against deletion: deleted, read-only or not (the
// restart runs before any program could hold it).
bool DeleteNow(const fs::path& host) {
  std::error_code error;
  // symlink_status makes a link to a folder count as a link, so the link itself is removed and not
  // the folder behind it. fs::remove fails on a folder that still has entries, and that failure
  // becomes false.
  if (fs::is_directory(fs::symlink_status(host, error))) {
    return fs::remove(host, error);  // only an empty folder
  }
  // The error_code overload never throws; a missing file simply gives false.
  return fs::remove(host, error);
}

bool MoveNow(const fs::path& source, const fs::path& target, bool replace) {
  std::error_code error;
  // symlink_status lets a dangling link still count as present, and then the link itself is moved.
  if (!fs::exists(fs::symlink_status(source, error))) return false;
  // An existing target blocks the move unless replace is set. Even with replace, a folder is never
  // replaced; is_directory follows links here, so a link to a folder blocks too.
  if (fs::exists(fs::symlink_status(target, error))) {
    if (!replace) return false;
    if (fs::is_directory(target, error)) return false;
  }
  fs::rename(source, target, error);
  // rename cannot cross file systems, so the file is copied over the target and the source
  // removed; an error from either step becomes the result.
  if (error == std::errc::cross_device_link) {
    error.clear();
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, error);
    if (!error) fs::remove(source, error);
  }
  return !error;
}

bool Apply(const PendingOperation& operation) {
  const auto source = HostOf(operation.source);
  if (!source) return false;
  // An empty target means deletion, so the target is mapped only for moves.
  if (operation.target.empty()) return DeleteNow(*source);
  const auto target = HostOf(operation.target);
  return target && MoveNow(*source, *target, operation.replaceExisting);
}

}  // namespace

std::vector<PendingOperation> PendingOperations() {
  const auto strings = ReadPendingStrings();
  std::vector<PendingOperation> operations;
  // i + 1 < size stops before an unpaired last string, so an odd count yields only the complete
  // pairs: 5 strings give pairs (0,1) and (2,3).
  for (std::size_t i = 0; i + 1 < strings.size(); i += 2) {
    PendingOperation operation;
    operation.source = DropNtPrefix(strings[i]);
    std::u16string_view target = strings[i + 1];
    if (!target.empty() && target.front() == kReplaceMark) {
      operation.replaceExisting = true;
      target.remove_prefix(1);
    }
    operation.target = DropNtPrefix(target);
    operations.push_back(std::move(operation));
  }
  return operations;
}

BOOL SchedulePendingOperation(const PendingOperation& operation) {
  // Without the lock the value is left untouched and the call reports access denied.
  PendingLock lock;
  if (!lock.Held()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  auto strings = ReadPendingStrings();
  // Dropping an unpaired trailing string keeps the new pair aligned; otherwise the new source
  // would be read as the old source's target.
  if (strings.size() % 2 != 0) strings.pop_back();
  strings.push_back(std::u16string(kNtPrefix) + operation.source);
  if (operation.target.empty()) {
    // An empty string as the target marks a deletion.
    strings.emplace_back();
  } else {
    std::u16string target = operation.replaceExisting ? std::u16string(1, kReplaceMark) : std::u16string();
    target += kNtPrefix;
    target += operation.target;
    strings.push_back(std::move(target));
  }
  registry::RegKey key;
  // The readers only open the key; here Create also makes it when it is missing.
  LONG status = key.Create(HKEY_LOCAL_MACHINE, kSessionManagerKey, KEY_READ | KEY_WRITE);
  if (status == ERROR_SUCCESS) {
    status = registry::SetValue(key.Get(), kPendingRenamesValue, REG_MULTI_SZ, registry::MultiStringBytes(strings));
  }
  if (status != ERROR_SUCCESS) {
    // The registry status is a Win32 error code and passes straight through as the last error.
    SetLastError(static_cast<DWORD>(status));
    return FALSE;
  }
  return TRUE;
}

BOOL ClearPendingOperations() {
  PendingLock lock;
  registry::RegKey key;
  // No key means nothing is pending, which counts as success.
  if (key.Open(HKEY_LOCAL_MACHINE, kSessionManagerKey, KEY_READ | KEY_WRITE) != ERROR_SUCCESS) return TRUE;
  const LONG status = RegDeleteValueW(key.Get(), std::u16string(kPendingRenamesValue).c_str());
  // A value that is already absent counts as cleared.
  if (status != ERROR_SUCCESS && status != static_cast<LONG>(ERROR_FILE_NOT_FOUND)) {
    SetLastError(static_cast<DWORD>(status));
    return FALSE;
  }
  return TRUE;
}

// An unmapped path or an unreadable file gives an empty list. Each pair is (key, value), that is
// (target, source).
std::vector<std::pair<std::u16string, std::u16string>> WininitRenames() {
  const auto host = HostOf(kWininitFile);
  if (!host) return {};
  DWORD error = 0;
  const auto file = profile::ReadIniFile(*host, error);
  if (!file) return {};
  return file->document.Entries(kWininitRenameSection);
}

BOOL ScheduleWininitDeletion(std::u16string_view path) {
  const auto host = HostOf(kWininitFile);
  if (!host) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  // The callback sets this flag so that, after EditIniFile returns, a full section can be told
  // apart from a failed write.
  bool full = false;
  DWORD error = 0;
  const bool written = profile::EditIniFile(
      *host, true,
      [&](profile::IniDocument& document) {
        // Each line counts key, '=', value and a NUL, as the section is read as one block.
        std::size_t sectionLength = 0;  // as the section reads: "key=value" lines, each NUL-ended
        for (const auto& [key, value] : document.Entries(kWininitRenameSection)) {
          // The key is compared without regard to case, but the path exactly. Returning false
          // leaves the file as it is.
          if (text::EqualsNoCase(key, kWininitDeleteTarget) && value == path) return false;  // listed already
          sectionLength += key.size() + 1 + value.size() + 1;
        }
        const std::size_t lineLength = kWininitDeleteTarget.size() + 1 + path.size() + 1;
        // The +1 is the NUL that ends the section. Example: a 32700-character section plus
        // "NUL=C:\a.tmp" (3+1+8+1 = 13) gives 32700+13+1 = 32714 ≤ 32767, so the line is appended.
        if (sectionLength + lineLength + 1 > kWininitSectionLimit) {
          full = true;
          return false;
        }
        document.Append(kWininitRenameSection, kWininitDeleteTarget, path);
        return true;
      },
      error);
  if (full) {
    // A full section is reported as not enough memory.
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  if (!written) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

// Operations run in stored order. The registry value is cleared once all its entries have been
// tried, whatever their results, and before the wininit lines run.
std::size_t ApplyPendingOperations() {
  std::size_t done = 0;
  for (const auto& operation : PendingOperations()) {
    if (Apply(operation)) ++done;
  }
  ClearPendingOperations();
  // wininit lines read "target=source". A NUL target, in any case, means delete; any other target
  // is replaced if it already exists.
  for (const auto& [target, source] : WininitRenames()) {
    PendingOperation operation;
    operation.source = source;
    if (!text::EqualsNoCase(target, kWininitDeleteTarget)) {
      operation.target = target;
      operation.replaceExisting = true;
    }
    if (Apply(operation)) ++done;
  }
  // Removing the file empties the section, and the INI cache is flushed so later reads do not
  // return the removed lines.
  if (const auto host = HostOf(kWininitFile)) {
    std::error_code error;
    fs::remove(*host, error);
    profile::FlushIniCache();
  }
  return done;
}

}  // namespace zk::files
