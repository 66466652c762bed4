// The network tab's address reader on any text a user could type (the
// input's bytes as UTF-16 units): it always ends, a complete address has
// four pieces, and octets past the stop stay 0.
#include <cstddef>
#include <cstdint>
#include <string>

#include "statusmonitor/address_reader.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zk::statmon;
  std::u16string text;
  for (std::size_t i = 0; i + 1 < size; i += 2) text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
  const AddressRead read = ReadAddress(text);
  std::size_t dots = 0;
  for (const char16_t c : text) dots += c == u'.' ? 1 : 0;
  if (read.complete) Check(dots >= 3);
  for (std::size_t at = text.find(u'.'), piece = 1; piece < 4; ++piece) {
    // Pieces never reached are 0.
    if (at == std::u16string::npos) {
      for (std::size_t rest = piece; rest < 4; ++rest) Check(read.octets[rest] == 0);
      break;
    }
    at = text.find(u'.', at + 1);
  }
  return 0;
}
