// Arbitrary bytes as a hive file: a hive that decodes must encode to bytes
// that decode again to the same hive.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/registry/hive_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zk::registry::detail;
  const auto hive = DecodeHive(std::span<const BYTE>(data, size));
  if (!hive) return 0;
  const auto bytes = EncodeHive(*hive);
  const auto again = DecodeHive(bytes);
  if (!again || EncodeHive(*again) != bytes) __builtin_trap();
  return 0;
}
