// Millimetre fields of the area and UV-ink dialogs: the reader, the 300-dpi
// dot conversions and the "%d.%02d" form they are shown in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zk::ui {

// Spaces, an optional sign, digits, and optionally a point and more digits,
// up to the end; −1.0 for any other text. A sign or a point alone reads 0.
double ParseMillimetres(std::u16string_view text);

// The same text in hundredths of a millimetre, truncated toward zero, from
// the digits themselves: through a double "0.29" would give 28. −100 for
// text that is not such a number (so every range check refuses it); huge
// numbers saturate.
std::int64_t MillimetreHundredths(std::u16string_view text);

// 300-dpi dots and hundredths of a millimetre, rounded to nearest.
constexpr std::int64_t DotsFromHundredths(std::int64_t hundredths) { return (hundredths * 300 + 1270) / 2540; }
constexpr std::int64_t HundredthsFromDots(std::int64_t dots) { return (dots * 2540 + 150) / 300; }

// "%d.%02d" of hundredths.
std::u16string FormatHundredths(std::int64_t hundredths);

}  // namespace zk::ui
