// The emulated USB printer of a benchmark, in a sysroot of its own that is
// removed again at the end.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "emulator/usb_printer.h"
#include "platform/sysroot/sysroot.h"

namespace zk::bench {

class BenchUsbPrinter {
 public:
  BenchUsbPrinter() {
    std::string folder = (std::filesystem::temp_directory_path() / "zk-usb-bench-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) return;
    folder_ = folder;
    sysroot::UseRoot(folder_);
    std::string problem;
    printer_ = emu::UsbPrinter::Start({}, problem);
  }
  ~BenchUsbPrinter() {
    if (printer_) printer_->Stop();
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  BenchUsbPrinter(const BenchUsbPrinter&) = delete;
  BenchUsbPrinter& operator=(const BenchUsbPrinter&) = delete;

  // Null when the sysroot or the printer could not be made.
  emu::UsbPrinter* operator->() const { return printer_.get(); }
  explicit operator bool() const { return printer_ != nullptr; }

 private:
  std::filesystem::path folder_;
  std::unique_ptr<emu::UsbPrinter> printer_;
};

}  // namespace zk::bench
