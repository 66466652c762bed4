/*
 * Reads millimetre text and writes hundredths back as text. Split checks the text once and yields
 * the sign, the whole digits and the fraction digits. ParseMillimetres folds these into a double
 * and MillimetreHundredths into an integer, so both turn down the same texts; FormatHundredths
 * produces the display form.
 */
#include "driver/ui/millimetres.h"

#include <limits>
#include <string>

namespace zk::ui {
namespace {

// In hundredths this is -1.00 mm.
constexpr std::int64_t kNotANumber = -100;  // −1.0 mm

bool IsDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

// The parts of a valid text; nullopt when it is not one.
struct Parts {
  bool negative = false;
  std::u16string_view whole;
  std::u16string_view fraction;
};

std::optional<Parts> Split(std::u16string_view text) {
  while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  Parts parts;
  if (text.front() == u'+' || text.front() == u'-') {
    parts.negative = text.front() == u'-';
    text.remove_prefix(1);
  }
  std::size_t digits = 0;
  while (digits < text.size() && IsDigit(text[digits])) ++digits;
  parts.whole = text.substr(0, digits);
  text.remove_prefix(digits);
  // After the sign the text may be empty, which leaves `whole` empty and reads as 0.
  if (text.empty()) return parts;
  if (text.front() != u'.') return std::nullopt;
  text.remove_prefix(1);
  for (const char16_t unit : text) {
    if (!IsDigit(unit)) return std::nullopt;
  }
  parts.fraction = text;
  return parts;
}

}  // namespace

double ParseMillimetres(std::u16string_view text) {
  const auto parts = Split(text);
  if (!parts) return -1.0;
  double value = 0;
  double divisor = 1.0;
  // All digits are folded into one number and then divided by 10 per fraction digit: "12.5" gives
  // 125 / 10 = 12.5.
  for (const char16_t unit : parts->whole) value = value * 10 + (unit - u'0');
  for (const char16_t unit : parts->fraction) {
    value = value * 10 + (unit - u'0');
    divisor *= 10;
  }
  return (parts->negative ? -value : value) / divisor;
}

std::int64_t MillimetreHundredths(std::u16string_view text) {
  const auto parts = Split(text);
  if (!parts) return kNotANumber;
  // Leaves room for multiplying by 100 and adding up to 99 without overflowing.
  constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / 100 - 100;
  std::int64_t whole = 0;
  for (const char16_t unit : parts->whole) {
    whole = whole * 10 + (unit - u'0');
    if (whole > kLimit) {
      whole = kLimit;
      break;
    }
  }
  std::int64_t hundredths = whole * 100;
  // Only two fraction digits count: "1.239" gives 100 + 20 + 3 = 123.
  if (parts->fraction.size() >= 1) hundredths += (parts->fraction[0] - u'0') * 10;
  if (parts->fraction.size() >= 2) hundredths += parts->fraction[1] - u'0';
  return parts->negative ? -hundredths : hundredths;
}

std::u16string FormatHundredths(std::int64_t hundredths) {
  const std::string whole = std::to_string(hundredths / 100);
  // In C++ the remainder takes the dividend's sign, so it is made positive: -150 gives "-1" and
  // 50, which formats as "-1.50".
  const std::int64_t rest = hundredths % 100 < 0 ? -(hundredths % 100) : hundredths % 100;
  std::u16string text(whole.begin(), whole.end());
  text += u'.';
  text += static_cast<char16_t>(u'0' + rest / 10);
  text += static_cast<char16_t>(u'0' + rest % 10);
  return text;
}

}  // namespace zk::ui
