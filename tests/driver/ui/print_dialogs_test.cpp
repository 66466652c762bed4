// The Print page's dialogs as the user meets them: opened from the page's
// buttons on a sheet of the loaded library, filled in, refused with the
// module's messages, and ended with OK (the working record takes the values)
// or Cancel (it keeps its own).
#include "driver/ui/area_rules.h"
#include "driver/ui/colour_preview.h"
#include "driver/ui/lut_rules.h"
#include "driver/ui/page_controls.h"
#include "driver/ui/preview_bitmap.h"
#include "driver/ui/print_dialogs.h"
#include "driver/ui/string_table.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/fixed_field.h"
#include "platform/windows/common_dialogs.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/shell_notify.h"
#include "platform/windows/window_info.h"
#include "tests/driver/ui/preview_pixels.h"
#include "tests/driver/ui/sheet_fixture.h"
#include "tests/support/ui_user.h"

#include <filesystem>
#include <fstream>

namespace zk::ui::test {
namespace {

using settings::PrivateDevmode;
namespace fs = std::filesystem;

// Opens the Print page with the area, colour and LUT blocks on and drives the page's sub-dialogs;
// `OpenPrintPage` sets `sheet_` and `page_`, which `OpenDialog` and `Accept` use, so it must run
// first.
class PrintDialogsTest : public SheetTest {
 protected:
  // The sheet on its Print page, the printer's settings the defaults with
  // the three blocks switched on, as `edit` changes them.
  void OpenPrintPage(const std::function<void(PrivateDevmode&)>& edit = {}) {
    // The three enable flags are set before `edit` runs, so a test's `edit` can still change them.
    AddPrinter([&](PrivateDevmode& dm) {
      dm.area.areaEnabled = 1;
      dm.color.colorEnabled = 1;
      dm.lut.lutEnabled = 1;
      if (edit) edit(dm);
    });
    sheet_ = OpenDocumentSheet();
    ASSERT_NE(sheet_, nullptr);
    page_ = ShowPage(sheet_, kPrintTab);
    ASSERT_NE(page_, nullptr);
  }

  // Presses the page's button; the dialog it opened.
  HWND OpenDialog(int button, std::u16string_view caption) {
    // `AwaitDialog` finds the new window by its caption, so the caption must match the dialog's
    // title exactly.
    EXPECT_TRUE(driver::Press(page_, button));
    return AwaitDialog(caption);
  }

  // Ends the dialog with OK or Cancel; the page is back in charge.
  static void End(HWND dialog, int button) {
    // After `EndSubDialog` the window must be gone; a refusal on OK would leave it open and fail
    // here.
    EndSubDialog(dialog, button);
    EXPECT_FALSE(IsWindow(dialog));
  }

  // Presses `button`, which must refuse with message `id`; the box answered.
  static void Refused(HWND dialog, int button, int id) {
    // The answer is registered before the press, so the message box is recognised by its
    // printer-name caption when it appears.
    zk::test::UiUser user;
    user.Expect(std::u16string(kCardPrinter), [id](const driver::DialogView& box) {
      EXPECT_EQ(box.Text(kMessageBoxTextId), LoadText(id));
      EXPECT_TRUE(driver::Press(box.handle, IDOK));
    });
    ASSERT_TRUE(driver::Press(dialog, button));
    ASSERT_TRUE(user.AnswerAll());
    // `AwaitIdle` lets the dialog finish its work after the box closes, before the test looks at
    // it.
    ASSERT_TRUE(windows::AwaitIdle(dialog));
  }

  // The sheet ended with OK: the record the document got.
  std::unique_ptr<PrivateDevmode> Accept() {
    EXPECT_EQ(Close(sheet_, IDOK), IDOK);
    return Output();
  }

  // `View` fetches a control's state, `Rows` the list's cells row by row, and `TextOf` the
  // control's text.
  static driver::ControlView View(HWND dialog, int id) { return Control(dialog, id); }
  static std::vector<std::vector<std::u16string>> Rows(HWND dialog, int id) { return View(dialog, id).state.cells; }
  static std::u16string TextOf(HWND dialog, int id) { return View(dialog, id).text; }

