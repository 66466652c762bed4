#include "platform/profile/ini_file.h"

#include "platform/profile/write_count.h"
#include "platform/posix/file_lock.h"
#include "platform/posix/regular_file.h"
#include "platform/posix/unique_fd.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/ansi.h"
#include "platform/text/utf.h"
#include "platform/win32/errors.h"

#include <fcntl.h>
#include <sys/file.h>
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

// A file replaced by a writer of this store is a new inode, so the inode
// tells apart two versions written within one tick of the file clock.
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
  std::uint64_t generation = 0;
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

void Remember(const std::string& key, const Stamp& stamp, std::uint64_t generation,
              std::shared_ptr<const IniFile> file) {
  auto& cache = Cache();
  if (cache.size() >= kCachedFiles && !cache.contains(key)) cache.clear();
  cache[key] = CacheEntry{stamp, generation, std::move(file)};
}

// Every write of any profile file counts up the sysroot's write count. A
// cached file is good only while both its stamp and that count are: two
// writes within one tick of the file clock could leave the same size, time
// and (reused) inode behind.
struct MappedCount {
  std::string lockPath;
  WriteCount count;
};

// The count of the current sysroot's lock file; under the cache mutex.
std::optional<MappedCount>& Count() {
  static std::optional<MappedCount> count;
  return count;
}

fs::path LockPath() { return sysroot::RunDirectory() / "profile-ini.lock"; }

// The cached file when neither it nor any profile file changed since it was
// read: one stat, no lock. A write under way makes the count odd, and one
// that ends while the file is looked at changes it, so either way the caller
// takes the lock instead. The caller holds the cache mutex.
std::shared_ptr<const IniFile> CachedIfUnchanged(const fs::path& path, const fs::path& lockPath) {
  const auto& count = Count();
  if (!count || count->lockPath != lockPath.native()) return nullptr;
  const auto& cache = Cache();
  const auto found = cache.find(path.native());
  if (found == cache.end()) return nullptr;
  const std::uint64_t before = count->count.Load();
  if (before % 2 != 0 || before != found->second.generation) return nullptr;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || !(StampOf(info) == found->second.stamp)) {
    return nullptr;
  }
  if (count->count.Load() != before) return nullptr;
  return found->second.file;
}

// Reads the file; the caller holds the cache mutex and the lock. Anything
// but a regular file or a folder (a FIFO would block the open or the read)
// is missing.
std::shared_ptr<const IniFile> ReadLocked(const fs::path& path, std::uint64_t generation, DWORD& error) {
  const posix::UniqueFd fd = posix::OpenRegularFile(path);
  if (!fd) {
    error = ErrorOf(errno, ERROR_ACCESS_DENIED);
    return nullptr;
  }
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) {
    error = ERROR_ACCESS_DENIED;
    return nullptr;
  }
  const Stamp stamp = StampOf(info);
  auto& cache = Cache();
  if (const auto found = cache.find(path.native());
      found != cache.end() && found->second.stamp == stamp && found->second.generation == generation) {
    return found->second.file;
  }
  std::string bytes;
  if (!posix::ReadToEnd(fd.Get(), bytes)) {
    error = ERROR_ACCESS_DENIED;
    return nullptr;
  }
  auto file = std::make_shared<const IniFile>(DecodeIniFile(bytes));
  Remember(path.native(), stamp, generation, file);
  return file;
}

// One lock for the profile files of every process of the sysroot: writers
// take it exclusively, readers that must read a file shared, so no reader
// sees a file between its two names (see EditIniFile). Maps the write count
// of that lock file anew when the sysroot or the file changed. The caller
// holds the cache mutex.
posix::UniqueFd LockProfiles(const fs::path& lockPath, bool exclusive) {
  posix::UniqueFd fd(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (!fd || !(exclusive ? posix::LockExclusive(fd.Get()) : posix::LockShared(fd.Get()))) return {};
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) return {};
  auto& count = Count();
  if (!count || count->lockPath != lockPath.native() || !count->count.Of(info.st_dev, info.st_ino)) {
    count.reset();
    // A mapping keeps its open file alive, and with it any lock taken through
    // it: map through an open file of its own.
    const posix::UniqueFd mapFd(::open(lockPath.c_str(), O_RDWR | O_CLOEXEC));
    auto mapped = mapFd ? WriteCount::Map(mapFd.Get()) : std::nullopt;
    if (!mapped || !mapped->Of(info.st_dev, info.st_ino)) return {};
    count.emplace(MappedCount{lockPath.native(), std::move(*mapped)});
  }
  return fd;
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
  return CachedIfUnchanged(path, LockPath());
}

std::shared_ptr<const IniFile> ReadIniFile(const fs::path& path, DWORD& error) {
  std::lock_guard lock(CacheMutex());
  const fs::path lockPath = LockPath();
  if (auto file = CachedIfUnchanged(path, lockPath)) return file;
  const posix::UniqueFd readers = LockProfiles(lockPath, false);
  if (!readers) {
    error = ERROR_ACCESS_DENIED;
    return nullptr;
  }
  return ReadLocked(path, Count()->count.Load(), error);
}

bool EditIniFile(const fs::path& path, bool createWhenMissing, const std::function<bool(IniDocument&)>& edit,
                 DWORD& error) {
  std::lock_guard lock(CacheMutex());
  const posix::UniqueFd writers = LockProfiles(LockPath(), true);
  if (!writers) {
    error = ERROR_ACCESS_DENIED;
    return false;
  }
  WriteCount& count = Count()->count;
  IniFile file;
  const std::uint64_t generation = count.Load();
  if (const auto current = ReadLocked(path, generation, error)) {
    file = *current;
  } else if (error != ERROR_FILE_NOT_FOUND) {
    return false;
  } else if (struct stat info {}; ::stat(path.c_str(), &info) == 0) {
    error = ERROR_ACCESS_DENIED;  // something that is no file: never replaced
    return false;
  } else if (!createWhenMissing) {
    error = ERROR_SUCCESS;
    return true;
  }
  if (!edit(file.document)) return true;
  const std::string bytes = EncodeIniFile(file.document, file.encoding);

  // Replace the file whole, so that a reader never sees half of it. The old
  // name goes first: renaming over an existing file makes ext4 write the new
  // data out at once, a flush per key (a 200-key profile took 0.7 s). Readers
  // that read the file hold the lock shared, so none sees the moment without
  // a file; those that only look at its stamp see the count odd meanwhile
  // (left odd by a writer that died, the next write makes it even).
  fs::path temporary = path;
  temporary += ".~" + std::to_string(::getpid());
  {
    posix::UniqueFd out(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!out) {
      error = errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorOf(errno, ERROR_ACCESS_DENIED);
      return false;
    }
    if (!WriteAll(out.Get(), bytes)) {
      error = ERROR_WRITE_FAULT;
      ::unlink(temporary.c_str());
      return false;
    }
  }
  const std::uint64_t writing = generation | 1;
  count.Store(writing);
  const bool replaced =
      (::unlink(path.c_str()) == 0 || errno == ENOENT) && ::rename(temporary.c_str(), path.c_str()) == 0;
  const int replaceError = errno;
  count.Store(writing + 1);
  if (!replaced) {
    error = ErrorOf(replaceError, ERROR_ACCESS_DENIED);
    ::unlink(temporary.c_str());
    return false;
  }
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    Remember(path.native(), StampOf(info), writing + 1, std::make_shared<const IniFile>(std::move(file)));
  }
  error = ERROR_SUCCESS;
  return true;
}

void FlushIniCache() {
  std::lock_guard lock(CacheMutex());
  Cache().clear();
}

}  // namespace zk::profile
