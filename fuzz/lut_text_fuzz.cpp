// Arbitrary look-up-table file bytes: through the text parser alone, whatever
// their size, and through the whole reader onto four planes of a few dots,
// each its own exact-size heap buffer. Every file gives 0 or a look-up-table
// error code, and a failed file leaves the planes as they were.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "driver/graphics/image/lut_apply.h"
#include "driver/graphics/image/lut_file_text.h"
#include "spoolstream/spool_record.h"

namespace {

constexpr std::size_t kDots = 37;

bool IsLutCode(zk::ResultCode code) {
  using namespace zk::spool;
  return code == zk::kResultSuccess || code == ERR_LUT_OPEN || code == ERR_LUT_FORMAT ||
         code == ERR_LUT_READ || code == ERR_LUT_MEMORY;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  (void)zk::image::ParseTextLut(file);

  std::unique_ptr<std::uint8_t[]> planes[4];
  for (std::size_t p = 0; p < 4; ++p) {
    planes[p].reset(new std::uint8_t[kDots]);
    for (std::size_t i = 0; i < kDots; ++i) planes[p][i] = static_cast<std::uint8_t>(i * 7 + p);
  }
  const auto span = [&](std::size_t p) { return std::span<std::uint8_t>(planes[p].get(), kDots); };
  zk::image::MemorySource source(file);
  const zk::ResultCode code = zk::image::ApplyLut(source, {span(0), span(1), span(2), span(3)});
  if (!IsLutCode(code)) __builtin_trap();
  if (code != zk::kResultSuccess) {
    for (std::size_t p = 0; p < 4; ++p) {
      for (std::size_t i = 0; i < kDots; ++i) {
        if (planes[p][i] != static_cast<std::uint8_t>(i * 7 + p)) __builtin_trap();
      }
    }
  }
  return 0;
}
