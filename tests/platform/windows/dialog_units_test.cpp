// A dialog's units come from its font as the renderer draws it: a box 8n
// units tall holds n lines of the dialog's font, for every face the suite's
// dialogs name; and a font keeps its width at every size.
#include "platform/windows/control_look.h"
#include "platform/windows/dialogs.h"
#include "platform/windows/render/canvas.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/text/utf.h"
#include "tests/platform/windows/picture_pixels.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int kLines = 40;

INT_PTR Plain(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

std::u16string LinesOf(int n) {
  std::u16string text;
  for (int i = 1; i <= n; ++i) text += (i > 1 ? u"\n" : u"") + (u"Line " + zk::text::Widen(std::to_string(i)) + u" 行");
  return text;
}

using DialogUnitsTest = zk::test::TempSysrootTest;

TEST_F(DialogUnitsTest, ABoxEightUnitsANLineTallHoldsThatManyLinesInEveryDialogFace) {
  const struct {
    const char16_t* face;
    int points;
  } faces[] = {{u"Arial", 9}, {u"Arial", 8}, {u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF", 9}, {u"MS UI Gothic", 9},
               {u"SimSun", 9}};
  for (const auto& f : faces) {
    SCOPED_TRACE(zk::text::Narrow(f.face) + " " + std::to_string(f.points));
    for (int n = 1; n <= 5; ++n) {
      DialogTemplate form;
      form.caption = u"Units";
      form.fontFace = f.face;
      form.pointSize = f.points;
      form.cx = 200;
      form.cy = 8 * n + 20;
      form.items = {{ControlClass::kStatic, kLines, LinesOf(n), SS_LEFT, 10, 10, 180, 8 * n}};
      HWND dialog = CreateDialogIndirectParamW(nullptr, &form, nullptr, &Plain, 0);
      ASSERT_NE(dialog, nullptr);
      // The units are the font's line as the picture steps its lines.
      zk::windows::Canvas canvas(1, 1, f.face, f.points);
      EXPECT_EQ(zk::windows::LayoutOf(dialog)->units.lineHeight, canvas.LineStep());
      EXPECT_EQ(zk::windows::TextShowsInFull(dialog, kLines), true) << n << " lines";
      // The last line's ink is drawn inside the box, none below it.
      const auto picture = zk::windows::RenderDialog(dialog);
      ASSERT_TRUE(picture);
      const auto box = zk::windows::ItemRect(zk::windows::LayoutOf(dialog)->items[0]);
      const int lastTop = box.top + (n - 1) * canvas.LineStep();
      int inked = 0;
      for (int y = lastTop; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x) inked += zk::test::DarkAt(*picture, x, y, 90) ? 1 : 0;
      }
      EXPECT_GT(inked, 20) << n << " lines";
      // One line more does not fit.
      SetDlgItemTextW(dialog, kLines, LinesOf(n + 1).c_str());
      EXPECT_EQ(zk::windows::TextShowsInFull(dialog, kLines), false) << n + 1 << " lines";
      DestroyWindow(dialog);
    }
  }
}

// A font larger than the dialog's (a caption's, a page's own) is as wide as
// its size makes it, not squeezed to the dialog's letter width.
TEST_F(DialogUnitsTest, AFontKeepsItsWidthAtEverySize) {
  for (const char16_t* face : {u"Arial", u"MS UI Gothic"}) {
    SCOPED_TRACE(zk::text::Narrow(face));
    for (const int points : {8, 9, 11, 14}) {
      const int em = zk::windows::PointsToPixels(points);
      const auto measured = zk::windows::MeasureFace(face, -em);
      ASSERT_TRUE(measured) << points;
      EXPECT_NEAR(measured->letterWidth, zk::windows::LetterWidthAt(em), 0.1) << points;
    }
  }
}

}  // namespace
