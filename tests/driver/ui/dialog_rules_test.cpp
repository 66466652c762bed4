// The sub-dialogs' rules without windows: millimetres and dots, the area and
// energy checks, the look-up-table list, the UV-ink checks.
#include "driver/ui/area_rules.h"
#include "driver/ui/lut_rules.h"
#include "driver/ui/millimetres.h"
#include "driver/ui/uv_rules.h"
#include "platform/text/fixed_field.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace zk::ui;

// Exercises the window-free rule functions behind the sub-dialogs, fed with field text as a user
// types it. MillimetreHundredths turns text into hundredths of a millimetre, and those hundredths
// go to the dot conversions, to CheckAreaRow against a CardBounds card, and to CheckOverlayAdd.
// CheckEnergies, CheckLutAdd and CheckTextColours read the raw fields. Each check answers
// std::nullopt to accept, or a Refusal pairing a number with the control it concerns. The button
// helpers answer a ListButtons of three flags.
TEST(MillimetresTest, TextsReadAsTheFieldsTakeThem) {
  struct Case {
    std::u16string_view text;
    double value;
    std::int64_t hundredths;
  };
  // A failed read gives -1.0 and -100 hundredths. A trailing space, a comma, a second point, an
  // exponent, empty text and blank text all fail, while a leading space, a lone sign or a lone
  // point reads as zero. Hundredths are cut, not rounded: 1.239 gives 123.
  const Case cases[] = {
      {u"12", 12.0, 1200},        {u"12.5", 12.5, 1250},     {u" 12.5", 12.5, 1250}, {u"12.", 12.0, 1200},
      {u".5", 0.5, 50},           {u"+", 0.0, 0},            {u".", 0.0, 0},         {u"-3", -3.0, -300},
      {u"1.239", 1.239, 123},     {u"0.29", 0.29, 29},       {u"87.41", 87.41, 8741}, {u"12.5 ", -1.0, -100},
      {u"12,5", -1.0, -100},      {u"1.2.3", -1.0, -100},    {u"1e3", -1.0, -100},   {u"", -1.0, -100},
      {u"   ", -1.0, -100},       {u"abc", -1.0, -100},
  };
  for (const Case& c : cases) {
    const std::string name(c.text.begin(), c.text.end());
    EXPECT_DOUBLE_EQ(ParseMillimetres(c.text), c.value) << name;
    EXPECT_EQ(MillimetreHundredths(c.text), c.hundredths) << name;
  }
  // A number longer than any field saturates instead of wrapping into range.
  EXPECT_GT(MillimetreHundredths(u"99999999999999999999999"), 8750);
}

TEST(MillimetresTest, DotsRoundTripAsTheDialogsShowThem) {
  struct Case {
    std::u16string_view typed;
    std::int64_t dots;
    std::u16string_view shownAgain;
  };
  // Typed text goes to hundredths, then to whole dots, then back, and the dots drop a fraction, so
  // 87.50 returns as 87.46 and 10.00 as 9.99. FormatHundredths shows two decimals even for zero.
  const Case cases[] = {
      {u"87.50", 1033, u"87.46"}, {u"10.00", 118, u"9.99"}, {u"0", 0, u"0.00"}, {u"0.10", 1, u"0.08"},
      {u"56.00", 661, u"55.96"},
  };
  for (const Case& c : cases) {
    // Both conversions are chained here just as a dialog reads a field and then shows it again.
    const std::int64_t dots = DotsFromHundredths(MillimetreHundredths(c.typed));
    EXPECT_EQ(dots, c.dots);
    EXPECT_EQ(FormatHundredths(HundredthsFromDots(dots)), c.shownAgain);
  }
}

