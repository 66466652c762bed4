/*
 * Turns a Win32 access mask into the read, write and delete bits of the sharing rules, and opens a
 * host file under those rules. OpenShared first checks the disposition and the file's state with
 * stat. It then opens without following links or waiting, and checks again that the descriptor is
 * a regular file. Only then does it take the SharingGate, test Compatible and place the markers
 * with Grant, truncating between those two steps when asked. The markers stay on the descriptor in
 * the returned result, so the caller keeps the file's sharing state for as long as it keeps that
 * descriptor.
 */
#include "platform/fileapi/file_open.h"

#include "platform/fileapi/file_paths.h"
#include "platform/fileapi/file_sharing.h"
#include "platform/fileapi/fileapi.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace zk::files::detail {

// GENERIC_ALL sets all three bits. For example, GENERIC_READ | DELETE gives kAccessRead |
// kAccessDelete. A mask with none of the listed rights gives 0, so the opener asks for no kind of
// access.
unsigned AccessBits(DWORD access) {
  unsigned bits = 0;
  if ((access & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA)) != 0) bits |= kAccessRead;
  if ((access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA)) != 0) bits |= kAccessWrite;
  if ((access & (DELETE | GENERIC_ALL)) != 0) bits |= kAccessDelete;
  return bits;
}

namespace {

OpenResult Failure(DWORD error) {
  OpenResult result;
  result.error = error;
  return result;
}

}  // namespace

OpenResult OpenShared(const std::filesystem::path& host, const OpenRequest& request) {
  const bool truncate = request.disposition == CREATE_ALWAYS || request.disposition == TRUNCATE_EXISTING;
  const bool mayCreate = request.disposition == CREATE_NEW || request.disposition == CREATE_ALWAYS ||
                         request.disposition == OPEN_ALWAYS;
  // Every value from CREATE_NEW to TRUNCATE_EXISTING counts as valid; truncate and mayCreate are
  // only relied on once this check has passed.
  if (request.disposition < CREATE_NEW || request.disposition > TRUNCATE_EXISTING) {
    return Failure(ERROR_INVALID_PARAMETER);
  }
  // CREATE_ALWAYS may still truncate with read-only access, because truncate alone forces O_RDWR
  // below.
  if (request.disposition == TRUNCATE_EXISTING && (request.access & kAccessWrite) == 0) {
    return Failure(ERROR_INVALID_PARAMETER);
  }
  // Always open for reading too: the sharing markers are read locks.
  const int mode = (request.access & kAccessWrite) != 0 || truncate ? O_RDWR : O_RDONLY;
  struct stat info {};
  // This stat is only a first look that decides creation and the read-only refusal; the file type
  // is checked again on the opened descriptor, since the path can change in between.
  const bool existed = ::stat(host.c_str(), &info) == 0;
  if (existed && !S_ISREG(info.st_mode)) {
    return Failure(ERROR_ACCESS_DENIED);
  }
  if (existed && request.disposition == CREATE_NEW) {
    return Failure(ERROR_FILE_EXISTS);
  }
  if (!existed && !mayCreate) {
    return Failure(MissingError(host));
  }
  if (existed && IsReadOnly(info) && !request.ignoreReadOnly && ((request.access & (kAccessWrite | kAccessDelete)) != 0 || truncate)) {
    return Failure(ERROR_ACCESS_DENIED);
  }
  OpenResult result;
  // Never waiting in the open: a FIFO put there since the look above would
  // wait for its other end.
  int flags = mode | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  if (!existed) {
    // With O_EXCL, a file created by another opener after the stat makes the open fail with
    // EEXIST, rather than being taken as new.
    flags |= O_CREAT | O_EXCL;
  }
  const mode_t createMode = request.readOnlyIfNew ? 0444 : 0666;
  result.fd.Reset(::open(host.c_str(), flags, createMode));
  // The retry sees the file in its stat and takes the existing-file path. CREATE_NEW is left out
  // because there a file made meanwhile is ERROR_FILE_EXISTS.
  if (!result.fd && !existed && errno == EEXIST && request.disposition != CREATE_NEW) {
    // Another opener made it in between: open what is there.
    return OpenShared(host, request);
  }
  if (!result.fd) {
    return Failure(errno == EEXIST ? ERROR_FILE_EXISTS : ErrorOf(errno, host));
  }
  const int status = ::fcntl(result.fd.Get(), F_GETFL);
  if (::fstat(result.fd.Get(), &info) != 0 || !S_ISREG(info.st_mode) || status < 0 ||
      ::fcntl(result.fd.Get(), F_SETFL, status & ~O_NONBLOCK) != 0) {
    return Failure(ERROR_ACCESS_DENIED);
  }
  // Truncation waits until Compatible has passed, so a sharing violation leaves the data
  // untouched; Grant follows under the same gate.
  if (existed) {
    SharingGate gate(result.fd.Get());
    if (!gate.Held()) {
      return Failure(ERROR_SHARING_VIOLATION);
    }
    if (!Compatible(result.fd.Get(), request.access, request.share)) {
      return Failure(ERROR_SHARING_VIOLATION);
    }
    if (truncate && ::ftruncate(result.fd.Get(), 0) != 0) {
      return Failure(ErrorOf(errno, host));
    }
    if (!Grant(result.fd.Get(), request.access, request.share)) {
      return Failure(ERROR_ACCESS_DENIED);
    }
  } else {
    // A new file goes through the same gate and checks, because another opener may have opened it
    // since the O_EXCL creation.
    SharingGate gate(result.fd.Get());
    if (!gate.Held() || !Compatible(result.fd.Get(), request.access, request.share) ||
        !Grant(result.fd.Get(), request.access, request.share)) {
      return Failure(ERROR_SHARING_VIOLATION);
    }
  }
  result.existed = existed;
  result.error = existed && (request.disposition == CREATE_ALWAYS || request.disposition == OPEN_ALWAYS)
                     ? ERROR_ALREADY_EXISTS
                     : ERROR_SUCCESS;
  return result;
}

}  // namespace zk::files::detail
