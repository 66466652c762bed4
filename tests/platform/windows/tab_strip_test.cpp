// A single-row tab strip: tabs that fit share its width as they always did;
// tabs that overflow keep their width, with a pair of scroll arrows at the
// strip's right end that scroll it without picking a tab, and a tab picked
// (by a click, the arrow keys or the program) scrolls into view. What is
// drawn, what a click hits and what the model scrolls agree.
#include "platform/windows/dialogs.h"
#include "platform/windows/render/canvas.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/scroll_controls.h"
#include "platform/windows/tab_strip.h"
#include "platform/windows/ui_driver.h"
#include "tests/platform/windows/modal_dialog.h"
#include "tests/platform/windows/picture_pixels.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace driver = zk::windows::driver;
using zk::test::ModalDialog;
using zk::windows::TabStripLayout;

constexpr int kPages = 10;
const std::vector<std::u16string> kTitles{u"状態表示", u"プリンタ設定", u"再転写設定", u"反り矯正設定",
                                          u"メディア設定", u"プロパティ", u"プリンタ選択", u"その他"};

DialogTemplate Form(int width) {
  DialogTemplate form;
  form.caption = u"Form";
  form.fontFace = u"Arial";
  form.pointSize = 9;
  form.cx = width + 20;
  form.cy = 60;
  form.items = {{ControlClass::kTab, kPages, u"", WS_TABSTOP, 10, 10, width, 40}};
  return form;
}

void Fill(HWND dialog) {
  for (std::size_t i = 0; i < kTitles.size(); ++i) {
    TCITEMW tab{TCIF_TEXT, 0, 0, const_cast<WCHAR*>(kTitles[i].c_str()), 0, 0, 0};
    SendDlgItemMessageW(dialog, kPages, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&tab));
  }
}

class TabStripTest : public zk::test::TempSysrootTest {
 public:
  void Open(int width) {
    form_ = Form(width);
    dialog_ = std::make_unique<ModalDialog>(form_, &Fill);
    ASSERT_NE(dialog_->Handle(), nullptr);
  }
  HWND Dialog() const { return dialog_->Handle(); }
  driver::ControlView Tabs() const { return *driver::ViewOf(Dialog())->Control(kPages); }
  zk::windows::PixelRect Strip() const { return zk::windows::ItemRect(form_.items[0]); }
  // The strip as the model lays it out now.
  TabStripLayout Layout() const {
    const auto tabs = Tabs();
    const auto measure = zk::windows::MeasureTabStrip(tabs.handle, tabs.state.items);
    EXPECT_TRUE(measure);
    return zk::windows::LayOutTabs(measure->labelWidths, measure->room, tabs.state.top);
  }
  zk::windows::TabHit HitAt(int x) const {
    return zk::windows::TabHitAt(Dialog(), Tabs(), form_.items[0], zk::windows::TopOrigin(), x, Strip().top + 5);
  }
  // The tab under each pixel along the strip, left to right, repeats dropped.
  std::vector<int> TabsAlong() const {
    std::vector<int> seen;
    for (int x = Strip().left; x < Strip().right; ++x) {
      const int tab = HitAt(x).tab;
      if (tab >= 0 && (seen.empty() || seen.back() != tab)) seen.push_back(tab);
    }
    return seen;
  }
  // Whether the selected tab shows whole, and a click on its middle hits it.
  void ExpectSelectionShown() const {
    const auto layout = Layout();
    const int selection = Tabs().state.selection;
    const auto span = layout.tabs.at(static_cast<std::size_t>(selection));
    EXPECT_GE(span.left, 0) << selection;
    EXPECT_LE(span.right, layout.shownRight) << selection;
    EXPECT_EQ(HitAt(Strip().left + (span.left + span.right) / 2).tab, selection);
  }

  DialogTemplate form_;
  std::unique_ptr<ModalDialog> dialog_;
};

TEST_F(TabStripTest, TabsThatFitShareTheStripAndTabsThatOverflowScrollBehindArrows) {
  struct Case {
    int width;  // dialog units
    bool overflow;
  };
  for (const Case c : {Case{400, false}, Case{300, false}, Case{240, true}, Case{120, true}}) {
    SCOPED_TRACE(c.width);
    Open(c.width);
    const auto layout = Layout();
    EXPECT_EQ(layout.arrows, c.overflow);
    const auto seen = TabsAlong();
    if (!c.overflow) {
      EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
      EXPECT_EQ(HitAt(Strip().right - 3).step, 0);
    } else {
      // The first tabs at their full width, cut at the arrows; the rest hidden.
      ASSERT_FALSE(seen.empty());
      EXPECT_EQ(seen.front(), 0);
      EXPECT_LT(seen.back(), 7);
      for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], static_cast<int>(i));
      // Each tab keeps its label's width and its margins.
      const auto measure = zk::windows::MeasureTabStrip(Tabs().handle, kTitles);
      ASSERT_TRUE(measure);
      for (std::size_t i = 0; i < kTitles.size(); ++i) {
        EXPECT_EQ(layout.tabs[i].right - layout.tabs[i].left, measure->labelWidths[i] + zk::windows::kTabMargin);
      }
      const int arrows = Strip().left + layout.shownRight;
      EXPECT_EQ(HitAt(arrows + 2).step, -1);
      EXPECT_EQ(HitAt(arrows + 2).tab, -1);
      EXPECT_EQ(HitAt(arrows + 2 * zk::windows::kTabArrowWidth - 2).step, 1);
      EXPECT_EQ(HitAt(arrows - 1).step, 0);
    }
    dialog_.reset();
  }
}