  HWND sheet_ = nullptr;
  HWND page_ = nullptr;
};

// --- Printing area ------------------------------------------------------------

void TypePlace(HWND dialog, const char16_t* x, const char16_t* y, const char16_t* w, const char16_t* h) {
  // Fills the four place fields in the order X, Y, width, height; Add reads them only when
  // pressed.
  ASSERT_TRUE(driver::Type(dialog, kAreaX, x));
  ASSERT_TRUE(driver::Type(dialog, kAreaY, y));
  ASSERT_TRUE(driver::Type(dialog, kAreaWidth, w));
  ASSERT_TRUE(driver::Type(dialog, kAreaHeight, h));
}

TEST_F(PrintDialogsTest, AreaAddChecksThePlaceOnTheCardInOrder) {
  struct Case {
    const char16_t *x, *y, *w, *h;
    int message;  // 0: added
  };
  // Each refused case trips the first failing check, so its message names it: 531 X, 532 Y, 533
  // width, 534 height, 535 X plus width, 536 Y plus height. X 87.40 with width 0.10 is added, but
  // 87.41 is refused; negative X and a trailing space are refused, while a leading space, "3." and
  // ".5" are read.
  const Case cases[] = {
      {u"87.40", u"0", u"0.10", u"1", 0},      {u"87.41", u"0", u"0.10", u"1", 531},
      {u"0", u"55.91", u"1", u"0.10", 532},    {u"0", u"0", u"abc", u"1", 533},
      {u"0", u"0", u"1", u"56.01", 534},       {u"10", u"0", u"80", u"1", 535},
      {u"0", u"10", u"1", u"50", 536},         {u"1.239", u" 2", u"3.", u".5", 0},
      {u"-1", u"0", u"1", u"1", 531},          {u"1 ", u"0", u"1", u"1", 531},
  };
  OpenPrintPage();
  const HWND dialog = OpenDialog(print::kAreaSettings, u"Printing area");
  ASSERT_NE(dialog, nullptr);
  // The dot list is a hidden twin of the visible list, kept row for row, which both size checks
  // after each case rely on.
  EXPECT_FALSE(View(dialog, area::kDotList).visible);
  EXPECT_EQ(TextOf(dialog, kAreaX), u"0.00");
  EXPECT_EQ(View(dialog, area::kList).state.columns,
            (std::vector<std::u16string>{u"", u"X", u"Y", u"W", u"H", u"Ink", u"Side"}));
  std::size_t rows = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(text::Narrow(std::u16string(c.x)) + " " + text::Narrow(std::u16string(c.w)));
    TypePlace(dialog, c.x, c.y, c.w, c.h);
    if (c.message != 0) {
      Refused(dialog, area::kAdd, c.message);
    } else {
      ASSERT_TRUE(driver::Press(dialog, area::kAdd));
      ++rows;
    }
    // A refused Add must leave both lists unchanged.
    EXPECT_EQ(Rows(dialog, area::kList).size(), rows);
    EXPECT_EQ(Rows(dialog, area::kDotList).size(), rows);
  }
  // Shown as typed, kept in dots; ink and side the selected values.
  EXPECT_EQ(Rows(dialog, area::kList)[0],
            (std::vector<std::u16string>{u"", u"87.40", u"0.00", u"0.10", u"1.00", u"1", u"1"}));
  // The dots fit round(mm × 300 / 25.4): 87.40 gives 1032.3, so 1032; 0.10 gives 1.18, so 1; 1.00
  // gives 11.8, so 12.
  EXPECT_EQ(Rows(dialog, area::kDotList)[0],
            (std::vector<std::u16string>{u"", u"1032", u"0", u"1", u"12", u"1", u"1"}));
  // 1.239 shows as 1.23, so the shown text is cut to two decimals, not rounded.
  EXPECT_EQ(Rows(dialog, area::kList)[1],
            (std::vector<std::u16string>{u"", u"1.23", u"2.00", u"3.00", u"0.50", u"1", u"1"}));
  End(dialog, IDCANCEL);
}

TEST_F(PrintDialogsTest, AreaRowsGoToTheRecordInDotsAndComeBackInMillimetres) {
  OpenPrintPage();
  HWND dialog = OpenDialog(print::kAreaSettings, u"Printing area");
  ASSERT_NE(dialog, nullptr);
  TypePlace(dialog, u"0", u"0", u"87.50", u"10.00");
  ASSERT_TRUE(driver::Select(dialog, area::kInk, 1));   // "2. YMCK"
  ASSERT_TRUE(driver::Select(dialog, area::kSide, 1));  // "2. Back"
  ASSERT_TRUE(driver::Press(dialog, area::kAdd));
  // OK hands the row to the working record; reopening the dialog shows it rebuilt from dots.
  End(dialog, IDOK);

  dialog = OpenDialog(print::kAreaSettings, u"Printing area");
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(Rows(dialog, area::kList).size(), 1u);
  // 87.50 mm was kept as 1033 dots (1033.46 rounded), which reads back as 1033 × 25.4 / 300 =
  // 87.457, shown as 87.46; likewise 10.00 gives 118 dots, shown as 9.99.
  EXPECT_EQ(Rows(dialog, area::kList)[0],
            (std::vector<std::u16string>{u"", u"0.00", u"0.00", u"87.46", u"9.99", u"2", u"2"}));
  End(dialog, IDOK);

  const auto dm = Accept();
  // A used slot starts with 1; every unused slot is {0, 0, 0, 0, 0, -1, -1}.
  EXPECT_EQ(dm->area.rects[0], (settings::PrintAreaRect{1, 0, 0, 1033, 118, 2, 2}));
  for (std::size_t i = 1; i < dm->area.rects.size(); ++i) {
    EXPECT_EQ(dm->area.rects[i], (settings::PrintAreaRect{0, 0, 0, 0, 0, -1, -1})) << i;
  }
  EXPECT_EQ(dm->area.areaEnabled, 1u);
}

TEST_F(PrintDialogsTest, EightRowsTurnAddOffAndTheSpInkLimitCountsPerSide) {
  // `areaRectLimit` 2 caps the SP-Ink2 rows on each side; the list as a whole holds at most eight
  // rows.
  OpenPrintPage([](PrivateDevmode& dm) { dm.job.areaRectLimit = 2; });
  const HWND dialog = OpenDialog(print::kAreaSettings, u"Printing area");
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(Enabled(dialog, area::kAdd));
  EXPECT_FALSE(Enabled(dialog, area::kDelete));
  EXPECT_FALSE(Enabled(dialog, area::kDeleteAll));
  TypePlace(dialog, u"1", u"1", u"1", u"1");
  // Two SP-Ink2 rows on the front reach the limit of 2 there.
  ASSERT_TRUE(driver::Press(dialog, area::kAdd));
  ASSERT_TRUE(driver::Press(dialog, area::kAdd));
  // Add goes off once the front has its two SP-Ink2 rows, while Delete All comes on.
  EXPECT_FALSE(Enabled(dialog, area::kAdd));
  EXPECT_TRUE(Enabled(dialog, area::kDeleteAll));
  ASSERT_TRUE(driver::Select(dialog, area::kSide, 1));  // the back has none yet
  EXPECT_TRUE(Enabled(dialog, area::kAdd));
  ASSERT_TRUE(driver::Select(dialog, area::kInk, 1));  // YMCK rows have no limit
  // Two front rows plus six YMCK back rows make eight, and Add goes off whatever the ink.
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(driver::Press(dialog, area::kAdd));
  EXPECT_EQ(Rows(dialog, area::kList).size(), 8u);
  EXPECT_FALSE(Enabled(dialog, area::kAdd));
  ASSERT_TRUE(driver::Select(dialog, area::kList, 3));
  // Deleting the highlighted fourth row drops it from both lists and makes Add usable again.
  ASSERT_TRUE(driver::Press(dialog, area::kDelete));
  EXPECT_EQ(Rows(dialog, area::kList).size(), 7u);
  EXPECT_EQ(Rows(dialog, area::kDotList).size(), 7u);
  EXPECT_TRUE(Enabled(dialog, area::kAdd));
  ASSERT_TRUE(driver::Press(dialog, area::kDeleteAll));
  EXPECT_TRUE(Rows(dialog, area::kList).empty());
  EXPECT_TRUE(Rows(dialog, area::kDotList).empty());
  EXPECT_FALSE(Enabled(dialog, area::kDelete));
  End(dialog, IDCANCEL);
}

TEST_F(PrintDialogsTest, EnergiesMustFallWithinRangeAndOkEmptiesTheRows) {
  struct Case {
    const char16_t *e1, *e2, *e3;
    bool accepted;
  };
  // Each refused case gets message 437 on OK and the dialog stays open; the fourth value does not
  // fit in 32 bits.
  const Case cases[] = {
      {u"100", u"150", u"50", false}, {u"200", u"0", u"0", false}, {u"256", u"1", u"1", false},
      {u"99999999999", u"1", u"1", false}, {u"1", u"1", u"1", true},
  };
  // A stored row in slot 2 and `levelA0` 77 let the test show that OK writes an empty row list and
  // leaves `levelA0` as it was.
  OpenPrintPage([](PrivateDevmode& dm) {
    dm.area.rects[2] = {1, 10, 20, 30, 40, 2, 1};
    dm.area.levelA0 = 77;
  });
  const HWND dialog = OpenDialog(print::kAreaSettings, u"Printing area");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(TextOf(dialog, kEnergy1), u"225");
  EXPECT_EQ(TextOf(dialog, kEnergy2), u"160");
  ASSERT_EQ(Rows(dialog, area::kDotList).size(), 1u);
  // Deletes the stored row first, so the accepted OK leaves every slot empty.
  ASSERT_TRUE(driver::Press(dialog, area::kDeleteAll));
  for (const Case& c : cases) {
    SCOPED_TRACE(text::Narrow(std::u16string(c.e1)) + " " + text::Narrow(std::u16string(c.e2)));
    ASSERT_TRUE(driver::Type(dialog, kEnergy1, c.e1));
    ASSERT_TRUE(driver::Type(dialog, kEnergy2, c.e2));
    ASSERT_TRUE(driver::Type(dialog, kEnergy3, c.e3));
    if (c.accepted) {
      End(dialog, IDOK);
    } else {
      Refused(dialog, IDOK, 437);
      EXPECT_TRUE(IsWindowVisible(dialog));
    }
  }
  const auto dm = Accept();
  // `levelA1` takes the three accepted energies.
  for (const auto& rect : dm->area.rects) EXPECT_EQ(rect, (settings::PrintAreaRect{0, 0, 0, 0, 0, -1, -1}));
  EXPECT_EQ(dm->area.levelA1, (std::array<DWORD, 3>{1, 1, 1}));
  EXPECT_EQ(dm->area.levelA0, 77u);
  EXPECT_EQ(dm->area.areaEnabled, 1u);
}

TEST_F(PrintDialogsTest, CancelLeavesEveryBlockAsItWas) {
  // One stored row, so Cancel on the area dialog must undo its Delete All.
  OpenPrintPage([](PrivateDevmode& dm) { dm.area.rects[0] = {1, 10, 20, 30, 40, 2, 1}; });
  struct Edit {
    int button;
    const char16_t* caption;
    std::function<void(HWND)> change;
  };
  // One change per dialog; the LUT change even goes through a refusal (442, no file) before its
  // Cancel.
  const Edit edits[] = {
      {print::kAreaSettings, u"Printing area",
       [](HWND d) {
         ASSERT_TRUE(driver::Press(d, area::kDeleteAll));
         ASSERT_TRUE(driver::Type(d, kEnergy1, u"200"));
       }},
      {print::kColorSettings, u"Color", [](HWND d) { ASSERT_TRUE(driver::Slide(d, color::kContrast, 50)); }},
      {print::kLutSettings, u"Look up table",
       [](HWND d) {
         ASSERT_TRUE(driver::Type(d, kLutNameEdit, u"x"));
         Refused(d, lut::kAdd, 442);
       }},
      {print::kDither, u"Dither", [](HWND d) { ASSERT_TRUE(driver::Slide(d, dither::kSlider, 11)); }},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(text::Narrow(std::u16string(e.caption)));
    const HWND dialog = OpenDialog(e.button, e.caption);
    ASSERT_NE(dialog, nullptr);
    e.change(dialog);
    End(dialog, IDCANCEL);
  }
  // The record must keep the stored row and the defaults in every block the cancelled dialogs
  // touched.
  const auto dm = Accept();
  auto expected = settings::test::DefaultRecord(kCardPrinter);
  EXPECT_EQ(dm->area.rects[0], (settings::PrintAreaRect{1, 10, 20, 30, 40, 2, 1}));
  EXPECT_EQ(dm->area.levelA1, expected->devmode.area.levelA1);
  EXPECT_EQ(dm->color.contrast, 0);
  EXPECT_EQ(dm->lut.lutNames, expected->devmode.lut.lutNames);
  EXPECT_EQ(dm->dither, expected->devmode.dither);
}

// --- Colour -------------------------------------------------------------------------

// The preview as the renderer draws the dialog.
std::vector<std::uint8_t> ShownPreview(HWND dialog) {
  const auto picture = windows::RenderDialog(dialog);
  return picture ? PreviewShown(*picture, PreviewBox(dialog)) : std::vector<std::uint8_t>{};
}

TEST_F(PrintDialogsTest, ColourPreviewIsTheDriversTransformAtTheSliders) {
  // The preview source is one 140 × 90, 24-bit bitmap, and there is no bitmap resource 201.
  const PreviewBitmap* bitmap = FindBitmapResource(kPreviewBitmapId);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->info.bmiHeader.biWidth, 140);
  EXPECT_EQ(bitmap->info.bmiHeader.biHeight, 90);
  EXPECT_EQ(bitmap->info.bmiHeader.biBitCount, 24);
  EXPECT_EQ(FindBitmapResource(201), nullptr);

