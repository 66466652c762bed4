#include "platform/spooler/ended_jobs.h"

#include "platform/posix/shared_files.h"
#include "platform/spooler/job_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <string>
#include <vector>

namespace zk::spooler::detail {
namespace {

namespace fs = std::filesystem;

constexpr const char* kExtension = ".SHD";

std::string EndedName(DWORD id) { return std::to_string(id) + kExtension; }

std::optional<fs::path> EndedPath(DWORD id) {
  auto folder = EndedFolder();
  if (!folder) return std::nullopt;
  return *folder / EndedName(id);
}

std::optional<DWORD> IdOf(std::string_view name) {
  if (!name.ends_with(kExtension)) return std::nullopt;
  name.remove_suffix(std::char_traits<char>::length(kExtension));
  DWORD id = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), id);
  if (error != std::errc() || end != name.data() + name.size()) return std::nullopt;
  return id;
}

// Removes this user's oldest ended jobs beyond the bound: only records it
// wrote count (a reserved name, still empty, is a job not yet ended), so a
// user who fills the folder prunes only its own.
void Prune(const fs::path& folder) {
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return;
  const uid_t self = ::geteuid();
  std::vector<DWORD> ids;
  while (const dirent* entry = ::readdir(listing)) {
    const auto id = IdOf(entry->d_name);
    struct stat info {};
    if (id && ::fstatat(::dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.st_mode) && info.st_uid == self && info.st_size > 0) {
      ids.push_back(*id);
    }
  }
  ::closedir(listing);
  if (ids.size() <= kEndedJobsKept) return;
  std::ranges::sort(ids);
  for (std::size_t i = 0; i < ids.size() - kEndedJobsKept; ++i) ::unlink((folder / EndedName(ids[i])).c_str());
}

}  // namespace

bool ReserveEnded(DWORD jobId) {
  const auto path = EndedPath(jobId);
  return path && MakeNewFile(*path, {}, kJobRecordMode);
}

void DropEnded(DWORD jobId) {
  if (const auto path = EndedPath(jobId)) ::unlink(path->c_str());
}

void KeepEnded(JobRecord record, JobState fate) {
  record.state = fate;
  const auto folder = EndedFolder();
  if (!folder) return;
  // Put in place of the name the job reserved, never through a link.
  if (!posix::ReplaceWholeFile(*folder / EndedName(record.id), EncodeJobRecord(record), kJobRecordMode)) return;
  Prune(*folder);
}

std::optional<JobRecord> FindEnded(DWORD jobId) {
  const auto path = jobId == 0 ? std::nullopt : EndedPath(jobId);
  if (!path) return std::nullopt;
  auto record = ReadTrustedRecord(*path, jobId);
  if (!record || (record->state != JobState::kPrinted && record->state != JobState::kDeleted)) return std::nullopt;
  return record;
}

}  // namespace zk::spooler::detail
