// A tab strip with more tabs than its width holds keeps every tab on the
// strip, in order, where a click can reach it.
#include "platform/windows/dialogs.h"
#include "platform/windows/render/dialog_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kPages = 10;

INT_PTR Quiet(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

// The tab under each pixel along the strip, left to right, repeats dropped.
std::vector<int> TabsAlong(HWND dialog, const std::vector<std::u16string>& titles) {
  const auto layout = zk::windows::LayoutOf(dialog);
  const auto item = std::find_if(layout->items.begin(), layout->items.end(),
                                 [](const DialogItem& i) { return i.id == kPages; });
  const auto strip = zk::windows::ItemRect(*item);
  std::vector<int> seen;
  for (int x = strip.left; x < strip.right; ++x) {
    const int tab = zk::windows::TabAt(dialog, titles, *item, zk::windows::TopOrigin(), x, strip.top + 5);
    if (tab >= 0 && (seen.empty() || seen.back() != tab)) seen.push_back(tab);
  }
  return seen;
}

TEST(TabStripTest, EveryTabStaysOnAStripTooNarrowForThemAll) {
  const std::vector<std::u16string> titles{u"状態表示", u"プリンタ設定", u"再転写設定", u"反り矯正設定",
                                           u"メディア設定", u"プロパティ", u"プリンタ選択", u"その他"};
  for (const int width : {400, 120}) {
    DialogTemplate form;
    form.caption = u"Form";
    form.cx = width + 20;
    form.cy = 60;
    form.items = {{ControlClass::kTab, kPages, u"", 0, 10, 10, width, 40}};
    HWND dialog = CreateDialogIndirectParamW(nullptr, &form, nullptr, &Quiet, 0);
    ASSERT_NE(dialog, nullptr);
    for (std::size_t i = 0; i < titles.size(); ++i) {
      TCITEMW tab{TCIF_TEXT, 0, 0, const_cast<WCHAR*>(titles[i].c_str()), 0, 0, 0};
      SendDlgItemMessageW(dialog, kPages, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&tab));
    }
    EXPECT_EQ(TabsAlong(dialog, titles), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7})) << width;
    DestroyWindow(dialog);
  }
}

}  // namespace
