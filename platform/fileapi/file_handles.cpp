// CreateFileW and the calls on an open disk file.
#include "platform/fileapi/file_open.h"
#include "platform/fileapi/file_paths.h"
#include "platform/fileapi/file_sharing.h"
#include "platform/fileapi/fileapi.h"
#include "platform/pipe/named_pipe.h"
#include "platform/win32/last_error.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <memory>
#include <string_view>

namespace {

using zk::files::detail::AccessBits;
using zk::files::detail::OpenRequest;
using zk::files::detail::OpenShared;

// The kernel object behind a disk-file handle. It owns the descriptor and the translated access
// bits of the open, which ReadFile and SetFileTime consult.
class DiskFile final : public zk::sync::KernelObject {
 public:
  DiskFile(zk::posix::UniqueFd fd, unsigned access) : fd_(std::move(fd)), access_(access) {}
  int Fd() const { return fd_.Get(); }
  // The descriptor is open for reading whatever the handle's access (its
  // sharing markers need that); the handle reads only with read access.
  bool MayRead() const { return (access_ & zk::files::detail::kAccessRead) != 0; }
  bool MayWrite() const { return (access_ & zk::files::detail::kAccessWrite) != 0; }

 private:
  zk::posix::UniqueFd fd_;
  unsigned access_;
};

std::shared_ptr<DiskFile> DiskFileOf(HANDLE handle) {
  // Null for any handle that is not a disk file, a pipe's included, and that is how ReadFile and
  // WriteFile choose between disk and pipe.
  return std::dynamic_pointer_cast<DiskFile>(zk::sync::ObjectOf(handle));
}

// "\\.\pipe\NAME" and "\\HOST\pipe\NAME" are the pipe stand-in's.
bool IsPipePath(const WCHAR* path) {
  // Any path that starts with two backslashes goes to the pipe code, whatever follows. path[1] is
  // read only after path[0] matched, so a one-character string is read no further than its
  // terminator.
  return path != nullptr && path[0] == u'\\' && path[1] == u'\\';
}

}  // namespace

