// Pictures of what is no dialog: a popup menu's rows (highlight, tick,
// grey, separator) and where the pointer falls in them, a notification
// icon at the size the tray gives, and a combo box's open list.
#include "platform/windows/render/menu_render.h"
#include "platform/windows/render/notify_icon_render.h"
#include "tests/platform/windows/modal_dialog.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>
#include <tuple>

namespace {

using zk::windows::MenuItemView;
using zk::windows::MenuView;
using zk::windows::RenderedWindow;

using Pixel = std::tuple<int, int, int>;
constexpr Pixel kHighlight{0, 120, 215};
constexpr Pixel kBlack{0, 0, 0};
constexpr Pixel kGrey{160, 160, 160};
constexpr Pixel kWhite{255, 255, 255};

Pixel At(const RenderedWindow& picture, int x, int y) {
  const auto* p = &picture.rgb[(static_cast<std::size_t>(y) * picture.width + static_cast<std::size_t>(x)) * 3];
  return {p[0], p[1], p[2]};
}

// How many pixels of the band [top, bottom) x [left, right) have `colour`.
int Count(const RenderedWindow& picture, int left, int top, int right, int bottom, Pixel colour) {
  int count = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) count += At(picture, x, y) == colour ? 1 : 0;
  }
  return count;
}

// Open, a separator, Pause (checked), Delete (greyed): rows 2-24, 24-33,
// 33-55, 55-77 below the top margin.
MenuView Menu() {
  MenuView menu;
  menu.rect = {300, 200, 300 + 160, 200 + 2 * zk::windows::kMenuMargin + 3 * zk::windows::kMenuItemHeight +
                                        zk::windows::kMenuSeparatorHeight};
  menu.items = {MenuItemView{1, u"Open", true, false, false}, MenuItemView{0, u"", true, false, true},
                MenuItemView{2, u"Pause", true, true, false}, MenuItemView{3, u"Delete", false, false, false}};
  return menu;
}

constexpr int kOpenTop = 2, kRuleTop = 24, kPauseTop = 33, kDeleteTop = 55, kEnd = 77;

TEST(PopupRenderTest, AMenuShowsItsRowsAsTheModelKeepsThem) {
  const MenuView menu = Menu();
  const auto plain = zk::windows::RenderMenu(menu, -1);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->width, 160u);
  EXPECT_EQ(plain->height, static_cast<std::uint32_t>(kEnd + zk::windows::kMenuMargin));
  // Nothing is highlighted; the enabled texts are black, the greyed one grey.
  EXPECT_EQ(Count(*plain, 0, 0, 160, kEnd, kHighlight), 0);
  EXPECT_GT(Count(*plain, 24, kOpenTop, 160, kRuleTop, kBlack), 0);
  EXPECT_EQ(Count(*plain, 0, kDeleteTop, 160, kEnd, kBlack), 0);
  EXPECT_GT(Count(*plain, 24, kDeleteTop, 160, kEnd, kGrey), 0);
  // The separator is a line across the middle of its row, without text.
  EXPECT_GT(Count(*plain, 24, kRuleTop + 4, 150, kRuleTop + 5, {200, 200, 200}), 100);
  EXPECT_EQ(Count(*plain, 0, kRuleTop, 160, kPauseTop, kBlack), 0);
  // Only the checked item has a tick in the column left of the texts.
  EXPECT_GT(Count(*plain, 4, kPauseTop, 22, kDeleteTop, kBlack), 5);
  EXPECT_EQ(Count(*plain, 4, kOpenTop, 22, kRuleTop, kBlack), 0);

  struct Case {
    int highlighted;
    int litTop, litBottom;  // the band that shows the highlight, empty for none
    Pixel text;             // its text's colour on the highlight
  };
  // A greyed item (the keys reach it) lights with its text grey on the
  // highlight; a separator never lights.
  const Case cases[] = {{0, kOpenTop, kRuleTop, kWhite},
                        {2, kPauseTop, kDeleteTop, kWhite},
                        {3, kDeleteTop, kEnd, kGrey},
                        {1, 0, 0, kBlack}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.highlighted);
    const auto lit = zk::windows::RenderMenu(menu, c.highlighted);
    ASSERT_TRUE(lit);
    const int inBand = Count(*lit, 0, c.litTop, 160, c.litBottom, kHighlight);
    EXPECT_EQ(Count(*lit, 0, 0, 160, kEnd, kHighlight), inBand);  // nowhere else
    if (c.litBottom > c.litTop) {
      EXPECT_GT(inBand, (c.litBottom - c.litTop) * 100);
      EXPECT_GT(Count(*lit, 24, c.litTop, 160, c.litBottom, c.text), 0);
      EXPECT_EQ(Count(*lit, 24, c.litTop, 160, c.litBottom, c.text == kWhite ? kGrey : kWhite), 0);
    } else {
      EXPECT_EQ(lit->rgb, plain->rgb);
    }
  }
}

