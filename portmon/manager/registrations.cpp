/*
 * Keeps the manager's table of registered servers behind one mutex. Register appends an entry
 * whose pipe name is built from the prefix, the process id and a sequence that is never reused,
 * taking a process handle before it locks. Every lookup goes through LiveOf, which matches server
 * names case-insensitively, erases entries of that name whose process is found dead as it walks,
 * and copies the wanted live ones in table order, so callers get the oldest first. Candidates,
 * CandidatesOf and Route differ only in their filter; Unregister and Drop remove entries, by owner
 * or by sequence.
 */
#include "portmon/manager/registrations.h"

#include "platform/text/case_fold.h"
#include "platform/text/utf.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace zk::manager {
namespace {

// Both names are case-folded before comparison, so "Port" and "PORT" are one server name.
bool SameName(std::u16string_view a, std::u16string_view b) { return text::FoldCase(a) == text::FoldCase(b); }

// Null for a pid of zero or less or when the kernel refuses a pidfd; the shared pointer lets every
// copy of a registration handed out by LiveOf share one descriptor.
std::shared_ptr<const posix::UniqueFd> ProcessHandle(pid_t pid) {
  if (pid <= 0) return nullptr;
  // The C library's declaration of pidfd_open lacks C linkage in C++.
  posix::UniqueFd handle(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  if (!handle) return nullptr;
  return std::make_shared<const posix::UniqueFd>(std::move(handle));
}

bool ProcessRuns(const Registration& registration) {
  // kill with signal 0 only probes; EPERM means a process with that id exists but may not be
  // signalled by this one.
  if (!registration.process) {
    // No process handle on this host (pidfd refused): the id is all there is.
    return registration.processId > 0 && (::kill(registration.processId, 0) == 0 || errno == EPERM);
  }
  // A pidfd becomes readable once its process ends, so a zero-timeout poll with nothing ready
  // means it still runs; a poll error also counts as dead.
  pollfd ended{registration.process->Get(), POLLIN, 0};
  return ::poll(&ended, 1, 0) == 0;
}

}  // namespace

// An empty `alive` falls back to ProcessRuns.
Registrations::Registrations(std::u16string pipePrefix, ProcessAlive alive)
    : pipePrefix_(std::move(pipePrefix)), alive_(alive ? std::move(alive) : ProcessAlive(&ProcessRuns)) {}

std::u16string Registrations::Register(std::u16string_view serverName, pid_t processId,
                                       std::u16string_view userName, uid_t userId) {
  // Taken before the lock so the syscall holds up no other lookup; a refused handle leaves the
  // entry to the process id probe.
  auto process = ProcessHandle(processId);
  std::lock_guard guard(lock_);
  // Sequences start at 1; prefix "P", process 42 and sequence 3 give the pipe "P.42.3".
  const std::uint64_t sequence = next_++;
  // Unique for the service's life: the sequence is never reused.
  std::u16string pipe = pipePrefix_ + u"." + text::Widen(std::to_string(processId)) + u"." +
                        text::Widen(std::to_string(sequence));
  table_.push_back(
      {std::u16string(serverName), pipe, processId, userId, std::u16string(userName), sequence, std::move(process)});
  return pipe;
}

bool Registrations::Unregister(std::u16string_view serverName, pid_t processId, std::u16string_view userName) {
  std::lock_guard guard(lock_);
  for (auto it = table_.begin(); it != table_.end(); ++it) {
    // The user name must match exactly, unlike the case-folded server name, and only the first
    // matching entry is erased.
    if (it->processId == processId && it->userName == userName && SameName(it->serverName, serverName)) {
      table_.erase(it);
      return true;
    }
  }
  return false;
}

std::vector<Registration> Registrations::LiveOf(std::u16string_view serverName,
                                                const std::function<bool(const Registration&)>& wanted) {
  std::vector<Registration> found;
  std::lock_guard guard(lock_);
  for (auto it = table_.begin(); it != table_.end();) {
    if (!SameName(it->serverName, serverName)) {
      ++it;
    } else if (!alive_(*it)) {
      // Dead entries of the name are erased whatever `wanted` says, so a lookup for one user also
      // prunes other users' dead entries.
      it = table_.erase(it);
    } else {
      if (wanted(*it)) found.push_back(*it);
      ++it;
    }
  }
  return found;  // the table is in registration order
}

std::vector<Registration> Registrations::Candidates(std::u16string_view serverName, std::u16string_view userName) {
  // An empty user name disables the filter; Route relies on this to see every user's
  // registrations.
  return LiveOf(serverName, [&](const Registration& r) { return userName.empty() || SameName(r.userName, userName); });
}

std::vector<Registration> Registrations::CandidatesOf(std::u16string_view serverName, uid_t userId) {
  return LiveOf(serverName, [&](const Registration& r) { return r.userId == userId; });
}

std::optional<Registration> Registrations::Route(std::u16string_view serverName) {
  auto found = Candidates(serverName);
  if (found.empty()) return std::nullopt;
  // The front is the oldest, since entries are appended and erasing keeps the order of the rest.
  return std::move(found.front());
}

void Registrations::Drop(std::uint64_t sequence) {
  std::lock_guard guard(lock_);
  // Sequences are unique, so this removes at most one entry.
  std::erase_if(table_, [&](const Registration& r) { return r.sequence == sequence; });
}

// No liveness check here: a dead entry stays until a lookup of its name meets it.
bool Registrations::Has(std::uint64_t sequence) const {
  std::lock_guard guard(lock_);
  return std::any_of(table_.begin(), table_.end(), [&](const Registration& r) { return r.sequence == sequence; });
}

std::size_t Registrations::Count() const {
  std::lock_guard guard(lock_);
  return table_.size();
}

}  // namespace zk::manager
