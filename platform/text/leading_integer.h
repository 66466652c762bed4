// The integer a text starts with: an optional sign and decimal digits, read
// the way the profile and dialog-item reads take numbers. Digits accumulate
// in 64 bits and the result saturates, so an over-long number reads as the
// bound rather than wrapping into range.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zk::text {

// nullopt when the text does not start with a digit (after an optional sign).
// Whatever follows the digits is ignored; the value saturates at the int32
// bounds.
std::optional<std::int32_t> LeadingInt32(std::u16string_view text);

}  // namespace zk::text
