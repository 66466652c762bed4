/*
 * Parses an optional sign and a run of decimal digits from the start of the text, accumulating in
 * 64 bits and clamping to the int32 range.
 */
#include "platform/text/leading_integer.h"

#include <algorithm>
#include <limits>

namespace zk::text {

std::optional<std::int32_t> LeadingInt32(std::u16string_view text) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  std::size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) {
    negative = text[at] == u'-';
    ++at;
  }
  if (at >= text.size() || text[at] < u'0' || text[at] > u'9') return std::nullopt;
  std::int64_t magnitude = 0;
  for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
    // Stop growing once past either bound; the rest of the digits only add.
    if (magnitude <= kMax + 1) magnitude = magnitude * 10 + (text[at] - u'0');
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  // The magnitude stays below about 2.2e10, so negating and clamping cannot overflow:
  // "-2147483648" gives kMin exactly, and "5000000000" clamps to kMax.
  return static_cast<std::int32_t>(std::clamp(value, kMin, kMax));
}

}  // namespace zk::text
