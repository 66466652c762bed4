// The emulator's start-up file: each key, comments and blank lines, and the
// line named when something is wrong.
#include <gtest/gtest.h>

#include <string>

#include "emulator/printer_setup.h"

namespace zk::emu {
namespace {

// Every key appears once, along with a comment line, a blank line, leading spaces, a key with no
// spaces around '=' and a trailing "#" comment. The parser must skip or tolerate all of these.
TEST(PrinterSetupTest, ReadsEveryKey) {
  std::string problem;
  const auto setup = ParsePrinterSetup(
      "# a printer with a UV ribbon and both IC encoders\n"
      "ribbon = 5\n ribbon_remaining=120\nribbon_batch = LOT12345\nfilm = 2\ncard_kind = 2\n"
      "magnetic = 3\ncontact_ic = 1\ncontactless_ic = 3\nlaminator1 = yes\nlaminator2 = no\nflipper = no\n"
      "firmware = 2.50X\nconfig = 5\ntable = 26\n"
      "\n door = open   # shut it later\ncondition = 255\nsense = 0x033100\nsupply = 1\ncard_level = 20\n"
      "counter_total = 10\ncounter_since_reset = 4\ncounter_head = 30\ncounter_cleaning = 2\n"
      "queue = alice/report\nqueue = bob/badge\nqueue = 佐藤/会員証\n",
      problem);
  ASSERT_TRUE(setup) << problem;
  // The number 5 reads as the kYmckUv ribbon kind.
  EXPECT_EQ(setup->ribbonKind, ribbon::kYmckUv);
  EXPECT_EQ(setup->ribbonRemaining, 120);
  EXPECT_EQ(setup->ribbonBatch, "LOT123");  // six characters fit
  EXPECT_EQ(setup->filmKind, 2);
  EXPECT_EQ(setup->cardKind, 2);
  // "magnetic = 3" reads as a bit mask with both the ISO and JIS bits set.
  EXPECT_EQ(setup->magneticEncoder, kMagneticIso | kMagneticJis);
  EXPECT_EQ(setup->contactIcEncoder, 1);
  EXPECT_EQ(setup->contactlessIcEncoder, 3);
  EXPECT_TRUE(setup->laminator1);
  EXPECT_FALSE(setup->laminator2);
  EXPECT_FALSE(setup->flipper);
  EXPECT_EQ(setup->firmwareVersion, "2.50");  // four characters fit
  EXPECT_EQ(setup->configNumber, 5);
  EXPECT_EQ(setup->tableNumber, 26);
  // "open" still reads as true with trailing spaces and a "#" comment after it.
  EXPECT_TRUE(setup->doorOpen);
  EXPECT_EQ(setup->condition, 255);
  // "sense" takes a 0x-prefixed hex value.
  EXPECT_EQ(setup->errorSense, 0x033100u);
  EXPECT_EQ(setup->supplyState, 1);
  EXPECT_EQ(setup->cardLevel, 20);
  // The four counter keys fill the array in the order total, since reset, head, cleaning.
  EXPECT_EQ(setup->counters, (std::array<std::uint32_t, 4>{10, 4, 30, 2}));
  // Each "queue = user/document" line appends one entry, keeping file order.
  ASSERT_EQ(setup->queue.size(), 3u);
  EXPECT_EQ(setup->queue[1].document, u"badge");
  EXPECT_EQ(setup->queue[2].user, u"佐藤");  // the file is UTF-8
  EXPECT_EQ(setup->queue[2].document, u"会員証");
}

// Each text must fail, and its problem must start with "line N", where N counts blank lines too.
// The first case also shows that the bad line's own text follows a colon. The failures are an
// unknown key, a missing '=', values out of range, a queue entry without '/', and bytes that are
// not UTF-8.
TEST(PrinterSetupTest, NamesTheFirstBadLine) {
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"ribbon = 5\nfilm = 1\n", "line 2: film = 1"},
      {"contactless_ic = 1", "line 1"},
      {"\n\ndoor = ajar", "line 3"},
      {"colour = red", "line 1"},
      {"ribbon 5", "line 1"},
      {"ribbon = 300", "line 1"},
      {"sense = 0x1000000", "line 1"},
      {"queue = nobody", "line 1"},
      {"queue = \xE4\xBD/card", "line 1"},  // not UTF-8
      {"table = 256", "line 1"},
  };
  for (const auto& c : cases) {
    std::string problem;
    EXPECT_FALSE(ParsePrinterSetup(c.text, problem)) << c.text;
    // rfind with position 0 returning 0 is a starts-with test on the problem text.
    EXPECT_EQ(problem.rfind(c.line, 0), 0u) << problem;
  }
}

}  // namespace
}  // namespace zk::emu
