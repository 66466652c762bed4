// Deleting, copying, moving and the attributes of files and folders.
#include "platform/fileapi/file_open.h"
#include "platform/fileapi/file_paths.h"
#include "platform/fileapi/file_sharing.h"
#include "platform/fileapi/fileapi.h"
#include "platform/fileapi/pending_operations.h"
#include "platform/text/fixed_field.h"
#include "platform/win32/last_error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace zk::files::detail;

// Opens `host` for deletion under the sharing rules, so that a handle open
// without FILE_SHARE_DELETE keeps the file; the caller deletes or replaces
// it while the returned descriptor holds the check.
OpenResult OpenForDelete(const fs::path& host, bool ignoreReadOnly = false) {
  // Sharing all three kinds means this probe conflicts only with a handle that refuses delete
  // access. Its own delete marker then turns away new openers that refuse delete, until the
  // descriptor closes.
  OpenRequest request;
  request.ignoreReadOnly = ignoreReadOnly;
  request.access = kAccessDelete;
  request.share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  request.disposition = OPEN_EXISTING;
  return OpenShared(host, request);
}

// Only what CreateFileW opens can be held by a handle: a FIFO or the like
// is deleted or moved without the sharing check, which could not open it.
bool MayBeHeld(const struct stat& info) { return S_ISREG(info.st_mode) || S_ISLNK(info.st_mode); }

// Copies until read reports end of file. It retries calls interrupted by a signal and loops on
// short writes. It returns false on the first other error and leaves the bytes already written in
// place.
bool CopyBytes(int from, int to) {
  std::array<char, 65536> buffer;
  for (;;) {
    const ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(to, buffer.data() + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return false;
      done += put;
    }
  }
}

// Only checks that both paths map into the sysroot and records the pair; nothing on disk is looked
// at. A null or empty target leaves operation.target unset and replaceExisting false.
BOOL ScheduleMove(const WCHAR* existing, const WCHAR* target, DWORD flags) {
  if ((flags & MOVEFILE_COPY_ALLOWED) != 0) return FailWith(ERROR_INVALID_PARAMETER);
  if (!MapPath(existing)) return FALSE;
  zk::files::PendingOperation operation;
  operation.source = existing;
  if (target != nullptr && *target != u'\0') {
    if (!MapPath(target)) return FALSE;
    operation.target = target;
    operation.replaceExisting = (flags & MOVEFILE_REPLACE_EXISTING) != 0;
  }
  return zk::files::SchedulePendingOperation(operation);
}

}  // namespace

BOOL DeleteFileW(const WCHAR* path) {
  const auto host = MapPath(path);
  if (!host) return FALSE;
  struct stat info {};
  // lstat judges a link as itself rather than its target, and a folder is refused here before any
  // open.
  if (::lstat(host->c_str(), &info) != 0) return FailWith(ErrorOf(errno, *host));
  if (S_ISDIR(info.st_mode)) return FailWith(ERROR_ACCESS_DENIED);
  OpenResult held;
  if (MayBeHeld(info)) {
    held = OpenForDelete(*host);
    if (!held.fd) return FailWith(held.error);
  }
  // held is still in scope here, so its markers stay on the file until unlink returns and no
  // handle refusing delete can get in between the check and the removal.
  if (::unlink(host->c_str()) != 0) return FailWith(ErrorOf(errno, *host));
  return TRUE;
}

BOOL RemoveDirectoryW(const WCHAR* path) {
  const auto host = MapPath(path);
  if (!host) return FALSE;
  struct stat info {};
  if (::lstat(host->c_str(), &info) != 0) return FailWith(ErrorOf(errno, *host));
  if (!S_ISDIR(info.st_mode)) return FailWith(ERROR_DIRECTORY);
  // rmdir depends on the parent's permissions, not the folder's own write bits, so the read-only
  // attribute is enforced here.
  if (IsReadOnly(info)) return FailWith(ERROR_ACCESS_DENIED);
  if (::rmdir(host->c_str()) != 0) return FailWith(ErrorOf(errno, *host));
  return TRUE;
}

