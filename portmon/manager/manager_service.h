// The manager service: serves the build's registration pipe, keeps the
// table of registered servers and passes each message on, unchanged, to the
// server that receives its name, relaying that server's answer unchanged.
#pragma once

#include "platform/sync/handle.h"
#include "portmon/manager/registrations.h"

#include <sys/types.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zk::manager {

// How long the service tries to deliver a message, connecting to the
// registered server included, and waits for its answer, before it answers
// the sender with kNotDelivered itself.
inline constexpr DWORD kForwardBoundMs = 30000;

class ServerLink;

// Who sent a request, as the connection tells it (never the header).
struct Caller {
  pid_t processId = 0;
  uid_t userId = 0;
  std::u16string userName;
};

class ManagerService {
 public:
  explicit ManagerService(DWORD forwardBoundMs = kForwardBoundMs);
  ~ManagerService();

  // One request of a connection; writes the answer into `reply` and returns
  // its length, or nullopt to end the connection (a request shorter than its
  // header or with a bad header). Never writes beyond `reply`.
  std::optional<DWORD> Handle(const Caller& caller, std::span<const BYTE> request, std::span<BYTE> reply);

  // Serves the registration pipe until `stopEvent` is set; `ready` runs
  // once the pipe listens. False when the pipe cannot be served.
  bool Run(HANDLE stopEvent, const std::function<void()>& ready);

  Registrations& Table() { return table_; }

 private:
  enum class Delivery { kDone, kGone, kFailed };
  enum class Exchange { kAnswered, kNotSent, kFailed };
  // The live registrations in turn: one whose pipe nobody serves (or
  // someone else serves) is dropped and the next one tried.
  DWORD Forward(const std::vector<Registration>& targets, std::span<const BYTE> request, std::span<BYTE> reply,
                DWORD* length);
  Delivery DeliverTo(const Registration& target, std::span<const BYTE> request, std::span<BYTE> reply,
                     std::uint64_t deadline, DWORD* length);
  Exchange ExchangeOn(ServerLink& link, std::span<const BYTE> request, std::span<BYTE> reply,
                      std::uint64_t deadline, DWORD* length);

  // The link that answered a registration's last message, by its sequence;
  // a message takes it, so each link carries one exchange at a time.
  std::unique_ptr<ServerLink> TakeIdle(std::uint64_t sequence);
  void KeepIdle(std::uint64_t sequence, std::unique_ptr<ServerLink> link);
  void DropIdleOfGone();  // of registrations no longer in the table
  void DropAllIdle();

  Registrations table_;
  DWORD forwardBoundMs_;
  std::mutex idleLock_;
  std::map<std::uint64_t, std::unique_ptr<ServerLink>> idle_;
};

}  // namespace zk::manager
