// The OS name table of the setup-information file: OS number -> the name
// used in [OS] lists. An OS code's high byte is its OS number.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zk::setup {

inline constexpr std::array<std::u16string_view, 20> kOsNames = {
    u"",      u"95",      u"98",    u"ME",      u"NT",     u"2000",   u"XP",
    u"2003",  u"XP64",    u"200364", u"VISTA",  u"VISTA64", u"2008",  u"200864",
    u"Win7",  u"Win764",  u"2008R2", u"Win8",   u"Win864", u"2012"};

// The lowest and highest OS code a load accepts.
inline constexpr std::uint32_t kFirstOsCode = 0x0100;
inline constexpr std::uint32_t kLastOsCode = 0x13FF;

inline constexpr int OsNumber(std::uint32_t osCode) { return static_cast<int>((osCode >> 8) & 0xFF); }

// The name of the OS number; a number not in the table reads as "95".
inline constexpr std::u16string_view OsName(int osNumber) {
  return osNumber >= 1 && osNumber < static_cast<int>(kOsNames.size()) ? kOsNames[osNumber] : kOsNames[1];
}

}  // namespace zk::setup
