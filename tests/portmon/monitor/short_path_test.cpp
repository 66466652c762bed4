// The fixed-width shortening of a file path for the file-error question:
// never longer than the width, the drive and as much of the end as fits.
#include "portmon/monitor/card_encoding.h"

#include <gtest/gtest.h>

#include "platform/text/utf.h"

namespace zk::portmon {
namespace {

// Checks ShortenPath against fixed cases and then against every path length. The fixed cases pin
// down the exact output. The length sweep checks that output never exceeds the width, ends in
// ".lut" or "...", and, when shortened, starts with "C:\...". Comparisons go through text::Narrow
// so failures print readable paths.
struct ShortPathCase {
  const char16_t* path;
  const char16_t* expected;
};

TEST(ShortPathTest, KeepsTheDriveAndTheEndWithinTheWidth) {
  // 7 + 29 + 4 = 40 characters, asserted equal to kShortPathChars, so a path exactly at the width
  // comes back unchanged.
  const std::u16string forty(u"C:\\LUT\\" + std::u16string(29, u'a') + u".lut");
  ASSERT_EQ(forty.size(), kShortPathChars);
  const std::vector<ShortPathCase> cases{
      {u"C:\\LUT\\card.lut", u"C:\\LUT\\card.lut"},
      {forty.c_str(), forty.c_str()},
      {u"C:\\Users\\operator\\Documents\\Card designs\\2026\\card.lut", u"C:\\...cuments\\Card designs\\2026\\card.lut"},
      {u"C:\\x\\" u"a-file-name-that-is-much-longer-than-the-room.lut", u"a-file-name-that-is-much-longer-than-..."},
      {u"no-folder-at-all-and-far-too-long-for-the-room.lut", u"no-folder-at-all-and-far-too-long-for..."},
      {u"", u""},
  };
  for (const ShortPathCase& c : cases) {
    const std::u16string shortened = ShortenPath(c.path);
    EXPECT_EQ(text::Narrow(shortened), text::Narrow(c.expected)) << text::Narrow(c.path);
    EXPECT_LE(shortened.size(), kShortPathChars) << text::Narrow(c.path);
  }
}

TEST(ShortPathTest, EveryLengthFitsTheWidthAndKeepsTheFileNamesEnd) {
  std::u16string path = u"C:\\";
  // Each folder adds eight characters ("foldera\"), so paths grow from short up to about 259; at
  // each length, widths 16, the default and 64 are checked.
  for (int folder = 0; path.size() < 259; ++folder) {
    path += u"folder" + std::u16string(1, static_cast<char16_t>(u'a' + folder % 26)) + u"\\";
    const std::u16string full = path + u"card.lut";
    for (const std::size_t width : {std::size_t{16}, kShortPathChars, std::size_t{64}}) {
      const std::u16string shortened = ShortenPath(full, width);
      ASSERT_LE(shortened.size(), width) << text::Narrow(full);
      EXPECT_TRUE(shortened.ends_with(u".lut") || shortened.ends_with(u"...")) << text::Narrow(shortened);
      // Only paths longer than the width are expected to be cut after the drive.
      if (full.size() > width) {
        EXPECT_TRUE(shortened.starts_with(u"C:\\...")) << text::Narrow(shortened);
      }
    }
  }
}

}  // namespace
}  // namespace zk::portmon