  // Gamma is kept in tenths: 20 shows as "2.0".
  OpenPrintPage([](PrivateDevmode& dm) { dm.color.gamma = {20, 10, 10}; });
  const HWND dialog = OpenDialog(print::kColorSettings, u"Color");
  ASSERT_NE(dialog, nullptr);
  // The preview is a disabled control: drawn, but not usable.
  EXPECT_FALSE(Enabled(dialog, color::kPreview));
  EXPECT_EQ(TextOf(dialog, color::kGammaRedText), u"2.0");
  // Fields in the order this test uses: enable flag, brightness, contrast, three gammas, three
  // hues.
  EXPECT_EQ(ShownPreview(dialog), PreviewExpected({1, 0, 0, {20, 10, 10}, {0, 0, 0}}));

  struct Step {
    int slider;
    int position;
    int text;
    const char16_t* shown;
  };
  const Step steps[] = {
      {color::kBrightness, 40, color::kBrightnessText, u"40"},
      {color::kContrast, -60, color::kContrastText, u"-60"},
      {color::kGammaRed + 2, 25, color::kGammaRedText + 2, u"2.5"},
      {color::kHueRed, 80, color::kHueRedText, u"80"},
      {color::kHueRed + 1, -100, color::kHueRedText + 1, u"-100"},
  };
  // `expected` takes each slider move in turn, so each step compares the whole accumulated
  // setting, not only the last slider.
  settings::ColorSettings expected{1, 0, 0, {20, 10, 10}, {0, 0, 0}};
  for (const Step& s : steps) {
    ASSERT_TRUE(driver::Slide(dialog, s.slider, s.position));
    EXPECT_EQ(TextOf(dialog, s.text), s.shown);
    // Gamma and hue sliders are the red id plus 0 to 2; the same offset picks the array entry.
    if (s.slider == color::kBrightness) expected.brightness = s.position;
    if (s.slider == color::kContrast) expected.contrast = s.position;
    if (s.slider == color::kGammaRed + 2) expected.gamma[2] = s.position;
    if (s.slider == color::kHueRed) expected.hue[0] = s.position;
    if (s.slider == color::kHueRed + 1) expected.hue[1] = s.position;
    const auto shown = ShownPreview(dialog);
    EXPECT_EQ(shown, PreviewExpected(expected)) << s.slider;
  }
  // White and black stay at every setting.
  // The bottom row is the grey ramp: black at its left, white at its right.
  const auto shown = ShownPreview(dialog);
  ASSERT_EQ(shown.size(), kPreviewBytes);
  // The first three bytes are the bottom-left pixel and must be black; the bytes from 139 × 3 to
  // 140 × 3 are the bottom-right pixel and must be white, even after brightness 40, contrast -60
  // and the hue moves.
  EXPECT_EQ(std::vector<std::uint8_t>(shown.begin(), shown.begin() + 3), std::vector<std::uint8_t>(3, 0));
  EXPECT_EQ(std::vector<std::uint8_t>(shown.begin() + (kPreviewWidth - 1) * 3, shown.begin() + kPreviewWidth * 3),
            std::vector<std::uint8_t>(3, 255));
  End(dialog, IDOK);

