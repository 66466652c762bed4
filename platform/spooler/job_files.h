// A job's files and the trust put in them. Every local user's jobs share
// three folders: the spool folder (<id>.SPL, the data, 0600; <id>.SHD, the
// record, 0644), the queue's claims (run/spooler/<id>.claim, 0644) and the
// ended jobs' records (state/spooler/ended/<id>.SHD, 0644). Each is open to
// all and sticky, made by root at set-up and used only while it is root's
// (or the sysroot owner's), so no user can move another's entries.
//
// Users do not trust each other: in these folders every name is made new
// by its writer (O_EXCL, or a file made whole without a name and then
// linked), so a name another user took first is passed over, never written
// through; and a job's file is believed only when the kernel says its owner
// is the job's user or root. A record another user planted, whatever it
// says, is never read, listed, counted or pruned against. No file or lock
// that every user may write decides for a user: job ids come from names
// made new, a job's claim is a lock only its owner can take, and the order
// at a port is read from the jobs' own trusted records (port_queue.h).
#pragma once

#include "platform/posix/unique_fd.h"
#include "platform/spooler/job_record.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace zk::spooler::detail {

// The shared folders, or none when missing or not root's (nor the sysroot
// owner's): then no job file is touched.
std::optional<std::filesystem::path> SpoolFolder();
std::optional<std::filesystem::path> ClaimFolder();
std::optional<std::filesystem::path> EndedFolder();

// A job id as its file names in the spool folder and the claims spell it.
std::string IdText(DWORD id);
// The host path of a job's file in the spool folder (".SPL", ".SHD").
std::optional<std::filesystem::path> JobFile(DWORD id, const char* extension);

// The name the jobs of `uid` carry: its account's name, else its number.
std::u16string UserNameOf(uid_t uid);
// The user this process prints as.
std::u16string ThisUser();
// Whether a file of `job` owned by `owner` may be believed: its owner is
// root or the job's user.
bool OwnedByJobsUser(const JobRecord& job, uid_t owner);
// Whether this process may change or delete `job`: root, or its user.
bool MayAdminister(const JobRecord& job);

// A regular file opened never through a link and never waiting, with what
// the kernel says of it.
struct OpenedFile {
  posix::UniqueFd fd;
  struct stat info {};
};
std::optional<OpenedFile> OpenRegular(const std::filesystem::path& path, int flags);

// The record at `path` when it is job `id`'s and its owner is the job's
// user or root; none for anything else.
std::optional<JobRecord> ReadTrustedRecord(const std::filesystem::path& path, DWORD id);
// The same of an open record file.
std::optional<JobRecord> ReadTrustedRecord(const OpenedFile& file, DWORD id);

// A file made whole (written, its mode set, locked) before any name shows
// it, so no other user can open it first.
class NewFile {
 public:
  // Made in `folder` with `mode`; none when it cannot be.
  static std::optional<NewFile> Make(const std::filesystem::path& folder, mode_t mode);
  NewFile(NewFile&& other) noexcept = default;
  NewFile& operator=(NewFile&&) = delete;
  ~NewFile();

  int Fd() const { return fd_.Get(); }
  bool Write(std::span<const std::uint8_t> bytes);
  // Gives it the name `path`; false with errno EEXIST when the name is taken.
  bool Name(const std::filesystem::path& path);
  // Puts it at `path` in place of the file there, which must be the
  // writer's own (the folder is sticky).
  bool Replace(const std::filesystem::path& path);
  // The open file, the name given.
  posix::UniqueFd TakeFd() { return std::move(fd_); }

 private:
  NewFile(posix::UniqueFd fd, std::filesystem::path folder, std::string temporary)
      : fd_(std::move(fd)), folder_(std::move(folder)), temporary_(std::move(temporary)) {}
  bool LinkAt(const std::filesystem::path& path);

  posix::UniqueFd fd_;
  std::filesystem::path folder_;
  std::string temporary_;  // the name of a file made where unnamed ones cannot be; empty for none
};

// Makes `path` new holding `bytes` with `mode`; false with errno EEXIST when
// the name is taken.
bool MakeNewFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, mode_t mode);

// The id a new job tries at its `attempt`th try (from 0): past every id
// named in the spool folder, the claims and the ended jobs (whoever made the
// name), so a name planted at a low id costs nothing and job ids follow
// the order jobs were submitted in; each try after the first a random way
// further, by up to 2^24 ids. Past the top of the ids (a name planted up
// there), the lowest id no name has.
DWORD JobIdToTry(int attempt);

}  // namespace zk::spooler::detail
