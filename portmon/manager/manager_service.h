// The manager service: serves the build's registration pipe, keeps the
// table of registered servers and passes each message on, unchanged, to the
// server that receives its name, relaying that server's answer unchanged.
#pragma once

#include "platform/sync/handle.h"
#include "portmon/manager/registrations.h"

#include <sys/types.h>

#include <functional>
#include <optional>
#include <span>
#include <string>

namespace zk::manager {

// How long the service waits for a registered server's answer before it
// answers the sender with kNotDelivered itself.
inline constexpr DWORD kForwardBoundMs = 30000;

// Who sent a request, as the connection tells it (never the header).
struct Caller {
  pid_t processId = 0;
  std::u16string userName;
};

class ManagerService {
 public:
  explicit ManagerService(DWORD forwardBoundMs = kForwardBoundMs);

  // One request of a connection; writes the answer into `reply` and returns
  // its length, or nullopt to end the connection (a request shorter than its
  // header or with a bad header). Never writes beyond `reply`.
  std::optional<DWORD> Handle(const Caller& caller, std::span<const BYTE> request, std::span<BYTE> reply);

  // Serves the registration pipe until `stopEvent` is set; `ready` runs
  // once the pipe listens. False when the pipe cannot be served.
  bool Run(HANDLE stopEvent, const std::function<void()>& ready);

  Registrations& Table() { return table_; }

 private:
  DWORD Forward(const Registration& target, std::span<const BYTE> request, std::span<BYTE> reply, DWORD* length);

  Registrations table_;
  DWORD forwardBoundMs_;
};

}  // namespace zk::manager
