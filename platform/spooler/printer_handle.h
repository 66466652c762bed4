// An open printer: which printer, with which access. Printer handles live in
// the process's handle table beside the kernel objects.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/spooler/spooler_store.h"
#include "platform/spooler/spooler_types.h"
#include "platform/sync/handle.h"

namespace zk::spooler::detail {

class PrinterHandle final : public sync::KernelObject {
 public:
  PrinterHandle(std::u16string printer, ACCESS_MASK access) : printer_(std::move(printer)), access_(access) {}
  const std::u16string& Printer() const { return printer_; }
  bool Allows(ACCESS_MASK rights) const { return (access_ & rights) != 0; }

 private:
  std::u16string printer_;
  ACCESS_MASK access_;
};

// The handle's printer as it stands now; none with the last error set:
// ERROR_INVALID_HANDLE for a handle that is no open printer,
// ERROR_ACCESS_DENIED without any of `rights`, ERROR_INVALID_PRINTER_NAME
// when the printer was deleted meanwhile.
std::optional<PrinterRecord> HandlePrinter(HANDLE printer, ACCESS_MASK rights);

// Any access that reads the printer.
inline constexpr ACCESS_MASK kReadRights = PRINTER_ACCESS_USE | PRINTER_ACCESS_ADMINISTER;

}  // namespace zk::spooler::detail
