// Random UTF-16 text and job options through the data-text decision; the
// entry traps on any result that breaks the convention.
#include <cstddef>
#include <cstdint>
#include <span>

#include "driver/graphics/datatext/data_text_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return zk::datatext::FuzzDataText(std::span<const std::uint8_t>(data, size));
}
