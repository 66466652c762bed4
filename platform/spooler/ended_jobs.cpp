#include "platform/spooler/ended_jobs.h"

#include "platform/posix/shared_files.h"
#include "platform/sysroot/sysroot.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zk::spooler::detail {
namespace {

namespace fs = std::filesystem;

constexpr const char* kExtension = ".SHD";

fs::path EndedFolder() {
  fs::path folder = sysroot::StateDirectory("spooler") / "ended";
  std::error_code error;
  fs::create_directories(folder, error);
  return folder;
}

fs::path EndedPath(DWORD id) { return EndedFolder() / (std::to_string(id) + kExtension); }

std::optional<DWORD> IdOf(const fs::path& path) {
  if (path.extension() != kExtension) return std::nullopt;
  const std::string stem = path.stem().string();
  DWORD id = 0;
  const auto [end, error] = std::from_chars(stem.data(), stem.data() + stem.size(), id);
  if (error != std::errc() || end != stem.data() + stem.size()) return std::nullopt;
  return id;
}

// Removes the oldest ended jobs beyond the bound.
void Prune() {
  std::vector<DWORD> ids;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(EndedFolder(), error)) {
    if (const auto id = IdOf(entry.path())) ids.push_back(*id);
  }
  if (ids.size() <= kEndedJobsKept) return;
  std::ranges::sort(ids);
  for (std::size_t i = 0; i < ids.size() - kEndedJobsKept; ++i) fs::remove(EndedPath(ids[i]), error);
}

}  // namespace

void KeepEnded(JobRecord record, JobState fate) {
  record.state = fate;
  // The folder is every user's: never written through a name another user chose.
  if (!posix::ReplaceWholeFile(EndedPath(record.id), EncodeJobRecord(record), kJobRecordMode)) return;
  Prune();
}

std::optional<JobRecord> FindEnded(DWORD jobId) {
  if (jobId == 0) return std::nullopt;
  std::ifstream in(EndedPath(jobId), std::ios::binary);
  if (!in) return std::nullopt;
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  auto record = DecodeJobRecord(bytes);
  if (!record || record->id != jobId) return std::nullopt;
  return record;
}

}  // namespace zk::spooler::detail
