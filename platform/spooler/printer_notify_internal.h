// Between the notification calls and the calls that change printers: the
// handle of the local print server and the raising of changes.
#pragma once

#include "platform/spooler/spooler_store.h"
#include "platform/sync/handle.h"

#include <optional>
#include <string>
#include <string_view>

namespace zk::spooler::detail {

// OpenPrinterW with no name: the local print server.
class ServerHandle final : public sync::KernelObject {
 public:
  explicit ServerHandle(ACCESS_MASK access) : access_(access) {}
  ACCESS_MASK Access() const { return access_; }

 private:
  ACCESS_MASK access_;
};

struct JobNote {
  DWORD id = 0;
  std::u16string document;
  DWORD status = 0;
};

// Queues `change` with the data of `printer` (and of `job` for a job
// change) on every notification that watches it.
void RaiseChange(DWORD change, const PrinterRecord& printer, const std::optional<JobNote>& job = std::nullopt);
// Notifications on a printer follow it to its new name.
void FollowRename(std::u16string_view name, std::u16string_view newName);

}  // namespace zk::spooler::detail
