#include "driver/graphics/image/security_pattern.h"

#include <algorithm>

#include "driver/graphics/image/byte_source.h"
#include "platform/sysroot/sysroot.h"
#include "product/product_build.h"

namespace zk::image {

std::u16string SecurityPatternPath() {
  return sysroot::DriverDirectory() + u"\\" + std::u16string(product::CurrentBuild().files.securityPatternFile);
}

bool ReadSecurityPattern(PlaneSpan scratch) {
  auto file = FileSource::OpenWindowsPath(SecurityPatternPath());
  if (!file) return false;
  std::fill(scratch.begin(), scratch.end(), 0);
  // A failed read keeps what came before it; the rest stays 0.
  (void)file->ReadAt(0, scratch);
  return true;
}

}  // namespace zk::image
