// The colour dialog answered by the user: the colour it starts at, the
// fields hidden until asked for, a field that is no channel value, custom
// colours picked and added, and what comes back on OK and on Cancel.
#include "platform/windows/colour_dialog.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/ui_driver.h"
#include "tests/support/temp_sysroot.h"
#include "tests/support/ui_user.h"

#include <gtest/gtest.h>

#include <array>
#include <future>

namespace {

namespace driver = zk::windows::driver;
using zk::test::UiUser;

struct Outcome {
  BOOL chosen;
  COLORREF colour;
  std::array<COLORREF, kCustomColourCount> custom;
};

std::array<COLORREF, kCustomColourCount> Customs() {
  std::array<COLORREF, kCustomColourCount> custom{};
  custom[3] = RGB(10, 20, 30);
  return custom;
}

std::future<Outcome> Ask(DWORD flags, COLORREF start) {
  return std::async(std::launch::async, [=] {
    auto custom = Customs();
    CHOOSECOLORW request{sizeof(CHOOSECOLORW), nullptr, nullptr, start, custom.data(), flags, 0, nullptr, nullptr};
    const BOOL chosen = ChooseColorW(&request);
    return Outcome{chosen, request.rgbResult, custom};
  });
}

std::u16string Fields(const driver::DialogView& d) {
  return d.Text(kRedField) + u"," + d.Text(kGreenField) + u"," + d.Text(kBlueField);
}

TEST(ColourDialogTest, StartsWhereAskedAndOpensFullOnlyWhenAsked) {
  struct Case {
    DWORD flags;
    std::u16string fields;
    bool fieldsShown;
    bool defineEnabled;
  };
  const Case cases[] = {
      {CC_FULLOPEN, u"0,0,0", true, false},  // without CC_RGBINIT the start is black
      {CC_RGBINIT | CC_FULLOPEN, u"200,100,50", true, false},
      {CC_RGBINIT, u"200,100,50", false, true},
      {CC_RGBINIT | CC_PREVENTFULLOPEN, u"200,100,50", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    UiUser user;
    auto outcome = Ask(c.flags, RGB(200, 100, 50));
    user.Expect(u"Color", [&](const driver::DialogView& d) {
      EXPECT_EQ(Fields(d), c.fields);
      EXPECT_EQ(d.Control(kRedField)->visible, c.fieldsShown);
      EXPECT_EQ(d.Control(kDefineCustomColours)->enabled, c.defineEnabled);
      EXPECT_EQ(d.Control(kCustomColourList)->state.items.size(), 16u);
      EXPECT_EQ(d.Control(kCustomColourList)->state.items[3], u"10, 20, 30");
      EXPECT_TRUE(zk::windows::RenderDialog(d.handle).has_value());
      if (c.defineEnabled) {
        EXPECT_TRUE(driver::Press(d.handle, kDefineCustomColours));
        EXPECT_TRUE(driver::ViewOf(d.handle)->Control(kRedField)->visible);
      }
      EXPECT_TRUE(driver::Press(d.handle, IDCANCEL));
    });
    ASSERT_TRUE(user.AnswerAll());
    const Outcome o = outcome.get();
    EXPECT_EQ(o.chosen, FALSE);
    EXPECT_EQ(o.colour, RGB(200, 100, 50));  // untouched by Cancel
  }
}

TEST(ColourDialogTest, OkTakesOnlyChannelValuesAndGivesBackTheCustomColours) {
  UiUser user;
  auto outcome = Ask(CC_FULLOPEN, 0);
  user.Expect(u"Color", [](const driver::DialogView& d) {
    for (const char16_t* bad : {u"256", u"-1", u"1a", u""}) {
      SCOPED_TRACE(zk::text::Narrow(bad));
      EXPECT_TRUE(driver::Type(d.handle, kGreenField, bad));
      EXPECT_TRUE(driver::Press(d.handle, IDOK));
      EXPECT_TRUE(IsWindow(d.handle));  // still open
    }
    // A custom colour picked fills the fields.
    EXPECT_TRUE(driver::Select(d.handle, kCustomColourList, 3));
    EXPECT_EQ(Fields(*driver::ViewOf(d.handle)), u"10,20,30");
    // Typed, added to the selected custom colour, and chosen.
    EXPECT_TRUE(driver::Type(d.handle, kRedField, u"255"));
    EXPECT_TRUE(driver::Type(d.handle, kBlueField, u"7"));
    EXPECT_TRUE(driver::Press(d.handle, kAddCustomColour));
    EXPECT_EQ(driver::ViewOf(d.handle)->Control(kCustomColourList)->state.items[3], u"255, 20, 7");
    EXPECT_TRUE(driver::Press(d.handle, IDOK));
  });
  ASSERT_TRUE(user.AnswerAll());
  const Outcome o = outcome.get();
  EXPECT_EQ(o.chosen, TRUE);
  EXPECT_EQ(o.colour, RGB(255, 20, 7));
  auto expected = Customs();
  expected[3] = RGB(255, 20, 7);
  EXPECT_EQ(o.custom, expected);
}

TEST(ColourDialogTest, ARequestWithoutCustomColoursIsRefused) {
  CHOOSECOLORW request{sizeof(CHOOSECOLORW), nullptr, nullptr, 0, nullptr, CC_FULLOPEN, 0, nullptr, nullptr};
  EXPECT_EQ(ChooseColorW(&request), FALSE);
  EXPECT_EQ(CommDlgExtendedError(), CDERR_INITIALIZATION);
  EXPECT_TRUE(driver::OpenDialogs().empty());
}

}  // namespace
