// The manager service's table of registered servers. Several processes may
// register one server name (one per user session, say): messages go to the
// oldest registration whose process still lives, so a question, its polls
// and its withdrawal reach the same listener. A registration whose process
// has ended is dropped when it is met.
#pragma once

#include "platform/win32/types.h"

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zk::manager {

struct Registration {
  std::u16string serverName;
  std::u16string pipeName;  // the server listens on \\.\pipe\<pipeName>
  pid_t processId = 0;
  std::u16string userName;
  std::uint64_t sequence = 0;  // order of registration
};

class Registrations {
 public:
  using ProcessAlive = std::function<bool(pid_t)>;

  // `alive` defaults to a signal-0 probe of the process.
  explicit Registrations(std::u16string pipePrefix, ProcessAlive alive = {});

  // A new registration of `serverName` for the process; returns its pipe name.
  std::u16string Register(std::u16string_view serverName, pid_t processId, std::u16string_view userName);
  // Removes the process's registration of the name; false when it has none
  // (another process's registration is never removed).
  bool Unregister(std::u16string_view serverName, pid_t processId, std::u16string_view userName);
  // The oldest live registration of the name.
  std::optional<Registration> Route(std::u16string_view serverName);
  std::size_t Count() const;

 private:
  mutable std::mutex lock_;
  std::u16string pipePrefix_;
  ProcessAlive alive_;
  std::uint64_t next_ = 1;
  std::vector<Registration> table_;
};

}  // namespace zk::manager