  const auto dm = Accept();
  // OK writes exactly the accumulated settings.
  EXPECT_EQ(dm->color, expected);
}

TEST_F(PrintDialogsTest, ColourDefaultRestoresTheNeutralPicture) {
  // A non-neutral start: brightness 30, contrast -20, gammas 4.0, 5.0 and 6.0, hues 10, 20 and 30.
  OpenPrintPage([](PrivateDevmode& dm) { dm.color = {1, 30, -20, {40, 50, 60}, {10, 20, 30}}; });
  const HWND dialog = OpenDialog(print::kColorSettings, u"Color");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(TextOf(dialog, color::kBrightnessText), u"30");
  EXPECT_EQ(TextOf(dialog, color::kGammaRedText + 1), u"5.0");
  // Default resets the sliders and texts at once; the preview then equals the raw bitmap, so the
  // neutral setting leaves these pixels unchanged.
  ASSERT_TRUE(driver::Press(dialog, kDefaultButton));
  EXPECT_EQ(TextOf(dialog, color::kBrightnessText), u"0");
  EXPECT_EQ(TextOf(dialog, color::kGammaRedText), u"1.0");
  EXPECT_EQ(View(dialog, color::kGammaRed).state.position, 10);
  const PreviewBitmap* bitmap = FindBitmapResource(kPreviewBitmapId);
  EXPECT_EQ(ShownPreview(dialog), std::vector<std::uint8_t>(bitmap->pixels.begin(), bitmap->pixels.end()));
  End(dialog, IDOK);
  const auto dm = Accept();
  // Default keeps the enable flag at 1 and writes neutral values: each gamma at 10 ("1.0"), zero
  // elsewhere.
  EXPECT_EQ(dm->color, (settings::ColorSettings{1, 0, 0, {10, 10, 10}, {0, 0, 0}}));
}

