// Text helpers of the printer procedures.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zk::statmon {

// The text's UTF-16 units, low byte first, and two zero bytes: a path as
// the USB library takes it.
std::vector<std::uint8_t> TextToWideBytes(std::u16string_view text);

// Text in the system's ANSI code page as shown; bytes that are no
// character of it are taken one for one.
std::u16string TextFromAnsi(std::string_view ansi);

// A number's digits, with a minus sign when it is negative.
std::u16string DecimalText(std::int64_t value);
// The same untrimmed, as the program shows numbers and keeps them in its
// INI file: one blank before a number that is not negative.
std::u16string SpacedNumber(std::int64_t value);

// The text without leading and trailing blanks (U+0020 only), as the
// program trims what the user typed.
std::u16string TrimSpaces(std::u16string_view text);

// Cuts the text before its first NUL; the new length.
std::int32_t TextCutAtNul(std::u16string& text);

}  // namespace zk::statmon
