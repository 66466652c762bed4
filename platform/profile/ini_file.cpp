#include "platform/profile/ini_file.h"

#include "platform/posix/file_lock.h"
#include "platform/posix/regular_file.h"
#include "platform/posix/unique_fd.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/ansi.h"
#include "platform/text/utf.h"
#include "platform/win32/errors.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <optional>

namespace zk::profile {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16Mark = "\xFF\xFE";
// A program that reads many different files keeps only the latest ones.
constexpr std::size_t kCachedFiles = 32;

// A file replaced by a writer of this store is a new inode. The cache keeps
// the file it read open, so its inode cannot be reused while it is cached:
// the same inode, size and time at the name is the same file.
struct Stamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  bool operator==(const Stamp& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
  }
};

struct CacheEntry {
  Stamp stamp;
  std::shared_ptr<posix::UniqueFd> pinned;
  std::shared_ptr<const IniFile> file;
};

std::mutex& CacheMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<std::string, CacheEntry>& Cache() {
  static std::map<std::string, CacheEntry> cache;
  return cache;
}

DWORD ErrorOf(int error, DWORD otherwise) {
  switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case ELOOP:
    case EISDIR: return ERROR_ACCESS_DENIED;
    default: return otherwise;
  }
}

std::u16string Latin1(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  for (const char byte : bytes) text += static_cast<char16_t>(static_cast<unsigned char>(byte));
  return text;
}

bool IsAscii(std::string_view bytes) {
  for (const char byte : bytes) {
    if (static_cast<unsigned char>(byte) >= 0x80) return false;
  }
  return true;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

Stamp StampOf(const struct stat& info) { return Stamp{info.st_dev, info.st_ino, info.st_size, info.st_mtim}; }

// The caller holds the cache mutex.
void Remember(const std::string& key, const Stamp& stamp, posix::UniqueFd pinned, std::shared_ptr<const IniFile> file) {
  auto& cache = Cache();
  if (cache.size() >= kCachedFiles && !cache.contains(key)) cache.clear();
  cache[key] = CacheEntry{stamp, std::make_shared<posix::UniqueFd>(std::move(pinned)), std::move(file)};
}

// The cached file when the name still leads to the file that was read. The
// caller holds the cache mutex.
std::shared_ptr<const IniFile> CachedIfUnchanged(const fs::path& path) {
  const auto& cache = Cache();
  const auto found = cache.find(path.native());
  if (found == cache.end()) return nullptr;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || !(StampOf(info) == found->second.stamp)) {
    return nullptr;
  }
  return found->second.file;
}

// The file open as `fd`: the cached one when it is that very file, else
// parsed from its start.
struct Parsed {
  std::shared_ptr<const IniFile> file;
  Stamp stamp;
  bool cached = false;
};

std::optional<Parsed> Parse(const fs::path& path, int fd, DWORD& error) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    error = ERROR_ACCESS_DENIED;
    return std::nullopt;
  }
  const Stamp stamp = StampOf(info);
  const auto& cache = Cache();
  if (const auto found = cache.find(path.native()); found != cache.end() && found->second.stamp == stamp) {
    return Parsed{found->second.file, stamp, true};
  }
  std::string bytes;
  if (::lseek(fd, 0, SEEK_SET) != 0 || !posix::ReadToEnd(fd, bytes)) {
    error = ERROR_ACCESS_DENIED;
    return std::nullopt;
  }
  return Parsed{std::make_shared<const IniFile>(DecodeIniFile(bytes)), stamp, false};
}

// A new file of a name of its own beside `path` (never one another user
// chose: a name taken is passed over), holding `bytes`.
struct Written {
  posix::UniqueFd fd;
  fs::path name;
};
constexpr int kTemporaryNameTries = 64;

