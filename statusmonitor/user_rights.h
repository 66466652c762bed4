// The rights an administrator grants users without administrator rights:
// one flag per right, kept in the INI file as one hexadecimal digit per
// granted right.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zk::statmon {

inline constexpr std::size_t kRightsCount = 13;
using RightsTable = std::array<std::int16_t, kRightsCount>;

// What each used right lets such a user do.
inline constexpr std::size_t kRightCounterReset = 0;
inline constexpr std::size_t kRightPrinterSettings = 1;
inline constexpr std::size_t kRightRetransfer = 2;
inline constexpr std::size_t kRightCurl = 3;
inline constexpr std::size_t kRightMedia = 4;
inline constexpr std::size_t kRightPrinterSelection = 7;
inline constexpr std::size_t kRightTestPrint = 10;
inline constexpr std::size_t kRightFirmware = 11;
inline constexpr std::size_t kRightNoStartWarning = 12;
// The rights the administrator dialog shows, in its order; the others are
// never granted by it.
inline constexpr std::array<std::size_t, 9> kUsedRights{
    kRightCounterReset, kRightPrinterSettings, kRightRetransfer, kRightCurl,     kRightMedia,
    kRightPrinterSelection, kRightTestPrint,   kRightFirmware,   kRightNoStartWarning};

// The stored text: each hexadecimal digit (either case) from 0 to C grants
// that right; D to F and characters that are no hexadecimal digit grant
// nothing; the text ends at its first NUL.
RightsTable RightsFromText(std::string_view text);
// The upper-case digits of the granted rights in ascending order; empty
// when none is granted.
std::string RightsToText(const RightsTable& rights);

// Whether the user may do what `right` guards: an administrator always.
inline bool HasRight(const RightsTable& rights, bool isAdministrator, std::size_t right) {
  return isAdministrator || (right < kRightsCount && rights[right] != 0);
}

}  // namespace zk::statmon