// An item's access mark is not drawn but its letter underlined ("&&" is an
// "&" and underlines nothing), and the default item is drawn bold.
TEST(PopupRenderTest, AnAccessKeyIsUnderlinedAndTheDefaultItemIsBold) {
  auto one = [](std::u16string text, bool isDefault) {
    MenuView menu;
    menu.rect = {0, 0, 160, 2 * zk::windows::kMenuMargin + zk::windows::kMenuItemHeight};
    menu.items = {MenuItemView{1, std::move(text), true, false, false, isDefault}};
    return *zk::windows::RenderMenu(menu, -1);
  };
  const RenderedWindow marked = one(u"&Open", false), plain = one(u"Open", false);
  ASSERT_EQ(marked.height, plain.height);
  const std::size_t row = static_cast<std::size_t>(plain.width) * 3;
  std::vector<int> differing;
  for (std::uint32_t y = 0; y < plain.height; ++y) {
    if (!std::equal(marked.rgb.begin() + y * row, marked.rgb.begin() + (y + 1) * row, plain.rgb.begin() + y * row)) {
      differing.push_back(static_cast<int>(y));
    }
  }
  // One line below the letters, under the "O" alone.
  ASSERT_EQ(differing.size(), 1u);
  const int under = differing.front();
  EXPECT_GT(under, kOpenTop + 8);
  EXPECT_LT(under, kRuleTop);
  EXPECT_GT(Count(marked, 24, under, 36, under + 1, kBlack), 4);
  EXPECT_EQ(Count(marked, 40, under, 160, under + 1, kBlack), 0);

  const RenderedWindow ampersand = one(u"R&&D", false);
  EXPECT_NE(ampersand.rgb, one(u"RD", false).rgb);
  EXPECT_EQ(Count(ampersand, 0, under, 160, under + 1, kBlack), 0);

  EXPECT_GT(Count(one(u"Open", true), 24, kOpenTop, 160, kRuleTop, kBlack),
            Count(plain, 24, kOpenTop, 160, kRuleTop, kBlack) + 10);
}

TEST(PopupRenderTest, ThePointerFindsTheRowItIsOn) {
  const MenuView menu = Menu();
  const std::pair<int, int> cases[] = {{0, -1},         {kOpenTop, 0}, {kRuleTop - 1, 0}, {kRuleTop, 1},
                                       {kPauseTop, 2},  {kEnd - 1, 3}, {kEnd, -1},        {-5, -1}};
  for (const auto& [y, index] : cases) {
    SCOPED_TRACE(y);
    EXPECT_EQ(zk::windows::MenuItemAt(menu, y), index);
  }
}

TEST(PopupRenderTest, ANotificationIconFillsTheSizeTheTrayGives) {
  zk::windows::NotifyIconView icon;
  icon.tip = u"Sarnel status";
  const Pixel face{240, 240, 240}, disc{0, 84, 153};
  const std::pair<int, int> sizes[] = {{zk::windows::kTrayIconSize, zk::windows::kTrayIconSize}, {40, 24}, {16, 16}};
  for (const auto& [width, height] : sizes) {
    SCOPED_TRACE(width);
    const auto picture = zk::windows::RenderNotifyIcon(icon, width, height);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, static_cast<std::uint32_t>(width));
    ASSERT_EQ(picture->height, static_cast<std::uint32_t>(height));
    // A round icon in the middle: the corners show the face, the middle
    // row the disc and the white letter on it.
    EXPECT_EQ(At(*picture, 0, 0), face);
    EXPECT_EQ(At(*picture, width - 1, height - 1), face);
    const int middle = height / 2;
    EXPECT_GT(Count(*picture, 0, middle, width, middle + 1, disc), 0);
    EXPECT_GT(Count(*picture, 0, 0, width, height, kWhite), 0);
    // A wide icon stays round: its far left and right show the face.
    if (width > height) {
      EXPECT_EQ(At(*picture, 1, middle), face);
    }
  }
  EXPECT_FALSE(zk::windows::RenderNotifyIcon(icon, 0, 22));
  // A tip that begins with a character outside the basic plane still draws.
  icon.tip = u"\U0001F5A8 printer";
  EXPECT_TRUE(zk::windows::RenderNotifyIcon(icon, 22, 22));
}

class DropListRenderTest : public zk::test::TempSysrootTest {};

TEST_F(DropListRenderTest, TheOpenListMarksTheRowTheUserIsOn) {
  constexpr int kColour = 13;
  DialogTemplate form;
  form.caption = u"Colours";
  form.fontFace = u"Arial";
  form.pointSize = 9;
  form.cx = 120;
  form.cy = 90;
  form.items = {{ControlClass::kComboBox, kColour, u"", CBS_DROPDOWNLIST | WS_TABSTOP, 10, 10, 80, 60}};
  zk::test::ModalDialog dialog(form, [](HWND d) {
    for (const char16_t* colour : {u"Red", u"Green", u"Blue"}) {
      SendDlgItemMessageW(d, kColour, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(colour));
    }
  });
  ASSERT_NE(dialog.Handle(), nullptr);
  const auto state = zk::windows::StateOf(dialog.Item(kColour));
  ASSERT_TRUE(state);
  // Under the closed box, as wide.
  const auto box = zk::windows::HitRect(form.items[0]);
  const auto list = zk::windows::DropListRect(form.items[0]);
  EXPECT_EQ(list.top, box.bottom);
  EXPECT_EQ(list.left, box.left);
  EXPECT_EQ(list.right, box.right);
  const int width = list.right - list.left, height = list.bottom - list.top;
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    const auto picture = zk::windows::RenderDropList(dialog.Handle(), *state, row, width, height);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, static_cast<std::uint32_t>(width));
    // Every highlighted pixel lies in the rows that the pointer finds as
    // this one.
    int lit = 0;
    for (int y = 0; y < height; ++y) {
      const int here = Count(*picture, 0, y, width, y + 1, kHighlight);
      if (here > 0) {
        EXPECT_EQ(zk::windows::DropRowAt(y), row) << y;
      }
      lit += here;
    }
    EXPECT_GT(lit, width * 10);
  }
  const auto none = zk::windows::RenderDropList(dialog.Handle(), *state, -1, width, height);
  ASSERT_TRUE(none);
  EXPECT_EQ(Count(*none, 0, 0, width, height, kHighlight), 0);
  EXPECT_EQ(zk::windows::DropRowAt(0), -1);
}

}  // namespace