TEST(AreaRulesTest, RowsMustLieOnTheCard) {
  // Card 256 measures 87.50 by 56.00 millimetres, held as 8750 and 5600 hundredths.
  const CardHundredths card = CardBounds(256);
  EXPECT_EQ(card.length, 8750);
  EXPECT_EQ(card.width, 5600);
  struct Case {
    std::u16string_view x, y, w, h;
    std::optional<Refusal> refusal;
  };
  // X may go up to 87.40 and Y up to 55.90. Width may run up to 87.50, and height from 0.10 to
  // 56.00. X 10 with width 80 passes the length and fails with 535 at X, while Y 50 with height
  // 6.01 fails with 536 at Y. Unreadable text reads as -100 and fails at the first field checked,
  // so four bad fields report X.
  const Case cases[] = {
      {u"87.40", u"0", u"0.10", u"0.10", std::nullopt},
      {u"87.41", u"0", u"0.10", u"0.10", Refusal{531, kAreaX}},
      {u"10", u"0", u"80", u"1", Refusal{535, kAreaX}},
      {u"0", u"55.90", u"1", u"0.10", std::nullopt},
      {u"0", u"55.91", u"1", u"1", Refusal{532, kAreaY}},
      {u"0", u"0", u"abc", u"1", Refusal{533, kAreaWidth}},
      {u"0", u"0", u"87.51", u"1", Refusal{533, kAreaWidth}},
      {u"0", u"0", u"1", u"0.09", Refusal{534, kAreaHeight}},
      {u"0", u"0", u"1", u"56.01", Refusal{534, kAreaHeight}},
      {u"0", u"50", u"1", u"6.01", Refusal{536, kAreaY}},
      {u"x", u"y", u"w", u"h", Refusal{531, kAreaX}},
      {u"0", u"0", u"87.50", u"56.00", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckAreaRow(MillimetreHundredths(c.x), MillimetreHundredths(c.y), MillimetreHundredths(c.w),
                           MillimetreHundredths(c.h), card),
              c.refusal)
        << std::string(c.x.begin(), c.x.end()) << " " << std::string(c.w.begin(), c.w.end());
  }
  // A card id outside the table takes the table's card.
  EXPECT_EQ(CardBounds(999).length, 8750);
}

TEST(AreaRulesTest, EnergiesAreInRangeAndFalling) {
  struct Case {
    std::u16string_view e1, e2, e3;
    std::optional<Refusal> refusal;
  };
  // Each energy must read 1 to 255, and none may exceed the one before it. A rise at the second or
  // the third energy is still refused at the first. Only leading digits count, so 20x reads as 20
  // and passes, while empty text fails.
  const Case cases[] = {
      {u"1", u"1", u"1", std::nullopt},
      {u"255", u"160", u"160", std::nullopt},
      {u"100", u"150", u"50", Refusal{437, kEnergy1}},
      {u"200", u"0", u"0", Refusal{437, kEnergy2}},
      {u"200", u"100", u"256", Refusal{437, kEnergy3}},
      {u"200", u"100", u"150", Refusal{437, kEnergy1}},
      {u"", u"1", u"1", Refusal{437, kEnergy1}},
      {u"4294967297", u"1", u"1", Refusal{437, kEnergy1}},  // would wrap to 1 in 32 bits
      {u"20x", u"10", u"5", std::nullopt},
  };
  // Refusals all carry 437 and differ only in the field they point to.
  for (const Case& c : cases) {
    EXPECT_EQ(CheckEnergies(c.e1, c.e2, c.e3), c.refusal) << std::string(c.e1.begin(), c.e1.end());
  }
}

TEST(AreaRulesTest, ButtonsFollowTheRowsAndTheSpInkLimit) {
  const std::vector<AreaListRow> none;
  // Two rows, one of each ink, both with the number 1.
  const std::vector<AreaListRow> two = {{kSpInk, 1}, {kYmckInk, 1}};
  const std::vector<AreaListRow> eight(8, AreaListRow{kYmckInk, 2});
  // With no rows only the first flag is on. Eight rows turn it off even though none of them
  // matches the chosen ink and number.
  EXPECT_EQ(AreaButtons(none, kSpInk, 1, 8), (ListButtons{true, false, false}));
  EXPECT_EQ(AreaButtons(eight, kYmckInk, 1, 8), (ListButtons{false, true, true}));
  EXPECT_EQ(AreaButtons(two, kSpInk, 1, 8), (ListButtons{true, true, true}));
  // With one kSpInk row of number 1 already listed, a last argument of 1 turns the first flag off.
  // Choosing number 2, or the other ink, turns it back on.
  EXPECT_EQ(AreaButtons(two, kSpInk, 1, 1), (ListButtons{false, true, true}));
  EXPECT_EQ(AreaButtons(two, kSpInk, 2, 1), (ListButtons{true, true, true}));
  EXPECT_EQ(AreaButtons(two, kYmckInk, 1, 1), (ListButtons{true, true, true}));
}

