// The number a text starts with, saturated rather than wrapped.
#include "platform/text/leading_integer.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>

namespace {

TEST(LeadingIntegerTest, ReadsTheLeadingNumberAndSaturates) {
  struct Case {
    std::u16string_view text;
    std::optional<std::int32_t> value;
  };
  // Parsing allows one leading sign and stops at the first non-digit. A leading space, any other
  // first character, or a sign with no digits gives nullopt. Values beyond the int32 range clamp
  // to INT_MAX or INT_MIN.
  const Case cases[] = {
      {u"42", 42},
      {u"-7", -7},
      {u"+5", 5},
      {u"12abc", 12},
      {u"007", 7},
      {u"2147483647", INT_MAX},
      {u"2147483648", INT_MAX},
      {u"4294967297", INT_MAX},  // 2^32 + 1 would wrap to 1
      {u"-2147483648", INT_MIN},
      {u"-99999999999999999999999", INT_MIN},
      {u"", std::nullopt},
      {u"-", std::nullopt},
      {u" 1", std::nullopt},
      {u"x1", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zk::text::LeadingInt32(c.text), c.value) << std::string(c.text.begin(), c.text.end());
  }
}

}  // namespace
