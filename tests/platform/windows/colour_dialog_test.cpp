// The colour dialog answered by the user: the colour it starts at, the
// fields hidden until asked for, a field that is no channel value, custom
// colours picked and added, and what comes back on OK and on Cancel.
#include "platform/windows/colour_dialog.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/ui_driver.h"
#include "tests/support/temp_sysroot.h"
#include "tests/support/ui_user.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>
#include <future>

namespace {

namespace driver = zk::windows::driver;
using zk::test::UiUser;

// What the caller of ChooseColorW ends with: its return value, rgbResult, and the custom array as
// the call left it, carried back from the worker thread.
struct Outcome {
  BOOL chosen;
  COLORREF colour;
  std::array<COLORREF, kCustomColourCount> custom;
};

// All zero but slot 3, which the dialog must list at index 3 as "10, 20, 30".
std::array<COLORREF, kCustomColourCount> Customs() {
  std::array<COLORREF, kCustomColourCount> custom{};
  custom[3] = RGB(10, 20, 30);
  return custom;
}

// ChooseColorW blocks until the dialog is answered, so it runs on its own thread while UiUser
// answers on this one. The custom array lives inside the lambda, so the pointer in the request
// stays valid for the whole call and the array is returned by value.
std::future<Outcome> Ask(DWORD flags, COLORREF start) {
  return std::async(std::launch::async, [=] {
    auto custom = Customs();
    CHOOSECOLORW request{sizeof(CHOOSECOLORW), nullptr, nullptr, start, custom.data(), flags, 0, nullptr, nullptr};
    const BOOL chosen = ChooseColorW(&request);
    return Outcome{chosen, request.rgbResult, custom};
  });
}

// Joins the three channel fields without spaces, e.g. "200,100,50", unlike the custom list's "10,
// 20, 30".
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
  // CC_FULLOPEN shows the channel fields at once. Without it, Define Custom Colours is enabled
  // unless CC_PREVENTFULLOPEN is set.
  const Case cases[] = {
      {CC_FULLOPEN, u"0,0,0", true, false},  // without CC_RGBINIT the start is black
      {CC_RGBINIT | CC_FULLOPEN, u"200,100,50", true, false},
      {CC_RGBINIT, u"200,100,50", false, true},
      {CC_RGBINIT | CC_PREVENTFULLOPEN, u"200,100,50", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    // A fresh UiUser for each case, so no expectation carries over into the next dialog.
    UiUser user;
    auto outcome = Ask(c.flags, RGB(200, 100, 50));
    user.Expect(u"Color", [&](const driver::DialogView& d) {
      EXPECT_EQ(Fields(d), c.fields);
      EXPECT_EQ(d.Control(kRedField)->visible, c.fieldsShown);
      EXPECT_EQ(d.Control(kDefineCustomColours)->enabled, c.defineEnabled);
      EXPECT_EQ(d.Control(kCustomColourList)->state.items.size(), 16u);
      EXPECT_EQ(d.Control(kCustomColourList)->state.items[3], u"10, 20, 30");
      EXPECT_TRUE(zk::windows::RenderDialog(d.handle).has_value());
      // Only when Define is enabled does pressing it have to reveal the channel fields.
      if (c.defineEnabled) {
        EXPECT_TRUE(driver::Press(d.handle, kDefineCustomColours));
        EXPECT_TRUE(driver::ViewOf(d.handle)->Control(kRedField)->visible);
      }
      // Every case cancels, so the outcome below checks what Cancel leaves.
      EXPECT_TRUE(driver::Press(d.handle, IDCANCEL));
    });
    ASSERT_TRUE(user.AnswerAll());
    const Outcome o = outcome.get();
    EXPECT_EQ(o.chosen, FALSE);
    // Holds even in the first case, where the dialog showed black because CC_RGBINIT was absent.
    EXPECT_EQ(o.colour, RGB(200, 100, 50));  // untouched by Cancel
  }
}

TEST(ColourDialogTest, OkTakesOnlyChannelValuesAndGivesBackTheCustomColours) {
  UiUser user;
  auto outcome = Ask(CC_FULLOPEN, 0);
  user.Expect(u"Color", [](const driver::DialogView& d) {
    // Out of range, negative, not a number and empty: OK must refuse each and leave the dialog
    // open.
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
    // Add stores the typed colour into the selected slot 3; red and blue are typed, and green
    // stays 20 from the slot.
    EXPECT_TRUE(driver::Press(d.handle, kAddCustomColour));
    EXPECT_EQ(driver::ViewOf(d.handle)->Control(kCustomColourList)->state.items[3], u"255, 20, 7");
    EXPECT_TRUE(driver::Press(d.handle, IDOK));
  });
  ASSERT_TRUE(user.AnswerAll());
  const Outcome o = outcome.get();
  EXPECT_EQ(o.chosen, TRUE);
  EXPECT_EQ(o.colour, RGB(255, 20, 7));
  // Only slot 3 of the returned custom array differs from what was passed in.
  auto expected = Customs();
  expected[3] = RGB(255, 20, 7);
  EXPECT_EQ(o.custom, expected);
}

// The swatches the user can see checked, as indices into the basic colours.
std::vector<std::size_t> Checked(const driver::DialogView& d) {
  std::vector<std::size_t> checked;
  // One control per basic colour, with ids running on from kFirstBasicColour in the order of
  // kBasicColours.
  for (std::size_t i = 0; i < kBasicColours.size(); ++i) {
    if (d.Control(kFirstBasicColour + static_cast<int>(i))->state.checked) checked.push_back(i);
  }
  return checked;
}

std::size_t BasicIndex(COLORREF colour) {
  // A colour that is not a basic one gives kBasicColours.size(), because find returns end.
  return static_cast<std::size_t>(std::find(kBasicColours.begin(), kBasicColours.end(), colour) - kBasicColours.begin());
}

TEST(ColourDialogTest, TheBasicColoursAreShownAndPickedByAClick) {
  UiUser user;
  auto outcome = Ask(CC_RGBINIT, RGB(0, 128, 0));
  user.Expect(u"Color", [](const driver::DialogView& d) {
    // The start colour is a basic one: its swatch is the chosen one.
    EXPECT_EQ(Checked(d), (std::vector<std::size_t>{BasicIndex(RGB(0, 128, 0))}));
    // A swatch's text is its channel values.
    EXPECT_EQ(d.Text(kFirstBasicColour + 8), u"255, 0, 0");
    // Each swatch shows its colour, in the middle of its box.
    const auto picture = zk::windows::RenderDialog(d.handle);
    ASSERT_TRUE(picture.has_value());
    const auto layout = zk::windows::LayoutOf(d.handle);
    ASSERT_TRUE(layout.has_value());
    for (std::size_t i = 0; i < kBasicColours.size(); ++i) {
      SCOPED_TRACE(i);
      const auto item = std::find_if(layout->items.begin(), layout->items.end(),
                                     [&](const DialogItem& it) { return it.id == kFirstBasicColour + static_cast<int>(i); });
      ASSERT_NE(item, layout->items.end());
      const auto box = zk::windows::ItemRect(*item);
      // The picture's rgb holds 3 bytes per pixel, row by row. For example, a centre at x 10, y 2
      // in a picture 100 wide starts at (2*100+10)*3 = 630.
      const std::size_t at = (static_cast<std::size_t>((box.top + box.bottom) / 2) * picture->width +
                              static_cast<std::size_t>((box.left + box.right) / 2)) * 3;
      EXPECT_EQ(RGB(picture->rgb[at], picture->rgb[at + 1], picture->rgb[at + 2]), kBasicColours[i]);
    }
    struct Pick {
      const char* name;
      std::function<bool()> act;
      std::u16string fields;
      std::vector<std::size_t> checked;
    };
    // Run in order, so each pick must clear the previous check. A custom colour that matches no
    // basic colour leaves nothing checked.
    const Pick picks[] = {
        {"a basic colour", [&] { return driver::Press(d.handle, kFirstBasicColour + 8); }, u"255,0,0", {8}},
        {"another", [&] { return driver::Press(d.handle, kFirstBasicColour + 47); }, u"255,255,255", {47}},
        {"a custom colour that is none of them", [&] { return driver::Select(d.handle, kCustomColourList, 3); },
         u"10,20,30", {}},
        {"blue", [&] { return driver::Press(d.handle, kFirstBasicColour + 13); }, u"0,0,255", {13}},
    };
    for (const Pick& pick : picks) {
      SCOPED_TRACE(pick.name);
      EXPECT_TRUE(pick.act());
      const auto now = driver::ViewOf(d.handle);
      EXPECT_EQ(Fields(*now), pick.fields);
      EXPECT_EQ(Checked(*now), pick.checked);
    }
    EXPECT_TRUE(driver::Press(d.handle, IDOK));
  });
  ASSERT_TRUE(user.AnswerAll());
  const Outcome o = outcome.get();
  EXPECT_EQ(o.chosen, TRUE);
  // OK returns the last pick, blue.
  EXPECT_EQ(o.colour, RGB(0, 0, 255));
}

TEST(ColourDialogTest, ARequestWithoutCustomColoursIsRefused) {
  // No custom colour array: refused before any dialog opens.
  CHOOSECOLORW request{sizeof(CHOOSECOLORW), nullptr, nullptr, 0, nullptr, CC_FULLOPEN, 0, nullptr, nullptr};
  EXPECT_EQ(ChooseColorW(&request), FALSE);
  EXPECT_EQ(CommDlgExtendedError(), CDERR_INITIALIZATION);
  EXPECT_TRUE(driver::OpenDialogs().empty());
}

}  // namespace