TEST(LutRulesTest, AddingNeedsANewNameAndAFile) {
  const std::vector<std::u16string> listed = {u"Warm", u"Cool"};
  // Names compare with case, so warm beside Warm is accepted. An empty name fails like a repeated
  // one, with 441 at the name field, and an empty path fails with 442 at the select button.
  EXPECT_EQ(CheckLutAdd(u"warm", u"C:\\a.csv", listed), std::nullopt);  // case counts
  EXPECT_EQ(CheckLutAdd(u"Warm", u"C:\\a.csv", listed), (Refusal{441, kLutNameEdit}));
  EXPECT_EQ(CheckLutAdd(u"", u"C:\\a.csv", listed), (Refusal{441, kLutNameEdit}));
  EXPECT_EQ(CheckLutAdd(u"New", u"", listed), (Refusal{442, kLutSelectButton}));
  // Only 31 characters are read: a longer name equal in them is taken.
  const std::vector<std::u16string> longListed = {std::u16string(31, u'n')};
  EXPECT_EQ(CheckLutAdd(std::u16string(40, u'n'), u"C:\\a.csv", longListed), (Refusal{441, kLutNameEdit}));
  // Sixteen rows turn the first flag off; an empty list leaves only that flag on.
  EXPECT_EQ(LutButtons(16), (ListButtons{false, true, true}));
  EXPECT_EQ(LutButtons(0), (ListButtons{true, false, false}));
}

TEST(LutRulesTest, OneRowAtMostIsChecked) {
  struct Case {
    std::int32_t selection;
    std::vector<bool> checked;
    std::int32_t next;
    std::vector<bool> after;
  };
  // LutSelectionAfterChange keeps at most one row checked. A checked row other than the selection
  // wins, and the selection is unchecked; with nothing checked it answers -1. A selection of 7,
  // past two rows, still answers the checked row 1.
  const Case cases[] = {
      {0, {true, true, false}, 1, {false, true, false}},   // a second row checked unchecks the first
      {1, {false, true, false}, 1, {false, true, false}},  // only the selection checked
      {1, {false, false, false}, -1, {false, false, false}},
      {-1, {false, false, true}, 2, {false, false, true}},
      {7, {false, true}, 1, {false, true}},  // an index past the rows
  };
  for (const Case& c : cases) {
    std::vector<bool> checked = c.checked;
    EXPECT_EQ(LutSelectionAfterChange(c.selection, checked), c.next);
    EXPECT_EQ(checked, c.after);
  }
  // After a delete the answer is the checked row's index, or -1 when no row is checked.
  EXPECT_EQ(LutSelectionAfterDelete({false, true}), 1);
  EXPECT_EQ(LutSelectionAfterDelete({false, false}), -1);
}

TEST(LutRulesTest, TheListStopsAtTheFirstIncompleteEntry) {
  // All six entries are named, but the fifth, index 4, has an empty path.
  zk::settings::LutSettings lut{};
  for (int i = 0; i < 6; ++i) {
    zk::text::CopyToField(lut.lutNames[i], u"n");
    zk::text::CopyToField(lut.lutPaths[i], i == 4 ? u"" : u"C:\\x.csv");
  }
  // Only the four entries before the gap are shown, although entry six is complete again.
  EXPECT_EQ(LutRowsShown(lut), 4u);
}

