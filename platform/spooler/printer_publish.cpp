// SetPrinterW: the publishing level.
#include <map>
#include <mutex>
#include <vector>

#include "platform/spooler/printer_handle.h"
#include "platform/spooler/printer_levels.h"
#include "platform/text/case_fold.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

namespace zk::spooler {
namespace {

using ActionLog = std::map<std::u16string, std::vector<DWORD>, text::LessNoCase>;

// Both the lock and the log are function-local statics created on first use; the lock guards every
// read and write of the log.
std::mutex& LogLock() {
  static std::mutex lock;
  return lock;
}
ActionLog& Log() {
  static ActionLog log;
  return log;
}

}  // namespace

std::vector<DWORD> PrinterDirectoryActions(std::u16string_view printer) {
  std::lock_guard guard(LogLock());
  // The name loses its server part and suffix before the case-insensitive lookup. A copy is
  // returned, which is empty for a printer never published.
  const auto it = Log().find(PrinterOwnName(printer));
  return it == Log().end() ? std::vector<DWORD>{} : it->second;
}

}  // namespace zk::spooler

BOOL SetPrinterW(HANDLE printer, DWORD level, BYTE* info, DWORD /*command*/) {
  using namespace zk::spooler;
  // Checks run in this order: level, then the handle with administer rights, then the buffer. Only
  // the four DSPRINT actions are recorded.
  if (level != 7) return FailWith(ERROR_INVALID_LEVEL);
  const auto record = detail::HandlePrinter(printer, PRINTER_ACCESS_ADMINISTER);
  if (!record) return FALSE;
  if (info == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
  const DWORD action = reinterpret_cast<const PRINTER_INFO_7W*>(info)->dwAction;
  if (action != DSPRINT_PUBLISH && action != DSPRINT_UPDATE && action != DSPRINT_UNPUBLISH &&
      action != DSPRINT_REPUBLISH) {
    return FailWith(ERROR_INVALID_PARAMETER);
  }
  std::lock_guard guard(LogLock());
  // Actions accumulate under the stored printer name, in call order.
  Log()[record->name].push_back(action);
  return TRUE;
}
