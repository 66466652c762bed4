/*
 * Finds the shared spooler folders and checks their owner and mode, spells job file names, and
 * tells which user owns a file. Records are read only from files that the job's user or root owns.
 * NewFile is made without a name (or under a random temporary one), written, then linked by Name
 * or moved over the old file by Replace. JobIdToTry scans every folder for the highest id any name
 * carries and proposes one past it.
 */
#include "platform/spooler/job_files.h"

#include "platform/posix/accounts.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/utf.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <vector>

namespace zk::spooler::detail {
namespace {

namespace fs = std::filesystem;
using posix::UniqueFd;

// Ids go up to here; a name planted above it makes the search start over.
constexpr DWORD kTopJobId = 0x7FFFFFFF;
// The widest random jump past the named ids, in bits.
constexpr int kLongestJump = 24;
// Tries at a free temporary name beside a file being put in place.
constexpr int kTemporaryNameTries = 16;

// A folder every user writes into is believed only while nobody but root
// (or the sysroot's owner, who made it) can move what is in it.
std::optional<fs::path> TrustedFolder(fs::path folder) {
  struct stat root {};
  struct stat info {};
  // The sysroot's owner comes from the root folder. lstat keeps a link standing in place of the
  // folder from passing as a directory.
  if (::stat(sysroot::Root().c_str(), &root) != 0 || ::lstat(folder.c_str(), &info) != 0 ||
      !S_ISDIR(info.st_mode)) {
    return std::nullopt;
  }
  if (info.st_uid != 0 && info.st_uid != root.st_uid) return std::nullopt;
  // Open to others only when sticky, as the layout makes it.
  if ((info.st_mode & S_IWOTH) != 0 && (info.st_mode & S_ISVTX) == 0) return std::nullopt;
  return folder;
}

std::uint64_t Random() {
  thread_local std::mt19937_64 random{std::random_device{}()};
  return random();
}

std::string RandomSuffix() {
  char text[20];
  std::snprintf(text, sizeof text, ".%016llx", static_cast<unsigned long long>(Random()));
  return text;
}

// Reads the digits a name starts with, up to a dot: "00042.SHD" and "00042.claim" both give 42. A
// name with no leading digits, no dot after them, or a value past kTopJobId/10 before its last
// digit gives none.
std::optional<DWORD> LeadingId(const char* name) {
  DWORD id = 0;
  const char* at = name;
  for (; *at >= '0' && *at <= '9'; ++at) {
    if (id > kTopJobId / 10) return std::nullopt;
    id = id * 10 + static_cast<DWORD>(*at - '0');
  }
  if (at == name || *at != '.') return std::nullopt;
  return id;
}

template <class Each>
void EachName(const std::optional<fs::path>& folder, Each each) {
  if (!folder) return;
  DIR* listing = ::opendir(folder->c_str());
  if (listing == nullptr) return;
  while (const dirent* entry = ::readdir(listing)) each(entry->d_name);
  ::closedir(listing);
}

}  // namespace

std::optional<fs::path> SpoolFolder() {
  const auto folder = sysroot::HostPath(sysroot::SpoolDirectory());
  return folder ? TrustedFolder(*folder) : std::nullopt;
}

std::optional<fs::path> ClaimFolder() { return TrustedFolder(sysroot::RunDirectory() / "spooler"); }

std::optional<fs::path> EndedFolder() { return TrustedFolder(sysroot::Root() / "state" / "spooler" / "ended"); }

std::string IdText(DWORD id) {
  char text[16];
  std::snprintf(text, sizeof text, "%05u", static_cast<unsigned>(id));
  return text;
}

std::optional<fs::path> JobFile(DWORD id, const char* extension) {
  auto folder = SpoolFolder();
  if (!folder) return std::nullopt;
  return *folder / (IdText(id) + extension);
}

std::u16string UserNameOf(uid_t uid) {
  static std::mutex mutex;
  static std::map<uid_t, std::u16string> known;
  std::lock_guard lock(mutex);
  // Each uid's account is looked up once; later calls copy the cached name while holding the lock.
  const auto [it, added] = known.try_emplace(uid);
  // A user without an account is told apart by its number.
  if (added) it->second = text::Widen(posix::AccountName(uid).value_or(std::to_string(uid)));
  return it->second;
}

std::u16string ThisUser() { return UserNameOf(::geteuid()); }

bool OwnedByJobsUser(const JobRecord& job, uid_t owner) { return owner == 0 || UserNameOf(owner) == job.user; }

bool MayAdminister(const JobRecord& job) { return ::geteuid() == 0 || ThisUser() == job.user; }

std::optional<OpenedFile> OpenRegular(const fs::path& path, int flags) {
  OpenedFile file;
  // O_NOFOLLOW refuses a link at the name, and O_NONBLOCK keeps a FIFO there from blocking the
  // open. fstat then checks the very file that was opened.
  file.fd.Reset(::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file.fd || ::fstat(file.fd.Get(), &file.info) != 0 || !S_ISREG(file.info.st_mode)) return std::nullopt;
  return file;
}

std::optional<JobRecord> ReadTrustedRecord(const OpenedFile& file, DWORD id) {
  // Records are small; one read past their size tells a file that grew.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.info.st_size) + 1);
  const ssize_t got = ::pread(file.fd.Get(), bytes.data(), bytes.size(), 0);
  if (got < 0) return std::nullopt;
  // DecodeJobRecord refuses leftover bytes, so a file longer than fstat said yields one extra byte
  // and is refused.
  bytes.resize(static_cast<std::size_t>(got));
  auto record = DecodeJobRecord(bytes);
  // The owner checked is the kernel's owner of the open file. A record naming a user is believed
  // only when root or that user wrote it.
  if (!record || record->id != id || !OwnedByJobsUser(*record, file.info.st_uid)) return std::nullopt;
  return record;
}

std::optional<JobRecord> ReadTrustedRecord(const fs::path& path, DWORD id) {
  const auto file = OpenRegular(path, O_RDONLY);
  return file ? ReadTrustedRecord(*file, id) : std::nullopt;
}

std::optional<NewFile> NewFile::Make(const fs::path& folder, mode_t mode) {
  // O_TMPFILE makes a file with no name in the folder; nobody can open it by name until LinkAt
  // gives it one.
  UniqueFd fd(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
  std::string temporary;
  if (!fd) {
    // A file system without unnamed files: a name of its own, random.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return std::nullopt;
    temporary = (folder / (".new" + RandomSuffix())).string();
    // O_EXCL makes the open fail on a name that is already taken, instead of writing through it.
    fd.Reset(::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!fd) return std::nullopt;
  }
  // The umask cuts what the open gave.
  if (::fchmod(fd.Get(), mode) != 0) {
    if (!temporary.empty()) ::unlink(temporary.c_str());
    return std::nullopt;
  }
  return NewFile(std::move(fd), folder, std::move(temporary));
}

NewFile::~NewFile() {
  // After Name, the file keeps its new name through the link, so only the temporary name goes.
  // After Replace, temporary_ is empty.
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

bool NewFile::Write(std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd_.Get(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool NewFile::LinkAt(const fs::path& path) {
  if (!temporary_.empty()) return ::link(temporary_.c_str(), path.c_str()) == 0;
  const std::string self = "/proc/self/fd/" + std::to_string(fd_.Get());
  // Linking /proc/self/fd/N with AT_SYMLINK_FOLLOW gives the unnamed file a name; a taken name
  // fails with EEXIST.
  return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

bool NewFile::Name(const fs::path& path) {
  if (!fd_) return false;
  return LinkAt(path);
}

bool NewFile::Replace(const fs::path& path) {
  if (!fd_) return false;
  if (!temporary_.empty()) {
    if (::rename(temporary_.c_str(), path.c_str()) != 0) return false;
    // The temporary name has been renamed away, so clearing it keeps the destructor from unlinking
    // whatever later lies at that name.
    temporary_.clear();
    return true;
  }
  // An unnamed file cannot be renamed. It is first linked at a random name beside path, and that
  // name is then renamed over path. A random name that is taken is retried up to
  // kTemporaryNameTries times.
  for (int tries = 0; tries < kTemporaryNameTries; ++tries) {
    const fs::path beside = path.string() + RandomSuffix();
    if (!LinkAt(beside)) {
      if (errno == EEXIST) continue;
      return false;
    }
    if (::rename(beside.c_str(), path.c_str()) == 0) return true;
    ::unlink(beside.c_str());
    return false;
  }
  return false;
}

bool MakeNewFile(const fs::path& path, std::span<const std::uint8_t> bytes, mode_t mode) {
  auto file = NewFile::Make(path.parent_path(), mode);
  return file && file->Write(bytes) && file->Name(path);
}

DWORD JobIdToTry(int attempt) {
  DWORD highest = 0;
  std::set<DWORD> named;
  // Names in all three folders count, whoever made them. The id proposed is therefore one that no
  // name carried at the time of the look.
  for (const auto& folder : {SpoolFolder(), ClaimFolder(), EndedFolder()}) {
    EachName(folder, [&](const char* name) {
      if (const auto id = LeadingId(name)) {
        highest = std::max(highest, *id);
        named.insert(*id);
      }
    });
  }
  // This branch runs only when some name reaches kTopJobId and gives the lowest id from 1 that no
  // name has: with 1, 2 and 4 named, it gives 3.
  if (highest >= kTopJobId) {
    DWORD id = 1;
    for (const DWORD taken : named) {
      if (taken > id) break;
      if (taken == id) ++id;
    }
    return id;
  }
  // Attempt 0 takes the next id. Attempt 3 jumps by 0 to 63, and from attempt 12 on the range
  // stays at 2^24. With highest 41 and attempt 3, the id is between 42 and 105.
  const DWORD jump = attempt == 0 ? 0 : static_cast<DWORD>(Random() % (DWORD{1} << std::min(2 * attempt, kLongestJump)));
  // The jump is dropped when it would carry the id past kTopJobId.
  return jump < kTopJobId - highest ? highest + 1 + jump : highest + 1;
}

}  // namespace zk::spooler::detail