TEST(UvRulesTest, ModesDecodeAndEncode) {
  struct Case {
    std::uint8_t mode;
    UvChoice choice;
    std::uint8_t stored;
  };
  // Stored values 16 to 19 set the first box and carry the other two in the low two bits: 17 adds
  // the second, 18 the third, and 19 both. 64 clears all three. Any other value, such as 0 or 200,
  // reads as 16 and is stored back as 16.
  const Case cases[] = {{16, {true, false, false}, 16}, {17, {true, true, false}, 17}, {18, {true, false, true}, 18},
                        {19, {true, true, true}, 19},   {64, {false, false, false}, 64}, {0, {true, false, false}, 16},
                        {200, {true, false, false}, 16}};
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeUvMode(c.mode), c.choice) << int{c.mode};
    EXPECT_EQ(EncodeUvMode(c.choice), c.stored) << int{c.mode};
  }
  EXPECT_EQ(EncodeUvMode({false, true, true}), 64);  // page split ignores the boxes
}

TEST(UvRulesTest, BlackAndWhiteTextIsRefusedOnlyWhenTextIsChecked) {
  struct Case {
    bool frontText;
    std::uint32_t front;
    bool backText;
    std::uint32_t back;
    std::optional<Refusal> refusal;
  };
  // Pure black 0x000000 or pure white 0xFFFFFF is refused with 666, but only on a side whose text
  // box is checked. The front is checked first, so both sides being bad reports the front, and
  // values one step off pass.
  const Case cases[] = {
      {true, 0x000000, false, 0, Refusal{666, kFrontTextColourButton}},
      {true, 0xFFFFFF, true, 0, Refusal{666, kFrontTextColourButton}},
      {false, 0xFFFFFF, true, 0x000000, Refusal{666, kBackTextColourButton}},
      {false, 0x000000, false, 0xFFFFFF, std::nullopt},
      {true, 0x000001, true, 0xFFFFFE, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckTextColours(c.frontText, c.front, c.backText, c.back), c.refusal);
  }
}

TEST(UvRulesTest, OverlayBitmapsNeedANewNameAFileAndAPlaceOnTheCard) {
  const CardHundredths card = CardBounds(256);
  const std::vector<std::u16string> listed = {u"logo"};
  const auto at = [&](std::u16string_view name, std::u16string_view path, std::u16string_view x,
                      std::u16string_view y) {
    // Reads x and y as typed and checks them against the card and against the one listed name.
    return CheckOverlayAdd(name, path, MillimetreHundredths(x), MillimetreHundredths(y), listed, card);
  };
  // X and Y share the same bound: each may reach 87.40 and fails from 87.41 with 669. So Y 60.00
  // passes on a card 56.00 wide, and a negative X fails the same way.
  EXPECT_EQ(at(u"mark", u"C:\\logo.bmp", u"0", u"60.00"), std::nullopt);  // Y bounded by the length too
  EXPECT_EQ(at(u"mark", u"C:\\logo.bmp", u"87.40", u"87.40"), std::nullopt);
  EXPECT_EQ(at(u"mark", u"C:\\logo.bmp", u"87.41", u"0"), (Refusal{669, kOverlayX}));
  EXPECT_EQ(at(u"mark", u"C:\\logo.bmp", u"0", u"87.41"), (Refusal{669, kOverlayY}));
  EXPECT_EQ(at(u"mark", u"C:\\logo.bmp", u"-1", u"0"), (Refusal{669, kOverlayX}));
  // The name test keeps case and refuses an empty name with 667; an empty path fails with 668.
  EXPECT_EQ(at(u"logo", u"C:\\logo.bmp", u"0", u"0"), (Refusal{667, kOverlayNameEdit}));
  EXPECT_EQ(at(u"Logo", u"C:\\logo.bmp", u"0", u"0"), std::nullopt);
  EXPECT_EQ(at(u"", u"C:\\logo.bmp", u"0", u"0"), (Refusal{667, kOverlayNameEdit}));
  EXPECT_EQ(at(u"mark", u"", u"0", u"0"), (Refusal{668, kOverlaySelectButton}));
  // Red comes from the low byte: 0x11 is 17, 0x22 is 34 and 0x33 is 51.
  EXPECT_EQ(ColourText(0x00332211), u"R:17 G:34 B:51");
}

}  // namespace
