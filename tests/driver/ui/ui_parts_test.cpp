// The pieces of the user-interface library that need no sheet: reading a
// number from a field, the option lists, and the option-item builder.
#include <gtest/gtest.h>

#include <limits>

#include "driver/settings/option_lists.h"
#include "driver/ui/dialog_controls.h"
#include "driver/ui/encode_options.h"
#include "driver/ui/option_items.h"
#include "driver/ui/print_rules.h"

namespace zk::ui {
namespace {

TEST(ParseIntTest, ReadsTheLeadingNumber) {
  struct Case {
    std::optional<std::u16string_view> text;
    LONG value;
  };
  // Leading spaces and one sign are read, reading stops at the first non-digit, and text without a
  // digit straight after the optional sign gives 0, as does an absent string. 4294967297 is 2^32 +
  // 1, whose low 32 bits alone would be 1, so expecting the maximum shows the value is clamped.
  const Case cases[] = {
      {u"  -12ab", -12},
      {u"+7", 7},
      {u"abc", 0},
      {u"", 0},
      {std::nullopt, 0},
      {u"7x", 7},
      {u"- 5", 0},
      {u"999", 999},
      // Too long for a LONG: the value stays at the limit, never wraps into range.
      {u"4294967297", std::numeric_limits<LONG>::max()},
      {u"99999999999999999999999", std::numeric_limits<LONG>::max()},
      {u"-99999999999999999999999", std::numeric_limits<LONG>::min()},
  };
  for (const Case& c : cases) {
    // Each UTF-16 unit is narrowed to char for the trace, enough for these ASCII cases; an absent
    // string shows as "none".
    SCOPED_TRACE(c.text ? std::string(c.text->begin(), c.text->end()) : "none");
    EXPECT_EQ(ParseInt(c.text), c.value);
  }
}

// Print modes are looked up both by index and by id: index 3 holds id 18, id 19 sits at index 4,
// and an id not in the list gives -1.
TEST(OptionListsTest, IdsAndIndexesBothWays) {
  using namespace settings;
  EXPECT_EQ(GetPrintModeCount(), 5);
  EXPECT_EQ(GetPrintModeName(4), u"6. YMCK+UV");
  EXPECT_EQ(GetPrintModeId(3), 18u);
  EXPECT_EQ(FindPrintModeIndex(19), 4);
  EXPECT_EQ(FindPrintModeIndex(17), -1);  // a mode the list does not offer
  EXPECT_EQ(GetOptionCount(kLaminateModeList), 5);
  EXPECT_EQ(FindOptionIndex(kLaminateModeList, 0), 1);
  EXPECT_EQ(GetOptionName(kInlineTypeList, 2), u"Type B");
  EXPECT_EQ(FindOptionIndex(kCoercivityList, 255), 2);
  // List 8 has no options, and the name asked for at index 3 of list 1 comes back empty.
  EXPECT_EQ(GetOptionCount(8), 0);
  EXPECT_EQ(GetOptionName(1, 3), u"");
  EXPECT_EQ(GetDefaultInkIndex(), 0);
  // The default side index maps back to side id 1.
  EXPECT_EQ(GetSideId(GetDefaultSideIndex()), 1u);
}

TEST(EncodingsTest, ResinKAndIcOptionsBothWays) {
  // Each stored byte is split into checkbox choices and rebuilt; every value looped over must come
  // back exactly.
  for (BYTE value : {16, 17, 32, 33, 64}) EXPECT_EQ(ResinKUseOf(ResinKChoiceOf(value)), value) << int{value};
  // 0 is not among the values that round-trip; it comes back as 17.
  EXPECT_EQ(ResinKUseOf(ResinKChoiceOf(0)), 17);
  EXPECT_EQ(ResinKUseOf({true, true, false, true}), 64);  // Page split wins
  for (BYTE value : {0, 16, 17, 32, 33, 48, 49}) EXPECT_EQ(IcOptionOf(IcChoiceOf(value)), value) << int{value};
  // This combination of IC choices rebuilds to 0, as does the magnetic combination below.
  EXPECT_EQ(IcOptionOf({false, false, true}), 0);
  for (BYTE value : {0, 16, 17}) EXPECT_EQ(MagneticOptionOf(MagneticChoiceOf(value)), value) << int{value};
  EXPECT_EQ(MagneticOptionOf({false, true}), 0);
}

TEST(OptionItemsTest, HeaderItemsFillTheTableAndAnOverflowStopsIt) {
  OptionItemBuilder builder;
  // Room for two items, so the third AddPageHeaderItem overflows.
  AllocOptionTables(builder, 2);
  AddPageHeaderItem(builder, 100);
  AddPageHeaderItem(builder, 101);
  ASSERT_EQ(builder.items.size(), 2u);
  EXPECT_EQ(builder.items[1].pubId, 101);
  EXPECT_EQ(std::get<WORD>(builder.items[0].name), kHeaderItemName);
  EXPECT_EQ(builder.items[0].flags, OPTIF_CALLBACK);
  EXPECT_EQ(builder.items[0].selection, kHeaderItemIcon);
  EXPECT_EQ(BuildErrorText(builder), u"");
  AddPageHeaderItem(builder, 102);
  EXPECT_EQ(builder.error, BuildError::kItemTable);
  // The number in the message is the attempt that overflowed, 3.
  EXPECT_EQ(BuildErrorText(builder), u"ItemTable OverFlow!!\n( 3 )");
  AddPageHeaderItem(builder, 103);  // taken no more
  // Once the error is set further calls are not counted, so the attempts stay at 3.
  EXPECT_EQ(builder.itemAttempts, 3);

  OptionItemBuilder other;
  AllocOptionTables(other, 1);
  // Resetting the selection of item 100 in a builder with no items added reports an invalid
  // parameter.
  ResetItemSelection(other, 100);
  EXPECT_EQ(BuildErrorText(other), u"Invalid Parameter!!\n");
}

}  // namespace
}  // namespace zk::ui