std::optional<Written> WriteBeside(const fs::path& path, std::string_view bytes, mode_t mode, DWORD& error) {
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    fs::path name = path;
    name += ".~" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    posix::UniqueFd fd(::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!fd && errno == EEXIST) continue;
    if (!fd) {
      error = errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorOf(errno, ERROR_ACCESS_DENIED);
      return std::nullopt;
    }
    if (!WriteAll(fd.Get(), bytes)) {
      error = ERROR_WRITE_FAULT;
      ::unlink(name.c_str());
      return std::nullopt;
    }
    return Written{std::move(fd), std::move(name)};
  }
  error = ERROR_ACCESS_DENIED;
  return std::nullopt;
}

// Puts `written` in place of the file at `path`. Exchanging the two names
// replaces the file in one step, so a reader always finds a whole file, and
// spares the flush ext4 makes when a rename lands on an existing file (a
// flush per key: a 200-key profile took 0.7 s); a file system that cannot
// exchange is renamed over. The old file goes once it is out of the way.
bool PutInPlace(const Written& written, const fs::path& path, DWORD& error) {
  if (::renameat2(AT_FDCWD, written.name.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0) {
    ::unlink(written.name.c_str());
    return true;
  }
  if ((errno == EINVAL || errno == ENOSYS) && ::rename(written.name.c_str(), path.c_str()) == 0) return true;
  error = ErrorOf(errno, ERROR_ACCESS_DENIED);
  ::unlink(written.name.c_str());
  return false;
}

// Puts `written` at `path` where there is no file: false without an error
// when one came meanwhile.
bool PutNew(const Written& written, const fs::path& path, DWORD& error) {
  bool linked = false;
  int result = ::renameat2(AT_FDCWD, written.name.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
  if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
    result = ::link(written.name.c_str(), path.c_str());
    linked = true;
  }
  const int failure = errno;
  if (result != 0 || linked) ::unlink(written.name.c_str());
  if (result == 0) return true;
  error = failure == EEXIST ? ERROR_SUCCESS : ErrorOf(failure, ERROR_ACCESS_DENIED);
  return false;
}

}  // namespace

IniFile DecodeIniFile(std::string_view bytes) {
  if (bytes.starts_with(kUtf16Mark)) {
    bytes.remove_prefix(kUtf16Mark.size());
    std::u16string text(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
      text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                      static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    }
    return {IniDocument::Parse(text), IniEncoding::kUtf16Le};
  }
  if (bytes.starts_with(kUtf8Mark)) {
    bytes.remove_prefix(kUtf8Mark.size());
    const auto text = text::Utf8ToUtf16(bytes);
    return {IniDocument::Parse(text ? *text : Latin1(bytes)), IniEncoding::kUtf8Bom};
  }
  if (IsAscii(bytes)) return {IniDocument::Parse(Latin1(bytes)), IniEncoding::kAnsi};
  if (const auto text = text::Utf8ToUtf16(bytes)) return {IniDocument::Parse(*text), IniEncoding::kUtf8};
  // Bytes that are no character of the code page become its default
  // character, as the system reads them; the rest of the file reads as it is.
  return {IniDocument::Parse(text::AnsiToUtf16Replacing(bytes, sysroot::AnsiCodePage())), IniEncoding::kAnsi};
}

