// UTF-8 <-> UTF-16. Invalid input is reported, never replaced: the strict
// conversions return nullopt, and FirstInvalid* says where the input went
// wrong. Narrow/Widen are the forgiving pair for logs and tests only.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zk::text {

// nullopt for malformed, truncated or overlong sequences, encoded surrogates
// and values above U+10FFFF.
std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8);

// nullopt for an unpaired high or low surrogate.
std::optional<std::string> Utf16ToUtf8(std::u16string_view utf16);

// Offset (in bytes / in code units) of the first unit that starts no valid
// character; nullopt when the whole text is valid.
std::optional<std::size_t> FirstInvalidUtf8(std::string_view utf8);
std::optional<std::size_t> FirstInvalidUtf16(std::u16string_view utf16);

// The longest prefix of at most maxUnits units that does not end between the
// two halves of a surrogate pair, for truncating text without breaking it.
std::u16string_view TruncateUtf16(std::u16string_view text, std::size_t maxUnits);

// For logs and tests: invalid units are not dropped but spelled out, as
// "\uD800" (Narrow) or u"\xC0" (Widen), so they stay visible.
std::string Narrow(std::u16string_view utf16);
std::u16string Widen(std::string_view utf8);

}  // namespace zk::text