HANDLE CreateFileW(const WCHAR* path, DWORD access, DWORD shareMode, SECURITY_ATTRIBUTES* security,
                   DWORD disposition, DWORD flagsAndAttributes, HANDLE templateFile) {
  if (IsPipePath(path)) {
    return zk::pipe::CreateFileW(path, access, shareMode, security, disposition, flagsAndAttributes,
                                 templateFile);
  }
  const auto host = zk::files::detail::MapPath(path);
  // A path that does not map returns INVALID_HANDLE_VALUE without setting an error here.
  if (!host) {
    return INVALID_HANDLE_VALUE;
  }
  OpenRequest request;
  request.access = AccessBits(access);
  // Only the three sharing bits pass; any other bits in shareMode are ignored.
  request.share = shareMode & (FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  request.disposition = disposition;
  // The read-only attribute matters only when the open creates the file; no other flag or
  // attribute bit is passed on.
  request.readOnlyIfNew = (flagsAndAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  auto opened = OpenShared(*host, request);
  if (!opened.fd) {
    SetLastError(opened.error);
    return INVALID_HANDLE_VALUE;
  }
  HANDLE handle = zk::sync::OpenHandle(std::make_shared<DiskFile>(std::move(opened.fd), request.access));
  if (handle == nullptr) {
    return INVALID_HANDLE_VALUE;
  }
  // The opener's error code is set on success too, so a status it reports alongside a descriptor
  // reaches the caller.
  SetLastError(opened.error);
  return handle;
}

BOOL ReadFile(HANDLE file, void* buffer, DWORD length, DWORD* read, OVERLAPPED* overlapped) {
  const auto disk = DiskFileOf(file);
  if (!disk) {
    return zk::pipe::ReadFile(file, buffer, length, read, overlapped);
  }
  // The count is zeroed before any check, so a failing disk read always reports 0 bytes.
  if (read != nullptr) *read = 0;
  if (!disk->MayRead()) return FailWith(ERROR_ACCESS_DENIED);
  if (buffer == nullptr && length != 0) {
    return FailWith(ERROR_NOACCESS);
  }
  DWORD total = 0;
  auto* bytes = static_cast<unsigned char*>(buffer);
  // Reads until length bytes arrive or read returns 0 at end of file, and retries on EINTR; asking
  // for 100 bytes with 40 left gives TRUE and 40.
  while (total < length) {
    const ssize_t got = ::read(disk->Fd(), bytes + total, length - total);
    if (got < 0) {
      if (errno == EINTR) continue;
      // EBADF becomes access denied and any other error a read fault; the bytes read before it are
      // not reported.
      return FailWith(errno == EBADF ? ERROR_ACCESS_DENIED : ERROR_READ_FAULT);
    }
    if (got == 0) break;
    total += static_cast<DWORD>(got);
  }
  if (read != nullptr) *read = total;
  return TRUE;
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD length, DWORD* written, OVERLAPPED* overlapped) {
  const auto disk = DiskFileOf(file);
  if (!disk) {
    return zk::pipe::WriteFile(file, buffer, length, written, overlapped);
  }
  if (written != nullptr) *written = 0;
  if (buffer == nullptr && length != 0) {
    return FailWith(ERROR_NOACCESS);
  }
  DWORD total = 0;
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  // Short writes continue from where they stopped, so TRUE means every byte was handed to write.
  while (total < length) {
    const ssize_t put = ::write(disk->Fd(), bytes + total, length - total);
    if (put < 0) {
      if (errno == EINTR) continue;
      return FailWith(errno == EBADF ? ERROR_ACCESS_DENIED : ERROR_WRITE_FAULT);
    }
    total += static_cast<DWORD>(put);
  }
  if (written != nullptr) *written = total;
  return TRUE;
}

BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size) {
  const auto disk = zk::sync::ObjectAs<DiskFile>(file);
  // Any other kind of handle returns FALSE without setting an error here.
  if (!disk) return FALSE;
  if (size == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
  struct stat info {};
  if (::fstat(disk->Fd(), &info) != 0) return FailWith(ERROR_ACCESS_DENIED);
  size->QuadPart = info.st_size;
  return TRUE;
}

BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite) {
  const auto disk = zk::sync::ObjectAs<DiskFile>(file);
  if (!disk) return FALSE;
  struct stat info {};
  if (::fstat(disk->Fd(), &info) != 0) return FailWith(ERROR_ACCESS_DENIED);
  // Creation time is taken from st_ctim, the last status change, because struct stat holds no
  // birth time.
  if (creation != nullptr) *creation = zk::files::detail::FileTimeOf(info.st_ctim);
  if (lastAccess != nullptr) *lastAccess = zk::files::detail::FileTimeOf(info.st_atim);
  if (lastWrite != nullptr) *lastWrite = zk::files::detail::FileTimeOf(info.st_mtim);
  return TRUE;
}

BOOL SetFileTime(HANDLE file, const FILETIME*, const FILETIME* lastAccess, const FILETIME* lastWrite) {
  const auto disk = zk::sync::ObjectAs<DiskFile>(file);
  if (!disk) return FALSE;
  if (!disk->MayWrite()) return FailWith(ERROR_ACCESS_DENIED);
  // The creation time is accepted and ignored; UTIME_OMIT leaves a time untouched when its pointer
  // is null.
  struct timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
  if (lastAccess != nullptr) times[0] = zk::files::detail::TimespecOf(*lastAccess);
  if (lastWrite != nullptr) times[1] = zk::files::detail::TimespecOf(*lastWrite);
  if (::futimens(disk->Fd(), times) != 0) return FailWith(ERROR_ACCESS_DENIED);
  return TRUE;
}

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* newPosition, DWORD method) {
  const auto disk = zk::sync::ObjectAs<DiskFile>(file);
  if (!disk) return FALSE;
  int whence;
  switch (method) {
    case FILE_BEGIN: whence = SEEK_SET; break;
    case FILE_CURRENT: whence = SEEK_CUR; break;
    case FILE_END: whence = SEEK_END; break;
    default: return FailWith(ERROR_INVALID_PARAMETER);
  }
  // The distance is signed, and seeking past the end succeeds because lseek allows it.
  const off_t at = ::lseek(disk->Fd(), static_cast<off_t>(distance.QuadPart), whence);
  if (at < 0) {
    // A position before the start of the file.
    return FailWith(ERROR_NEGATIVE_SEEK);
  }
  if (newPosition != nullptr) newPosition->QuadPart = at;
  return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method) {
  LARGE_INTEGER move{};
  if (distanceHigh != nullptr) {
    // The two halves form one signed 64-bit distance: high -1 and low 0xFFFFFFF6 give -10. Without
    // distanceHigh, distance alone is sign-extended.
    move.QuadPart = static_cast<LONGLONG>((static_cast<ULONGLONG>(static_cast<DWORD>(*distanceHigh)) << 32) |
                                          static_cast<DWORD>(distance));
  } else {
    move.QuadPart = distance;
  }
  LARGE_INTEGER at{};
  if (!SetFilePointerEx(file, move, &at, method)) {
    return INVALID_SET_FILE_POINTER;
  }
  if (distanceHigh != nullptr) {
    *distanceHigh = at.u.HighPart;
  } else if (at.QuadPart > std::numeric_limits<LONG>::max()) {
    // A position beyond 2 GiB cannot be answered in 32 bits.
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  // The last error is cleared on success, since a low part of 0xFFFFFFFF equals
  // INVALID_SET_FILE_POINTER and callers can tell the two cases apart only by that error.
  SetLastError(ERROR_SUCCESS);
  return at.u.LowPart;
}