BOOL CreateDirectoryW(const WCHAR* path, SECURITY_ATTRIBUTES*) {
  const auto host = MapPath(path);
  if (!host) return FALSE;
  // 0777 is still reduced by the umask. EEXIST becomes ERROR_ALREADY_EXISTS, and ENOENT goes
  // through MissingError.
  if (::mkdir(host->c_str(), 0777) != 0) return FailWith(ErrorOf(errno, *host));
  return TRUE;
}

BOOL CopyFileW(const WCHAR* existing, const WCHAR* target, BOOL failIfExists) {
  const auto from = MapPath(existing);
  if (!from) return FALSE;
  const auto to = MapPath(target);
  if (!to) return FALSE;
  OpenRequest readRequest;
  readRequest.access = kAccessRead;
  // The source shares read and delete but not write, so it fails while a writer is open and keeps
  // new writers out during the copy.
  readRequest.share = FILE_SHARE_READ | FILE_SHARE_DELETE;
  readRequest.disposition = OPEN_EXISTING;
  const auto source = OpenShared(*from, readRequest);
  if (!source.fd) return FailWith(source.error);
  struct stat sourceInfo {};
  if (::fstat(source.fd.Get(), &sourceInfo) != 0) return FailWith(ERROR_ACCESS_DENIED);
  OpenRequest writeRequest;
  writeRequest.access = kAccessWrite;
  // Sharing nothing makes the target open fail while any handle is open on it, and keeps new
  // handles out until this one closes on return.
  writeRequest.share = 0;
  writeRequest.disposition = failIfExists ? CREATE_NEW : CREATE_ALWAYS;
  const auto copy = OpenShared(*to, writeRequest);
  if (!copy.fd) return FailWith(copy.error);
  struct stat targetInfo {};
  // Comparing device and inode catches a target that is the source under another path, before
  // CopyBytes runs.
  if (::fstat(copy.fd.Get(), &targetInfo) == 0 && targetInfo.st_ino == sourceInfo.st_ino &&
      targetInfo.st_dev == sourceInfo.st_dev) {
    return FailWith(ERROR_SHARING_VIOLATION);  // a file copied onto itself
  }
  if (!CopyBytes(source.fd.Get(), copy.fd.Get())) return FailWith(ERROR_WRITE_FAULT);
  // A program stays one: the source's execute bits come along.
  const mode_t base = targetInfo.st_mode | (sourceInfo.st_mode & 0111);
  // targetInfo.st_mode also carries the file type, which the 07777 mask drops. Example with a new
  // target of 0644: a source of 0755 gives 0755, and a read-only source of 0444 gives 0644 &
  // 07555, which is 0444.
  const mode_t mode = IsReadOnly(sourceInfo) ? (base & 07555) : (base | S_IWUSR);
  ::fchmod(copy.fd.Get(), mode & 07777);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL MoveFileExW(const WCHAR* existing, const WCHAR* target, DWORD flags) {
  if (existing == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
  // A delayed move is handed off before the target is checked, because a null or empty target is
  // valid there.
  if ((flags & MOVEFILE_DELAY_UNTIL_REBOOT) != 0) return ScheduleMove(existing, target, flags);
  if (target == nullptr || *target == u'\0') return FailWith(ERROR_INVALID_PARAMETER);
  const auto from = MapPath(existing);
  if (!from) return FALSE;
  const auto to = MapPath(target);
  if (!to) return FALSE;
  struct stat info {};
  if (::lstat(from->c_str(), &info) != 0) return FailWith(ErrorOf(errno, *from));
  OpenResult sourceHeld;
  if (MayBeHeld(info)) {
    // A read-only file may still be renamed; only its sharing counts.
    sourceHeld = OpenForDelete(*from, true);
    if (!sourceHeld.fd) return FailWith(sourceHeld.error);
  }
  struct stat targetInfo {};
  OpenResult targetHeld;
  // The target is held open for delete across the rename. A handle on it that refuses deletion
  // therefore fails the move, and no such handle can appear before rename replaces it.
  if (::lstat(to->c_str(), &targetInfo) == 0) {
    if ((flags & MOVEFILE_REPLACE_EXISTING) == 0) return FailWith(ERROR_ALREADY_EXISTS);
    if (S_ISDIR(targetInfo.st_mode)) return FailWith(ERROR_ACCESS_DENIED);
    if (MayBeHeld(targetInfo)) {
      targetHeld = OpenForDelete(*to);
      if (!targetHeld.fd) return FailWith(targetHeld.error);
    }
  }
  if (::rename(from->c_str(), to->c_str()) == 0) return TRUE;
  // Other failures are mapped against the target path, so an ENOENT becomes ERROR_FILE_NOT_FOUND
  // or ERROR_PATH_NOT_FOUND depending on the target's folder.
  if (errno != EXDEV) return FailWith(ErrorOf(errno, *to));
  if ((flags & MOVEFILE_COPY_ALLOWED) == 0 || S_ISDIR(info.st_mode)) return FailWith(ERROR_NOT_SAME_DEVICE);
  // targetHeld's delete marker would make CopyFileW's target open, which shares nothing, fail with
  // ERROR_SHARING_VIOLATION.
  targetHeld = {};
  sourceHeld = {};
  // The copy and delete use the Windows paths, so both are mapped and checked again. If the delete
  // fails, the copy stays at the target.
  if (!CopyFileW(existing, target, FALSE)) return FALSE;
  return DeleteFileW(existing);
}

DWORD GetFileAttributesW(const WCHAR* path) {
  const auto host = MapPath(path);
  if (!host) return INVALID_FILE_ATTRIBUTES;
  struct stat info {};
  if (::stat(host->c_str(), &info) != 0) {
    SetLastError(ErrorOf(errno, *host));
    return INVALID_FILE_ATTRIBUTES;
  }
  // stat follows links, so a link reports what it points to. NORMAL is given only to a non-folder
  // with no other bit set.
  DWORD attributes = IsReadOnly(info) ? FILE_ATTRIBUTE_READONLY : 0;
  if (S_ISDIR(info.st_mode)) {
    attributes |= FILE_ATTRIBUTE_DIRECTORY;
  } else if (attributes == 0) {
    attributes = FILE_ATTRIBUTE_NORMAL;
  }
  return attributes;
}

BOOL SetFileAttributesW(const WCHAR* path, DWORD attributes) {
  const auto host = MapPath(path);
  if (!host) return FALSE;
  struct stat info {};
  if (::stat(host->c_str(), &info) != 0) return FailWith(ErrorOf(errno, *host));
  const mode_t permissions = info.st_mode & 07777;
  // Example: 0644 with READONLY becomes 0444, and clearing READONLY on 0444 gives 0644. Clearing
  // it on 0644 changes nothing, so chmod is skipped.
  const mode_t wanted = (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? (permissions & ~mode_t{0222})
                                                                   : (IsReadOnly(info) ? permissions | S_IWUSR : permissions);
  if (wanted != permissions && ::chmod(host->c_str(), wanted) != 0) return FailWith(ErrorOf(errno, *host));
  return TRUE;
}

// Only confirms that the path exists, then returns the Windows path unchanged through CopyOut.
DWORD GetShortPathNameW(const WCHAR* path, WCHAR* buffer, DWORD size) {
  const auto host = MapPath(path);
  if (!host) return 0;
  struct stat info {};
  if (::stat(host->c_str(), &info) != 0) {
    SetLastError(ErrorOf(errno, *host));
    return 0;
  }
  return CopyOut(path, buffer, size);
}
