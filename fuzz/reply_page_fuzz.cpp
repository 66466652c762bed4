// The TCP/IP monitor's mapping of reply bodies onto page bytes: any body,
// each of the items the monitor reads. The body is copied to a buffer of its
// exact size so that a read past it is caught.
#include "portmon/monitor/net_commands.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace {

struct Mapping {
  std::uint8_t itemId;
  std::size_t offset;
  std::size_t length;
};
constexpr std::array<Mapping, 5> kMappings{{{13, 6, 1}, {50, 21, 1}, {25, 22, 1}, {26, 23, 1}, {1, 21, 10}}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 496) return 0;  // no reply body is longer
  auto body = std::make_unique<std::uint8_t[]>(size);
  for (std::size_t i = 0; i < size; ++i) body[i] = data[i];
  for (const Mapping& m : kMappings) {
    std::array<std::uint8_t, zk::portmon::kPrinterPageBytes> page{};
    const zk::ResultCode result =
        zk::portmon::PlaceItem(std::span<const std::uint8_t>(body.get(), size), m.itemId, page, m.offset, m.length);
    if (result != 0 && result != zk::portmon::kBadReplyCode) __builtin_trap();
  }
  return 0;
}
