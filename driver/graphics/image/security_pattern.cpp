/*
 * Finds the pattern file in the driver folder, reads it into a scratch plane and ORs that plane
 * into the security plane. OrPlane works on whatever the scratch holds, so the read should succeed
 * first.
 */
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
  // The zero-fill comes after the open succeeds, so a file that fails to open leaves the scratch
  // untouched.
  std::fill(scratch.begin(), scratch.end(), 0);
  // A failed read keeps what came before it; the rest stays 0.
  (void)file->ReadAt(0, scratch);
  return true;
}

void OrPlane(PlaneSpan security, ConstPlaneSpan pattern) {
  // Taking the shorter length keeps a short pattern or a short plane from being read or written
  // past its end.
  const std::size_t length = std::min(security.size(), pattern.size());
  std::uint8_t* const to = security.data();
  const std::uint8_t* const from = pattern.data();
  for (std::size_t i = 0; i < length; ++i) to[i] |= from[i];
}

}  // namespace zk::image
