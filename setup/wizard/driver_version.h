// The DriverVer value of a model: "mm/dd/yyyy,a.b.c.d".
#pragma once

#include <cstdint>
#include <string_view>

namespace zk::setup {

struct DriverDate {
  std::uint16_t year = 0;
  std::uint16_t month = 0;
  std::uint16_t day = 0;
  friend bool operator==(const DriverDate&, const DriverDate&) = default;
};

struct DriverVer {
  DriverDate date;
  // The first part in the highest 16 bits.
  std::uint64_t version = 0;
  friend bool operator==(const DriverVer&, const DriverVer&) = default;
};

// A missing separator ends the parse and leaves the rest 0; a value with no
// "/" is read whole as the month.
DriverVer ParseDriverVer(std::u16string_view value);

}  // namespace zk::setup
