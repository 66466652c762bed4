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

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>
#include <string_view>
#include <utility>
#include <vector>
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

namespace {

// How often a fresh folder name is drawn before the job start gives up.
constexpr int kFreshFolderTries = 100;

// The shared folder, in Windows form without a trailing backslash, and its
// host path; none when it may not be trusted with a user's folder.
std::optional<std::pair<std::u16string, fs::path>> SharedFolder() {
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
  return std::pair{shared, *sharedHost};
}

// A real folder of this user's own (no link), made private when it is not.
bool OwnFolder(const fs::path& host) {
  struct stat status {};
  if (::lstat(host.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) return false;
  return (status.st_mode & 07777) == 0700 || ::chmod(host.c_str(), 0700) == 0;
}

// The user's folders are named by the uid: "<uid>", or "<uid>.<digits>" when
// another user (or a link) took that name first. Digits only, so that no
// entry of another case stands for the same Windows name.
bool FreshFolderName(std::string_view name, std::string_view user) {
  if (!name.starts_with(user) || name.size() <= user.size() + 1 || name[user.size()] != '.') return false;
  return name.substr(user.size() + 1).find_first_not_of("0123456789") == std::string_view::npos;
}

// The names of this user's own folders in the shared one, "<uid>" first.
std::vector<std::string> OwnFolderNames(const fs::path& sharedHost) {
  const std::string user = std::to_string(::geteuid());
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(sharedHost, error)) {
    const std::string name = entry.path().filename().string();
    if ((name == user || FreshFolderName(name, user)) && OwnFolder(entry.path())) names.push_back(name);
  }
  std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
    return (a == user) != (b == user) ? a == user : a < b;
  });
  return names;
}

// A folder of a name never used before, made private to this user.
std::optional<std::string> MakeFreshFolder(const fs::path& sharedHost) {
  std::random_device random;
  std::uniform_int_distribution<std::uint32_t> digits(0, 999'999'999);
  for (int tries = 0; tries < kFreshFolderTries; ++tries) {
    std::string name = std::to_string(::geteuid()) + "." + std::to_string(digits(random));
    if (::mkdir((sharedHost / name).c_str(), 0700) == 0 && OwnFolder(sharedHost / name)) return name;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::u16string> TempFolder() {
  const auto shared = SharedFolder();
  if (!shared) return std::nullopt;
  const auto& [sharedWindows, sharedHost] = *shared;
  const std::string user = std::to_string(::geteuid());
  ::mkdir((sharedHost / user).c_str(), 0700);
  // A name another user took first is passed over for a folder of the
  // user's own, found again by the next job.
  std::optional<std::string> name;
  if (OwnFolder(sharedHost / user)) {
    name = user;
  } else if (const auto own = OwnFolderNames(sharedHost); !own.empty()) {
    name = own.front();
  } else {
    name = MakeFreshFolder(sharedHost);
  }
  if (!name) return std::nullopt;
  return sharedWindows + u'\\' + text::Widen(*name) + u'\\';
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
  const auto shared = SharedFolder();
  if (!shared) return;
  const std::string prefix = std::string(kBuild.names.tempFilePrefix.begin(), kBuild.names.tempFilePrefix.end());
  for (const std::string& own : OwnFolderNames(shared->second)) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(shared->second / own, error)) {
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
}

}  // namespace zk::portmon
