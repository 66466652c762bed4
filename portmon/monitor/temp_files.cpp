#include "portmon/monitor/temp_files.h"

#include "platform/posix/shared_files.h"
#include "platform/spooler/monitor_calls.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/utf.h"
#include "platform/win32/errors.h"
#include "platform/win32/limits.h"
#include "platform/win32/last_error.h"
#include "portmon/monitor/monitor_build.h"
#include "portmon/monitor/win32_file_errors.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace zk::portmon {
namespace {

namespace fs = std::filesystem;

constexpr std::u16string_view kFolderSuffix = u"JOBS";
// GetTempPathW's longest answer, in characters.
constexpr DWORD kMaxTempPath = kMaxPathChars;

std::optional<fs::path> Host(const std::u16string& windowsPath) { return sysroot::HostPath(windowsPath); }

bool OpenNew(TempFile& file, const std::u16string& path) {
  const auto host = Host(path);
  if (!host) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  posix::UniqueFd fd(::open(host->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd) {
    SetLastError(Win32ErrorOf(errno));
    return false;
  }
  // A second descriptor of the same open file keeps the lock while `fd`
  // is closed and opened again.
  posix::UniqueFd hold(::fcntl(fd.Get(), F_DUPFD_CLOEXEC, 0));
  if (!hold) {
    SetLastError(Win32ErrorOf(errno));
    ::unlink(host->c_str());
    return false;
  }
  ::flock(hold.Get(), LOCK_EX | LOCK_NB);
  file.path = path;
  file.fd = std::move(fd);
  file.hold = std::move(hold);
  return true;
}

bool Delete(const std::u16string& path) {
  const auto host = Host(path);
  if (!host || ::unlink(host->c_str()) != 0) {
    SetLastError(host ? Win32ErrorOf(errno) : ERROR_PATH_NOT_FOUND);
    return false;
  }
  return true;
}

}  // namespace

std::optional<std::u16string> TempFolder() {
  WCHAR temp[kMaxTempPath + 1] = {};
  const DWORD length = GetTempPathW(kMaxTempPath + 1, temp);
  if (length == 0 || length > kMaxTempPath) return std::nullopt;
  std::u16string shared(temp, length);
  if (!shared.ends_with(u'\\')) shared += u'\\';
  shared += kBuild.names.tempFilePrefix;
  shared += kFolderSuffix;
  const auto sharedHost = Host(shared);
  if (!sharedHost || !posix::MakeSharedFolder(*sharedHost)) return std::nullopt;
  // Only a folder that no other user can rename entries in is trusted with
  // the user's own: the administrator's (made when the ports were set up)
  // or this user's, sticky.
  struct stat status {};
  if (::lstat(sharedHost->c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
      (status.st_uid != 0 && status.st_uid != ::geteuid()) || (status.st_mode & S_ISVTX) == 0) {
    return std::nullopt;
  }
  const std::u16string folder = shared + u'\\' + text::Widen(std::to_string(::geteuid()));
  const auto host = Host(folder);
  if (!host) return std::nullopt;
  if (::mkdir(host->c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  if (::lstat(host->c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) {
    return std::nullopt;
  }
  if ((status.st_mode & 07777) != 0700 && ::chmod(host->c_str(), 0700) != 0) return std::nullopt;
  return folder + u"\\";
}

std::u16string TempFileName(int number, char16_t side) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03d", number);
  std::u16string name(kBuild.names.tempFilePrefix);
  for (const char* d = digits; *d != 0; ++d) name.push_back(static_cast<char16_t>(*d));
  name.push_back(side);
  name += u".TMP";
  return name;
}

bool CreateTempFiles(TempFiles& files) {
  const auto folder = TempFolder();
  if (!folder) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  for (int number = kFirstTempNumber; number <= kLastTempNumber; ++number) {
    TempFile a;
    if (!OpenNew(a, *folder + TempFileName(number, u'A'))) continue;
    TempFile b;
    if (OpenNew(b, *folder + TempFileName(number, u'B'))) {
      files.a = std::move(a);
      files.b = std::move(b);
      return true;
    }
    // File A alone is of no use and must not stay behind.
    a.fd.Reset();
    Delete(a.path);
  }
  SetLastError(ERROR_FILE_EXISTS);
  return false;
}

bool OpenTempFilesForRead(TempFiles& files) {
  if (files.a.path.empty() || files.b.path.empty()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  auto open = [](TempFile& file) {
    const auto host = Host(file.path);
    if (!host) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return false;
    }
    file.fd.Reset(::open(host->c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!file.fd) {
      SetLastError(Win32ErrorOf(errno));
      return false;
    }
    ::flock(file.fd.Get(), LOCK_EX | LOCK_NB);
    return true;
  };
  if (!open(files.a)) return false;
  if (!open(files.b)) {
    files.a.fd.Reset();
    return false;
  }
  return true;
}

bool CloseTempFiles(TempFiles& files) {
  const bool both = static_cast<bool>(files.a.fd) && static_cast<bool>(files.b.fd);
  files.a.fd.Reset();
  files.b.fd.Reset();
  if (!both) SetLastError(ERROR_INVALID_HANDLE);
  return both;
}

bool DeleteTempFiles(TempFiles& files) {
  files.a.fd.Reset();
  files.b.fd.Reset();
  bool ok = true;
  for (TempFile* file : {&files.a, &files.b}) {
    if (file->path.empty() || !Delete(file->path)) ok = false;
    file->path.clear();
    // Unlocked only once gone: a sweep cannot take it between the two.
    file->hold.Reset();
  }
  return ok;
}

bool WriteTempFile(const TempFile& file, std::span<const std::uint8_t> bytes) {
  if (!file.fd) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  while (!bytes.empty()) {
    const ssize_t n = ::write(file.fd.Get(), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      SetLastError(n < 0 ? Win32ErrorOf(errno) : ERROR_WRITE_FAULT);
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return true;
}

void SweepStaleTempFiles() {
  const auto folder = TempFolder();
  if (!folder) return;
  const auto host = Host(*folder);
  if (!host) return;
  const std::string prefix = std::string(kBuild.names.tempFilePrefix.begin(), kBuild.names.tempFilePrefix.end());
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(*host, error)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(prefix) || !name.ends_with(".TMP")) continue;
    // Never blocks on a FIFO or follows a link: only our own regular files go.
    posix::UniqueFd fd(::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (!fd || ::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) continue;  // held by a running job
    ::unlink(entry.path().c_str());
  }
}

}  // namespace zk::portmon
