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

// Cuts the text before its first NUL; the new length.
std::int32_t TextCutAtNul(std::u16string& text);

}  // namespace zk::statmon
