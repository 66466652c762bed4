// The USB printer library as the card-control escape uses it: loaded by its
// name (the loader opens it by absolute path) for one control and freed at
// the end, with the seven calls the control makes.
#pragma once

#include <memory>
#include <optional>

#include "platform/loader/loader.h"
#include "printeraccess/usblib/usblib_exports.h"

namespace zk::graphics {

class UsbCardLibrary {
 public:
  // nullopt when the library cannot be loaded or lacks one of the calls.
  static std::optional<UsbCardLibrary> Load();

  UsbCardLibrary(UsbCardLibrary&&) noexcept = default;
  UsbCardLibrary& operator=(UsbCardLibrary&&) noexcept = default;

  decltype(&ZKCMD_ScanPrinter) scanPrinter = nullptr;
  decltype(&ZKCMD_ScanPrinterNext) scanPrinterNext = nullptr;
  decltype(&ZKCMD_TestUnitReady) testUnitReady = nullptr;
  decltype(&ZKCMD_ICControl) icControl = nullptr;
  decltype(&ZKCMD_LoadCard) loadCard = nullptr;
  decltype(&ZKCMD_MoveCard) moveCard = nullptr;
  decltype(&ZKCMD_ReadPosition) readPosition = nullptr;

 private:
  struct Unload {
    void operator()(HMODULE__* module) const { FreeLibrary(module); }
  };
  UsbCardLibrary() = default;
  std::unique_ptr<HMODULE__, Unload> module_;
};

}  // namespace zk::graphics