// --- Look-up table ----------------------------------------------------------------

class LutDialogTest : public PrintDialogsTest {
 protected:
  // Writes a file of 800 commas, creating its directory first.
  static void WriteTable(const char16_t* path) {
    const auto host = *sysroot::HostPath(path);
    fs::create_directories(host.parent_path());
    std::ofstream(host) << std::string(800, ',');
  }
  // Picks the file through the Open dialog "Select..." shows.
  static void SelectFile(HWND dialog, const char16_t* path) {
    // Expects the Open dialog by caption, types the path and confirms; the file field then shows
    // the path.
    zk::test::UiUser user;
    user.Expect(u"Open", [path](const driver::DialogView& open) {
      EXPECT_TRUE(driver::Type(open.handle, kFileNameField, path));
      EXPECT_TRUE(driver::Press(open.handle, IDOK));
    });
    ASSERT_TRUE(driver::Press(dialog, kLutSelectButton));
    ASSERT_TRUE(user.AnswerAll());
    ASSERT_TRUE(windows::AwaitIdle(dialog));
  }
  // The check-box state of each LUT row, in row order.
  static std::vector<bool> Checks(HWND dialog) { return View(dialog, lut::kList).state.rowChecked; }
};

TEST_F(LutDialogTest, AddingNeedsANewNameAndAFile) {
  WriteTable(u"C:\\Luts\\warm.csv");
  OpenPrintPage();
  const HWND dialog = OpenDialog(print::kLutSettings, u"Look up table");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(View(dialog, lut::kList).state.columns, (std::vector<std::u16string>{u"", u"Name", u"Path"}));
  // The file field is read-only, so `SelectFile` is the only way to fill it here.
  EXPECT_TRUE(View(dialog, lut::kFile).readOnly);
  // Message 441 covers both a missing and a repeated name, 442 a missing file.
  Refused(dialog, lut::kAdd, 441);  // no name
  ASSERT_TRUE(driver::Type(dialog, kLutNameEdit, u"Warm"));
  Refused(dialog, lut::kAdd, 442);  // no file
  SelectFile(dialog, u"C:\\Luts\\warm.csv");
  EXPECT_EQ(TextOf(dialog, lut::kFile), u"C:\\Luts\\warm.csv");
  ASSERT_TRUE(driver::Press(dialog, lut::kAdd));
  Refused(dialog, lut::kAdd, 441);  // the same name again
  ASSERT_TRUE(driver::Type(dialog, kLutNameEdit, u"WARM"));  // case counts
  ASSERT_TRUE(driver::Press(dialog, lut::kAdd));
  EXPECT_EQ(Rows(dialog, lut::kList),
            (std::vector<std::vector<std::u16string>>{{u"", u"Warm", u"C:\\Luts\\warm.csv"},
                                                      {u"", u"WARM", u"C:\\Luts\\warm.csv"}}));
  // Checking row 1 makes it the chosen table; at OK `lutIndex` is 1, and slot 2 stays empty.
  ASSERT_TRUE(driver::CheckRow(dialog, lut::kList, 1));
  End(dialog, IDOK);
  const auto dm = Accept();
  EXPECT_EQ(text::FieldText(dm->lut.lutNames[0]), u"Warm");
  EXPECT_EQ(text::FieldText(dm->lut.lutNames[1]), u"WARM");
  EXPECT_EQ(text::FieldText(dm->lut.lutPaths[1]), u"C:\\Luts\\warm.csv");
  EXPECT_EQ(text::FieldText(dm->lut.lutNames[2]), u"");
  EXPECT_EQ(dm->lut.lutIndex, 1);
  EXPECT_EQ(dm->lut.lutEnabled, 1u);
}

