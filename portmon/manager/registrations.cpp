#include "portmon/manager/registrations.h"

#include "platform/text/case_fold.h"
#include "platform/text/utf.h"

#include <signal.h>

#include <cerrno>

namespace zk::manager {
namespace {

bool SameName(std::u16string_view a, std::u16string_view b) { return text::FoldCase(a) == text::FoldCase(b); }

bool ProbeProcess(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

}  // namespace

Registrations::Registrations(std::u16string pipePrefix, ProcessAlive alive)
    : pipePrefix_(std::move(pipePrefix)), alive_(alive ? std::move(alive) : ProcessAlive(&ProbeProcess)) {}

std::u16string Registrations::Register(std::u16string_view serverName, pid_t processId,
                                       std::u16string_view userName) {
  std::lock_guard guard(lock_);
  const std::uint64_t sequence = next_++;
  // Unique for the service's life: the sequence is never reused.
  std::u16string pipe = pipePrefix_ + u"." + text::Widen(std::to_string(processId)) + u"." +
                        text::Widen(std::to_string(sequence));
  table_.push_back({std::u16string(serverName), pipe, processId, std::u16string(userName), sequence});
  return pipe;
}

bool Registrations::Unregister(std::u16string_view serverName, pid_t processId, std::u16string_view userName) {
  std::lock_guard guard(lock_);
  for (auto it = table_.begin(); it != table_.end(); ++it) {
    if (it->processId == processId && it->userName == userName && SameName(it->serverName, serverName)) {
      table_.erase(it);
      return true;
    }
  }
  return false;
}

std::optional<Registration> Registrations::Route(std::u16string_view serverName) {
  std::lock_guard guard(lock_);
  for (auto it = table_.begin(); it != table_.end();) {
    if (!SameName(it->serverName, serverName)) {
      ++it;
    } else if (!alive_(it->processId)) {
      it = table_.erase(it);
    } else {
      return *it;  // the table is in registration order
    }
  }
  return std::nullopt;
}

std::size_t Registrations::Count() const {
  std::lock_guard guard(lock_);
  return table_.size();
}

}  // namespace zk::manager
