/*
 * Makes, fills, reads and removes the work folder of one conversion. The constructor first sweeps
 * the base folder for names that parse as prefix, pid, start time and six characters. It empties
 * and removes those whose maker has ended and that belong to this effective user, then makes its
 * own folder with mkdtemp and keeps a descriptor to it. Every file access goes through openat on
 * that descriptor with O_NOFOLLOW, so files are reached through the folder that was made, whatever
 * later happens to its path. The destructor unlinks each entry and then removes the folder by the
 * path it kept.
 */
#include "printeraccess/certconv/work_folder.h"

#include "platform/process/process_identity.h"
#include "product/product_build.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace zk::certconv {

namespace {

// The user's runtime folder (private to the user and emptied at log-out),
// else the temporary folder.
std::filesystem::path BaseFolder() {
  // Passing `error` selects the non-throwing overloads of is_directory and temp_directory_path.
  std::error_code error;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr) {
    const std::filesystem::path folder(runtime);
    // A relative value, or one that is not a directory, falls through to the temporary folder.
    if (folder.is_absolute() && std::filesystem::is_directory(folder, error)) return folder;
  }
  std::filesystem::path temp = std::filesystem::temp_directory_path(error);
  return error ? std::filesystem::path("/tmp") : temp;
}

// "GMN12CE-" for the converter of this build.
std::string FolderPrefix() {
  const std::u16string_view name = product::CurrentBuild().files.certificateConverter;
  return std::string(name.begin(), name.end()) + "-";  // an ASCII name
}

// Prefix, pid, start time, then mkdtemp's six characters.
std::string FolderPattern() {
  const process::ProcessIdentity self = process::CurrentProcessIdentity();
  // Example: pid 4321 started at 987 gives the prefix, then "4321-987-XXXXXX". mkdtemp fills in
  // the X's, and MakerOf parses the same shape back.
  return FolderPrefix() + std::to_string(self.pid) + "-" + std::to_string(self.startTime) + "-XXXXXX";
}

// Parses the decimal digits before the first `end`, and only on success drops them and `end` from
// `text`. An empty number, a missing `end`, a non-digit or an overflow gives nullopt. Example:
// "42-7-abcdef" with '-' gives 42 and leaves "7-abcdef".
std::optional<std::uint64_t> NumberBefore(std::string_view& text, char end) {
  const std::size_t at = text.find(end);
  if (at == 0 || at == std::string_view::npos) return std::nullopt;
  std::uint64_t value = 0;
  const auto [rest, error] = std::from_chars(text.data(), text.data() + at, value);
  if (error != std::errc() || rest != text.data() + at) return std::nullopt;
  text.remove_prefix(at + 1);
  return value;
}

// The process that made a work folder, from its name; nullopt for any other
// name, and for a maker whose start time was not known (it cannot be told
// from another process given its pid).
std::optional<process::ProcessIdentity> MakerOf(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix)) return std::nullopt;
  name.remove_prefix(prefix.size());
  const auto pid = NumberBefore(name, '-');
  const auto start = NumberBefore(name, '-');
  // A zero pid or start time, a pid beyond pid_t's range, or anything but exactly six characters
  // after the second dash is refused.
  if (!pid || !start || *pid == 0 || *pid > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max()) ||
      *start == 0 || name.size() != 6) {
    return std::nullopt;
  }
  return process::ProcessIdentity{static_cast<pid_t>(*pid), *start};
}

// Removes every entry of the folder (the program might leave one of its
// own) but no folder inside it: none is ever made there.
void EmptyFolder(int folder) {
  // A second descriptor is opened because fdopendir takes over the one it gets and closedir closes
  // it; `folder` must stay open for unlinkat.
  const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* dir = ::fdopendir(listing);
  if (dir == nullptr) {
    ::close(listing);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    ::unlinkat(folder, entry->d_name, 0);
  }
  ::closedir(dir);
}

// Removes the work folders of this user whose makers have ended.
void RemoveAbandonedFolders(const std::filesystem::path& base) {
  const posix::UniqueFd baseFolder(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!baseFolder) return;
  // dup for the same reason: baseFolder stays open for openat and unlinkat while the DIR owns the
  // copy.
  const int listing = ::dup(baseFolder.Get());
  if (listing < 0) return;
  DIR* dir = ::fdopendir(listing);
  if (dir == nullptr) {
    ::close(listing);
    return;
  }
  const std::string prefix = FolderPrefix();
  while (const dirent* entry = ::readdir(dir)) {
    const auto maker = MakerOf(entry->d_name, prefix);
    if (!maker || process::IsStillRunning(*maker)) continue;
    const posix::UniqueFd folder(
        ::openat(baseFolder.Get(), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    // Folders of the same name shape owned by another user, as in a shared temporary folder, are
    // skipped.
    if (!folder || ::fstat(folder.Get(), &info) != 0 || info.st_uid != ::geteuid()) continue;
    EmptyFolder(folder.Get());
    ::unlinkat(baseFolder.Get(), entry->d_name, AT_REMOVEDIR);
  }
  ::closedir(dir);
}

}  // namespace

WorkFolder::WorkFolder() {
  const std::filesystem::path base = BaseFolder();
  RemoveAbandonedFolders(base);
  std::string pattern = (base / FolderPattern()).string();
  if (::mkdtemp(pattern.data()) == nullptr) return;  // mode 0700
  // mkdtemp rewrote the X's in place, so `pattern` now holds the name it chose.
  path_ = pattern;
  folder_.Reset(::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  // A folder that cannot be opened is removed at once, leaving Ok() false and nothing for the
  // destructor to do.
  if (!folder_) ::rmdir(pattern.c_str());
}

WorkFolder::~WorkFolder() {
  if (!folder_) return;
  EmptyFolder(folder_.Get());
  folder_.Reset();
  ::rmdir(path_.c_str());
}

posix::UniqueFd WorkFolder::Create(const char* name) const {
  // O_EXCL makes this fail when the name already exists, which is why RunProgram unlinks an
  // earlier error file before creating it.
  return posix::UniqueFd(::openat(folder_.Get(), name,
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
}

posix::UniqueFd WorkFolder::Open(const char* name) const {
  return posix::UniqueFd(::openat(folder_.Get(), name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
}

bool WorkFolder::WriteFile(const char* name, std::span<const std::uint8_t> bytes) const {
  posix::UniqueFd file = Create(name);
  if (!file) return false;
  // A short write continues from where it stopped and EINTR retries. A zero-byte write counts as
  // failure, so the loop cannot spin.
  while (!bytes.empty()) {
    const ssize_t written = ::write(file.Get(), bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  // A failing close also makes the whole write false.
  return ::close(file.Release()) == 0;
}

FileRead WorkFolder::ReadFile(const char* name, std::span<std::uint8_t> room) const {
  posix::UniqueFd file = Open(name);
  if (!file) return {FileRead::Failure::kOpen};
  std::size_t filled = 0;
  // Reading stops at the file's end or when `room` is full, so a longer file reports exactly
  // room.size() bytes. ReadOutput relies on this, with room 8190, to refuse an output of 8190
  // bytes or more.
  while (filled < room.size()) {
    const ssize_t got = ::read(file.Get(), room.data() + filled, room.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    // On a read error the bytes already read stay in `room`, but the result reports a size of 0.
    if (got < 0) return {FileRead::Failure::kRead};
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  if (::close(file.Release()) != 0) return {FileRead::Failure::kClose};
  return {FileRead::Failure::kNone, filled};
}

}  // namespace zk::certconv
