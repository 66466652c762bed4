// The context an owner draws an item in carries the control's font, fitted
// as the rest of the picture's text is: an owner that measures and writes
// its own text (a summary's label column) lays it out as the dialog does.
#include "platform/gdi/dc.h"
#include "platform/windows/dialogs.h"
#include "platform/windows/owner_draw.h"
#include "platform/windows/render/canvas.h"
#include "platform/windows/render/dialog_render.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr int kList = 51, kButton = 52;
constexpr char16_t kSample[] = u"ZK-710 Card Printer Driver";

struct Measured {
  int control;
  LONG width;
};
std::mutex measuredLock;
std::vector<Measured> measured;

INT_PTR Measuring(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SendDlgItemMessageW(dialog, kList, LB_ADDSTRING, 0, 1);
      return TRUE;
    case WM_MEASUREITEM:
      reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 16;
      return TRUE;
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      SIZE size{};
      GetTextExtentPoint32W(item.hDC, kSample, static_cast<INT>(std::char_traits<char16_t>::length(kSample)), &size);
      std::lock_guard guard(measuredLock);
      measured.push_back({static_cast<int>(item.CtlID), size.cx});
      return TRUE;
    }
    default:
      return FALSE;
  }
}

using OwnerDrawFontTest = zk::test::TempSysrootTest;

TEST_F(OwnerDrawFontTest, TheOwnersContextCarriesTheControlsFont) {
  DialogTemplate form;
  form.caption = u"Summary";
  form.fontFace = u"Arial";
  form.pointSize = 9;
  form.cx = 200;
  form.cy = 120;
  form.items = {{ControlClass::kListBox, kList, u"", LBS_OWNERDRAWFIXED, 10, 10, 120, 60},
                {ControlClass::kButton, kButton, u"Info", BS_OWNERDRAW, 140, 10, 50, 60}};
  HWND dialog = CreateDialogIndirectParamW(nullptr, &form, nullptr, &Measuring, 0);
  ASSERT_NE(dialog, nullptr);
  // The button is given a font of its own, as a page font is.
  LOGFONTW own{};
  own.lfHeight = 12;
  const std::u16string face = u"MS UI Gothic";
  face.copy(own.lfFaceName, LF_FACESIZE - 1);
  HFONT font = CreateFontIndirectW(&own);
  ASSERT_NE(font, nullptr);
  SendDlgItemMessageW(dialog, kButton, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  {
    std::lock_guard guard(measuredLock);
    measured.clear();
  }
  ASSERT_TRUE(zk::windows::RenderDialog(dialog));

  zk::windows::Canvas dialogFace(4, 4, u"Arial", 9);
  const LONG inDialogFace = dialogFace.Width(kSample);
  zk::windows::Canvas ownFace(4, 4, u"Arial", 9);
  ownFace.UseFont(face, own.lfHeight, own.lfWeight);
  const LONG inOwnFace = ownFace.Width(kSample);
  ASSERT_NE(inDialogFace, inOwnFace);
  std::lock_guard guard(measuredLock);
  ASSERT_EQ(measured.size(), 2u);
  for (const Measured& m : measured) {
    SCOPED_TRACE(m.control);
    EXPECT_EQ(m.width, m.control == kList ? inDialogFace : inOwnFace);
  }
  DestroyWindow(dialog);
  DeleteObject(font);
}

}  // namespace
