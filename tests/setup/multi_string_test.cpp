// The reader of the support library's multi-strings, over a buffer (where
// the list may end without its empty name) and over a terminated list.
#include "setup/wizard/multi_string.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zk::setup {
namespace {

using Names = std::vector<std::u16string_view>;

TEST(MultiStringTest, ABufferEndsAtItsEmptyNameOrItsEnd) {
  using namespace std::string_view_literals;
  const struct {
    std::u16string_view buffer;
    Names names;
  } cases[] = {
      {u""sv, {}},
      {u"\0"sv, {}},
      {u"a\0bc\0\0"sv, {u"a", u"bc"}},
      {u"a\0bc\0\0d\0\0"sv, {u"a", u"bc"}},  // nothing after the empty name
      {u"a\0bc"sv, {u"a", u"bc"}},           // cut short: up to the end
      {u"a\0bc\0"sv, {u"a", u"bc"}},
  };
  for (const auto& c : cases) EXPECT_EQ(MultiStringNames(c.buffer), c.names) << c.buffer.size();
}

TEST(MultiStringTest, ATerminatedListOrNone) {
  EXPECT_EQ(MultiStringNames(static_cast<const char16_t*>(nullptr)), Names{});
  EXPECT_EQ(MultiStringNames(u"\0"), Names{});
  EXPECT_EQ(MultiStringNames(u"spooler\0fax\0\0other\0"), (Names{u"spooler", u"fax"}));
}

}  // namespace
}  // namespace zk::setup