std::string EncodeIniFile(const IniDocument& document, IniEncoding& encoding) {
  const std::u16string text = document.Serialize();
  if (encoding == IniEncoding::kAnsi) {
    const auto* const units = text.data();
    const bool ascii = std::all_of(units, units + text.size(), [](char16_t unit) { return unit < 0x80; });
    if (ascii) return std::string(text.begin(), text.end());
    if (auto bytes = text::Utf16ToAnsi(text, sysroot::AnsiCodePage())) return std::move(*bytes);
    encoding = IniEncoding::kUtf16Le;
  } else if (encoding == IniEncoding::kUtf8 || encoding == IniEncoding::kUtf8Bom) {
    if (auto bytes = text::Utf16ToUtf8(text)) {
      return encoding == IniEncoding::kUtf8Bom ? std::string(kUtf8Mark) + *bytes : std::move(*bytes);
    }
    encoding = IniEncoding::kUtf16Le;
  }
  std::string bytes(kUtf16Mark);
  bytes.reserve(2 + text.size() * 2);
  for (const char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

std::shared_ptr<const IniFile> CachedIniFile(const fs::path& path) {
  std::lock_guard lock(CacheMutex());
  return CachedIfUnchanged(path);
}

std::shared_ptr<const IniFile> ReadIniFile(const fs::path& path, DWORD& error) {
  std::lock_guard lock(CacheMutex());
  if (auto file = CachedIfUnchanged(path)) return file;
  // Anything but a regular file or a folder (a FIFO would block the open or
  // the read) is missing.
  posix::UniqueFd fd = posix::OpenRegularFile(path);
  if (!fd) {
    error = ErrorOf(errno, ERROR_ACCESS_DENIED);
    return nullptr;
  }
  auto parsed = Parse(path, fd.Get(), error);
  if (!parsed) return nullptr;
  if (!parsed->cached) Remember(path.native(), parsed->stamp, std::move(fd), parsed->file);
  return parsed->file;
}

bool EditIniFile(const fs::path& path, bool createWhenMissing, const std::function<bool(IniDocument&)>& edit,
                 DWORD& error) {
  std::lock_guard lock(CacheMutex());
  // Each turn finds the file at the name; a turn that waited for a writer
  // who then replaced the file starts again on the new one.
  for (;;) {
    posix::UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd && errno == ENOENT) {
      if (!createWhenMissing) {
        error = ERROR_SUCCESS;
        return true;
      }
      IniFile file;
      if (!edit(file.document)) return true;
      const std::string bytes = EncodeIniFile(file.document, file.encoding);
      auto written = WriteBeside(path, bytes, 0644, error);
      if (!written) return false;
      if (PutNew(*written, path, error)) {
        struct stat info {};
        if (::fstat(written->fd.Get(), &info) == 0) {
          Remember(path.native(), StampOf(info), std::move(written->fd), std::make_shared<const IniFile>(std::move(file)));
        }
        error = ERROR_SUCCESS;
        return true;
      }
      if (error != ERROR_SUCCESS) return false;
      continue;  // another writer made it meanwhile: edit theirs
    }
    // A link or anything that is no regular file is never written through
    // nor replaced.
    struct stat info {};
    if (!fd || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
      error = fd ? ERROR_ACCESS_DENIED : ErrorOf(errno, ERROR_ACCESS_DENIED);
      return false;
    }
    if (!posix::LockFirstByte(fd.Get())) {
      error = errno == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : ERROR_ACCESS_DENIED;
      return false;
    }
    struct stat now {};
    if (::lstat(path.c_str(), &now) != 0 || now.st_dev != info.st_dev || now.st_ino != info.st_ino) continue;
    // The descriptor holds the lock until the new file is in place.
    const auto current = Parse(path, fd.Get(), error);
    if (!current) return false;
    IniFile file = *current->file;
    if (!edit(file.document)) return true;
    const std::string bytes = EncodeIniFile(file.document, file.encoding);
    auto written = WriteBeside(path, bytes, info.st_mode & 07777, error);
    if (!written) return false;
    // Mode and owner as they were (the umask cut the mode; only root may
    // give a file to another user).
    ::fchmod(written->fd.Get(), info.st_mode & 07777);
    if (::fchown(written->fd.Get(), info.st_uid, info.st_gid) != 0) {
      static_cast<void>(::fchown(written->fd.Get(), static_cast<uid_t>(-1), info.st_gid));
    }
    if (!PutInPlace(*written, path, error)) return false;
    struct stat replaced {};
    if (::fstat(written->fd.Get(), &replaced) == 0) {
      Remember(path.native(), StampOf(replaced), std::move(written->fd), std::make_shared<const IniFile>(std::move(file)));
    }
    error = ERROR_SUCCESS;
    return true;
  }
}

void FlushIniCache() {
  std::lock_guard lock(CacheMutex());
  Cache().clear();
}

}  // namespace zk::profile