// Fills the first `count` entries with names T0, T1, … and paths C:\Luts\t0.csv, …; each uses one
// digit, so `count` must stay at 10 or below.
void Entries(PrivateDevmode& dm, int count) {
  for (int i = 0; i < count; ++i) {
    text::CopyToField(dm.lut.lutNames[i], u"T" + std::u16string(1, static_cast<char16_t>(u'0' + i)));
    text::CopyToField(dm.lut.lutPaths[i], u"C:\\Luts\\t" + std::u16string(1, static_cast<char16_t>(u'0' + i)) + u".csv");
  }
}

TEST_F(LutDialogTest, OneRowAtMostIsCheckedAndItIsTheSelection) {
  OpenPrintPage([](PrivateDevmode& dm) {
    Entries(dm, 6);
    dm.lut.lutPaths[4].fill(0);  // the fifth entry is incomplete: the list stops before it
    dm.lut.lutIndex = 0;
  });
  const HWND dialog = OpenDialog(print::kLutSettings, u"Look up table");
  ASSERT_NE(dialog, nullptr);
  // Rows 0 to 3 are listed; `lutIndex` 0 checks row 0.
  EXPECT_EQ(Checks(dialog), (std::vector<bool>{true, false, false, false}));
  // Checking a row unchecks every other and puts its number into the index field.
  ASSERT_TRUE(driver::CheckRow(dialog, lut::kList, 2));
  EXPECT_EQ(Checks(dialog), (std::vector<bool>{false, false, true, false}));
  EXPECT_EQ(TextOf(dialog, lut::kIndex), u"2");
  ASSERT_TRUE(driver::CheckRow(dialog, lut::kList, 2));  // unchecking the only one
  EXPECT_EQ(Checks(dialog), (std::vector<bool>{false, false, false, false}));
  // With nothing checked the index shows -1.
  EXPECT_EQ(TextOf(dialog, lut::kIndex), u"-1");
  ASSERT_TRUE(driver::CheckRow(dialog, lut::kList, 3));
  // Checking row 3 and then row 1 leaves only row 1 checked.
  ASSERT_TRUE(driver::CheckRow(dialog, lut::kList, 1));
  // Deleting the highlighted row: the index follows the checked row.
  ASSERT_TRUE(driver::Select(dialog, lut::kList, 0));
  // Removing row 0 shifts T1 up to row 0 with its check, so the index becomes 0.
  ASSERT_TRUE(driver::Press(dialog, lut::kDelete));
  EXPECT_EQ(Checks(dialog), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(TextOf(dialog, lut::kIndex), u"0");
  End(dialog, IDOK);
  const auto dm = Accept();
  EXPECT_EQ(dm->lut.lutIndex, 0);
  EXPECT_EQ(text::FieldText(dm->lut.lutNames[0]), u"T1");
  EXPECT_EQ(text::FieldText(dm->lut.lutNames[2]), u"T3");
  EXPECT_EQ(text::FieldText(dm->lut.lutNames[3]), u"");  // the entries past the list are dropped
  EXPECT_EQ(text::FieldText(dm->lut.lutNames[5]), u"");
}

TEST_F(LutDialogTest, AnIndexPastTheRowsIsKeptUntilACheckBoxChanges) {
  OpenPrintPage([](PrivateDevmode& dm) {
    Entries(dm, 3);
    // Index 9 with only three rows, so no row can show as checked.
    dm.lut.lutIndex = 9;
  });
  HWND dialog = OpenDialog(print::kLutSettings, u"Look up table");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(Checks(dialog), (std::vector<bool>{false, false, false}));
  ASSERT_TRUE(driver::Select(dialog, lut::kList, 1));  // highlighting is no check
  // OK with no check-box change keeps the 9.
  End(dialog, IDOK);
  dialog = OpenDialog(print::kLutSettings, u"Look up table");
  ASSERT_NE(dialog, nullptr);
  // Delete All empties the list, disables Delete and keeps Add usable; Cancel then throws this
  // away, so the record keeps T2 and index 9.
  ASSERT_TRUE(driver::Press(dialog, lut::kDeleteAll));
  EXPECT_FALSE(Enabled(dialog, lut::kDelete));
  EXPECT_TRUE(Enabled(dialog, lut::kAdd));
  End(dialog, IDCANCEL);
  const auto dm = Accept();
  EXPECT_EQ(dm->lut.lutIndex, 9);
  EXPECT_EQ(text::FieldText(dm->lut.lutNames[2]), u"T2");
}

// --- Dither -------------------------------------------------------------------------

TEST_F(PrintDialogsTest, DitherShowsThePositionAroundTheMiddle) {
  OpenPrintPage();
  const HWND dialog = OpenDialog(print::kDither, u"Dither");
  ASSERT_NE(dialog, nullptr);
  // The text shows the position minus 20: the default 20 shows as 0.
  EXPECT_EQ(TextOf(dialog, dither::kText), u"0");
  ASSERT_TRUE(driver::Slide(dialog, dither::kSlider, 0));  // kept in the range
  // Position 0 is held at the low end, 10, shown as -10.
  EXPECT_EQ(TextOf(dialog, dither::kText), u"-10");
  ASSERT_TRUE(driver::Press(dialog, kDefaultButton));
  EXPECT_EQ(TextOf(dialog, dither::kText), u"0");
  EXPECT_EQ(View(dialog, dither::kSlider).state.position, 20);
  // 27 shows as 7, and OK writes 27 into all three entries, with the mode from the default record.
  ASSERT_TRUE(driver::Slide(dialog, dither::kSlider, 27));
  EXPECT_EQ(TextOf(dialog, dither::kText), u"7");
  End(dialog, IDOK);
  const auto dm = Accept();
  const DWORD mode = settings::test::DefaultRecord(kCardPrinter)->devmode.dither.ditherMode;
  EXPECT_EQ(dm->dither, (settings::DitherSettings{mode, 0, 0, {27, 27, 27}, {0, 0, 0}}));
}

// Every position from `low` to `high`, `step` apart.
std::vector<int> Every(int step, int low, int high) {
  std::vector<int> ticks;
  for (int at = low; at <= high; at += step) ticks.push_back(at);
  return ticks;
}

TEST_F(PrintDialogsTest, TheSlidersTickAlongTheirScales) {
  OpenPrintPage();
  const HWND colour = OpenDialog(print::kColorSettings, u"Color");
  ASSERT_NE(colour, nullptr);
  // Brightness, contrast and the three hues tick every 20 across -100 to 100; the gammas tick
  // every 10 across 10 to 100.
  for (const int level : {color::kBrightness, color::kContrast, color::kHueRed, color::kHueRed + 1, color::kHueRed + 2}) {
    EXPECT_EQ(View(colour, level).state.ticks, Every(20, -100, 100)) << level;
  }
  for (const int gamma : {color::kGammaRed, color::kGammaRed + 1, color::kGammaRed + 2}) {
    EXPECT_EQ(View(colour, gamma).state.ticks, Every(10, 10, 100)) << gamma;
  }
  End(colour, IDCANCEL);
  const HWND dither = OpenDialog(print::kDither, u"Dither");
  ASSERT_NE(dither, nullptr);
  // The dither slider ticks at every position from 10 to 30.
  EXPECT_EQ(View(dither, dither::kSlider).state.ticks, Every(1, 10, 30));
  End(dither, IDCANCEL);
}

TEST_F(PrintDialogsTest, HelpOnADialogsControlOpensTheDriversHelpFile) {
  OpenPrintPage();
  const HWND dialog = OpenDialog(print::kDither, u"Dither");
  ASSERT_NE(dialog, nullptr);
  const HWND slider = Control(dialog, dither::kSlider).handle;
  // F1 help reaches the help call with the slider as owner, and the context menu gives
  // `HELP_CONTEXTMENU`.
  HELPINFO info{sizeof(HELPINFO), 0, dither::kSlider, slider, 0, {}};
  SendMessageW(dialog, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
  SendMessageW(dialog, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(slider), 0);
  const auto calls = HelpCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].owner, slider);
  EXPECT_EQ(calls[0].command, HELP_WM_HELP);
  EXPECT_EQ(calls[1].command, HELP_CONTEXTMENU);
  // Only the file name is checked here, not its directory.
  for (const auto& call : calls) EXPECT_TRUE(call.file.ends_with(u"TKW10PD.HLP")) << text::Narrow(call.file);
  End(dialog, IDCANCEL);
}

}  // namespace
}  // namespace zk::ui::test
