// Bytes from hexadecimal text ("1A 00 68"), spaces ignored: how tests write
// the bytes they expect on a wire.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zk::test {

inline std::vector<std::uint8_t> HexBytes(std::string_view text) {
  std::vector<std::uint8_t> bytes;
  std::string digits;
  for (const char c : text) {
    if (c != ' ') digits += c;
  }
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

}  // namespace zk::test
