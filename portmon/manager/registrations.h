// The manager service's table of registered servers. Several processes may
// register one server name (one per user session, say): a message goes to
// the oldest live registration of the name of the sender's user (of the
// user it names, when root names one), so a question, its polls and its
// withdrawal reach the same listener, on the desktop of the user who asks. A registration is live while its process is: the table holds a
// handle to that process (a pidfd), which a later process given the same
// id cannot pass for. Dead registrations are dropped when met.
#pragma once

#include "platform/posix/unique_fd.h"
#include "platform/win32/types.h"

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zk::manager {

struct Registration {
  std::u16string serverName;
  std::u16string pipeName;  // the server listens on \\.\pipe\<pipeName>
  pid_t processId = 0;
  uid_t userId = 0;
  std::u16string userName;
  std::uint64_t sequence = 0;  // order of registration
  // Readable once the process has ended; empty when the host gives no such
  // handle, and the process id is then probed instead.
  std::shared_ptr<const posix::UniqueFd> process;
};

class Registrations {
 public:
  using ProcessAlive = std::function<bool(const Registration&)>;

  // `alive` defaults to a look at the registration's process handle.
  explicit Registrations(std::u16string pipePrefix, ProcessAlive alive = {});

  // A new registration of `serverName` for the process, which must be alive
  // now (it is waiting for this answer); returns its pipe name.
  std::u16string Register(std::u16string_view serverName, pid_t processId, std::u16string_view userName,
                          uid_t userId = 0);
  // Removes the process's registration of the name; false when it has none
  // (another process's registration is never removed).
  bool Unregister(std::u16string_view serverName, pid_t processId, std::u16string_view userName);
  // The live registrations of the name, oldest first; only the user's when
  // `userName` is not empty.
  std::vector<Registration> Candidates(std::u16string_view serverName, std::u16string_view userName = {});
  // The live registrations of the name made by processes of that user id.
  std::vector<Registration> CandidatesOf(std::u16string_view serverName, uid_t userId);
  // The oldest live registration of the name.
  std::optional<Registration> Route(std::u16string_view serverName);
  // Drops a registration found dead by other means (its pipe unserved).
  void Drop(std::uint64_t sequence);
  // Whether the registration is still in the table (dead ones are dropped
  // only when met).
  bool Has(std::uint64_t sequence) const;
  std::size_t Count() const;

 private:
  std::vector<Registration> LiveOf(std::u16string_view serverName,
                                   const std::function<bool(const Registration&)>& wanted);

  mutable std::mutex lock_;
  std::u16string pipePrefix_;
  ProcessAlive alive_;
  std::uint64_t next_ = 1;
  std::vector<Registration> table_;
};

}  // namespace zk::manager
