/*
 * Loads the USB printer library whose name is the current build's x64 library name plus ".DLL",
 * and binds the seven calls the card-control escape makes; a result exists only when the library
 * loads and every call is found.
 */
#include "driver/graphics/core/usb_card_library.h"

#include <string>

#include "product/product_build.h"

namespace zk::graphics {

namespace {

// Casts the export found under `name` to the member's pointer type; false when the module has no
// such export.
template <class F>
bool Bind(HMODULE module, const char* name, F& function) {
  function = reinterpret_cast<F>(GetProcAddress(module, name));
  return function != nullptr;
}

}  // namespace

std::optional<UsbCardLibrary> UsbCardLibrary::Load() {
  const std::u16string name = std::u16string(product::CurrentBuild().files.usbLibraryX64) + u".DLL";
  UsbCardLibrary library;
  // Once the handle is in module_, any nullopt return below frees the library as `library` goes
  // out of scope.
  library.module_.reset(LoadLibraryW(name.c_str()));
  const HMODULE module = library.module_.get();
  if (module == nullptr) return std::nullopt;
  const bool bound = Bind(module, "ZKCMD_ScanPrinter", library.scanPrinter) &&
                     Bind(module, "ZKCMD_ScanPrinterNext", library.scanPrinterNext) &&
                     Bind(module, "ZKCMD_TestUnitReady", library.testUnitReady) &&
                     Bind(module, "ZKCMD_ICControl", library.icControl) &&
                     Bind(module, "ZKCMD_LoadCard", library.loadCard) &&
                     Bind(module, "ZKCMD_MoveCard", library.moveCard) &&
                     Bind(module, "ZKCMD_ReadPosition", library.readPosition);
  if (!bound) return std::nullopt;
  return library;
}

}  // namespace zk::graphics
