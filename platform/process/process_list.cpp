/*
 * Keeps a shared file of process identities, one "pid starttime" line each. Each public call opens
 * the file under an exclusive lock and reads it through ListedMembersRunning, which drops members
 * that have ended. It then either rewrites the file (AddToProcessList) or empties it
 * (TakeProcessList), and the lock is released when the descriptor closes.
 */
#include "platform/process/process_list.h"

#include "platform/posix/file_lock.h"
#include "platform/posix/unique_fd.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>

namespace zk::process {

namespace {

std::vector<ProcessIdentity> ListedMembersRunning(int list) {
  std::string text;
  char buffer[512];
  ::lseek(list, 0, SEEK_SET);
  for (ssize_t got; (got = ::read(list, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
  std::istringstream lines(text);
  std::vector<ProcessIdentity> members;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    ProcessIdentity member;
    // A line that does not parse, or has a pid of 0 or less, is dropped. Ended processes and
    // repeats are dropped next, so each running member comes back once.
    if (!(fields >> member.pid >> member.startTime) || member.pid <= 0) continue;
    if (IsStillRunning(member) && std::ranges::find(members, member) == members.end()) members.push_back(member);
  }
  return members;
}

// Opens the list and locks it against the other processes of the sysroot.
posix::UniqueFd OpenListLocked(const std::filesystem::path& list, int flags) {
  posix::UniqueFd file(::open(list.c_str(), flags | O_CLOEXEC, 0600));
  if (file.Get() < 0 || !posix::LockExclusive(file.Get())) return posix::UniqueFd();
  return file;
}

}  // namespace

bool AddToProcessList(const std::filesystem::path& list, const ProcessIdentity& member) {
  if (member.pid <= 0 || member.startTime == 0) return false;
  const posix::UniqueFd file = OpenListLocked(list, O_RDWR | O_CREAT);
  if (file.Get() < 0) return false;
  auto members = ListedMembersRunning(file.Get());
  if (std::ranges::find(members, member) == members.end()) members.push_back(member);
  std::string text;
  for (const ProcessIdentity& kept : members) text += std::to_string(kept.pid) + ' ' + std::to_string(kept.startTime) + '\n';
  // Truncated first, because the new text can be shorter than the old, then written at offset 0. A
  // short write answers false.
  return ::ftruncate(file.Get(), 0) == 0 && ::pwrite(file.Get(), text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
}

std::vector<ProcessIdentity> TakeProcessList(const std::filesystem::path& list) {
  const posix::UniqueFd file = OpenListLocked(list, O_RDWR);
  if (file.Get() < 0) return {};
  auto members = ListedMembersRunning(file.Get());
  [[maybe_unused]] const int emptied = ::ftruncate(file.Get(), 0);
  return members;
}

}  // namespace zk::process
