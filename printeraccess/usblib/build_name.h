// The file name of the running build of the USB library (GMN08CT64 or
// GMN08CT), which names its shared section and locks.
#pragma once

#include <string>

#include "product/product_build.h"

namespace zk::usb {

inline std::string BuildName() {
#if defined(ZK_X86_BUILD) && ZK_X86_BUILD
  const std::u16string_view name = product::CurrentBuild().files.usbLibraryX86;
#else
  const std::u16string_view name = product::CurrentBuild().files.usbLibraryX64;
#endif
  return std::string(name.begin(), name.end());  // ASCII
}

}  // namespace zk::usb