TEST_F(TabStripTest, TheArrowsScrollTheStripWithoutPickingATab) {
  Open(200);
  std::vector<int> firsts;
  for (int click = 0; click < 10; ++click) {
    ASSERT_TRUE(driver::ScrollBy(Dialog(), kPages, SB_LINERIGHT));
    firsts.push_back(Tabs().state.top);
  }
  const int last = Layout().lastFirst;
  ASSERT_GT(last, 1);
  ASSERT_LT(last, 7);
  EXPECT_EQ(firsts.front(), 1);
  EXPECT_EQ(firsts.back(), last);  // stops once the last tab shows whole
  EXPECT_EQ(TabsAlong().front(), last);
  EXPECT_EQ(TabsAlong().back(), 7);
  EXPECT_EQ(Tabs().state.selection, 0);
  for (int click = 0; click < 10; ++click) ASSERT_TRUE(driver::ScrollBy(Dialog(), kPages, SB_LINELEFT));
  EXPECT_EQ(Tabs().state.top, 0);
  EXPECT_EQ(TabsAlong().front(), 0);
  EXPECT_FALSE(driver::ScrollBy(Dialog(), kPages, SB_PAGEDOWN));
}

TEST_F(TabStripTest, ATabPickedByAClickTheKeysOrTheProgramScrollsIntoView) {
  const std::vector<std::pair<const char*, std::function<void(TabStripTest&, int)>>> ways{
      {"click", [](TabStripTest& t, int tab) { ASSERT_TRUE(driver::Select(t.Dialog(), kPages, tab)); }},
      {"keys",
       [](TabStripTest& t, int tab) {
         ASSERT_TRUE(driver::Select(t.Dialog(), kPages, t.Tabs().state.selection));  // the strip takes the keyboard
         while (t.Tabs().state.selection != tab) {
           const int before = t.Tabs().state.selection;
           ASSERT_TRUE(driver::Key(t.Dialog(), before < tab ? VK_RIGHT : VK_LEFT));
           ASSERT_NE(t.Tabs().state.selection, before);
           t.ExpectSelectionShown();
         }
       }},
      {"program",
       [](TabStripTest& t, int tab) { SendDlgItemMessageW(t.Dialog(), kPages, TCM_SETCURSEL, tab, 0); }},
  };
  for (const auto& [name, pick] : ways) {
    SCOPED_TRACE(name);
    Open(200);
    // Out to the last tab and back to the first.
    for (const int tab : {7, 3, 0}) {
      pick(*this, tab);
      ASSERT_EQ(Tabs().state.selection, tab);
      ExpectSelectionShown();
    }
    dialog_.reset();
  }
}

// A tab partly under the arrows is cut there: the arrows show whole, each
// with its ink, and the strip's picture moves when it scrolls.
TEST_F(TabStripTest, TheArrowsAreDrawnOverTheCutTabs) {
  Open(200);
  const auto before = zk::windows::RenderDialog(Dialog());
  ASSERT_TRUE(before);
  const auto layout = Layout();
  ASSERT_TRUE(layout.arrows);
  const int arrows = Strip().left + layout.shownRight, top = Strip().top;
  const int height = zk::windows::kLineHeight + 5;  // the arrows' own
  for (const int arrow : {0, 1}) {
    const int left = arrows + arrow * zk::windows::kTabArrowWidth;
    int ink = 0, face = 0;
    for (int y = top + 1; y < top + height; ++y) {
      for (int x = left + 1; x < left + zk::windows::kTabArrowWidth - 1; ++x) {
        if (zk::test::DarkAt(*before, x, y, 80)) ++ink;
        if (zk::test::PixelAt(*before, x, y) == 0xE1E1E1) ++face;
      }
    }
    EXPECT_GE(ink, 6) << arrow;    // the arrow's triangle
    EXPECT_GT(face, 60) << arrow;  // no label drawn under it
  }
  ASSERT_TRUE(driver::ScrollBy(Dialog(), kPages, SB_LINERIGHT));
  const auto after = zk::windows::RenderDialog(Dialog());
  ASSERT_TRUE(after);
  int changed = 0;
  for (int x = Strip().left; x < arrows; ++x) {
    changed += zk::test::PixelAt(*before, x, top + 8) != zk::test::PixelAt(*after, x, top + 8);
  }
  EXPECT_GT(changed, 10);
}

}  // namespace
