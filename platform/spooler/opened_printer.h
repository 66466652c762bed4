// A printer handle of the spooler's client calls, closed on every path.
#pragma once

#include <string>

#include "platform/spooler/spooler.h"

namespace zk::spooler {

class OpenedPrinter {
 public:
  OpenedPrinter(const std::u16string& name, ACCESS_MASK access) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    if (!OpenPrinterW(name.c_str(), &handle_, &defaults)) handle_ = nullptr;
  }
  ~OpenedPrinter() {
    if (handle_ != nullptr) ClosePrinter(handle_);
  }
  OpenedPrinter(const OpenedPrinter&) = delete;
  OpenedPrinter& operator=(const OpenedPrinter&) = delete;

  // Null when the printer could not be opened (the last error says why).
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

}  // namespace zk::spooler
