// Dialog 136 and the Laminate page as the user meets them in the document
// sheet: what they show of the record, what OK and Cancel leave in it.
#include <array>
#include <numeric>
#include <span>

#include "driver/ui/laminate_page.h"
#include "driver/ui/page_controls.h"
#include "driver/ui/printer_settings_dialog.h"
#include "driver/ui/printer_settings_table.h"
#include "tests/driver/ui/sheet_fixture.h"

namespace zk::ui::test {
namespace {

using settings::PrinterSettingBytes;
using settings::PrivateDevmode;

// Caption the dialog is found by once the print page's button opens it.
constexpr std::u16string_view kSettingsCaption = u"Printer settings";

// Sets each byte the dialog and the Laminate page show to 255, which both open as unchecked;
// printerSettingsEnabled is left to the caller, so AddPrinterWith's 1 stays.
void AllPrinterDefault(PrinterSettingBytes& p) {
  p.kLevel = p.sp1Level = p.sp2Level = p.kFine = p.mgPrint = p.coolTime = 255;
  p.rtTemp = p.rtSpeedA = p.rtSpeedB = p.cdTemp = p.cdSpeed = 255;
  p.laminateMode = 255;
  for (const auto& row : LaminateTrackbars()) p.*row.field = 255;
}

class PrinterSettingsDialogTest : public SheetTest {
 protected:
  // The printer's settings with the dialog's button on, as `edit` changes them.
  void AddPrinterWith(const std::function<void(PrinterSettingBytes&)>& edit, ACCESS_MASK access = PRINTER_ACCESS_USE) {
    // The flag is set before edit runs, so an edit that fills only values still leaves the button
    // on.
    AddPrinter(
        [&](PrivateDevmode& dm) {
          dm.printerSettings.printerSettingsEnabled = 1;
          edit(dm.printerSettings);
        },
        access);
  }
  // Presses the print page's kPrinterSettings button and returns the window captioned
  // kSettingsCaption.
  HWND OpenDialog(HWND sheet) { return OpenFromPrintPage(sheet, print::kPrinterSettings, kSettingsCaption); }
  // The document sheet of a printer whose settings are all the printer's
  // own, and the dialog opened from it.
  void OpenOnDefaults(HWND& sheet, HWND& dialog) {
    AddPrinterWith(AllPrinterDefault);
    sheet = OpenDocumentSheet();
    ASSERT_NE(sheet, nullptr);
    dialog = OpenDialog(sheet);
    ASSERT_NE(dialog, nullptr);
  }
  // A tick at every position of each row's texts.
  static void ExpectTickAtEveryPosition(HWND window, std::span<const TrackbarSetting> rows) {
    for (const TrackbarSetting& row : rows) {
      // One index per text, so the nine level texts give ticks 0 through 8.
      std::vector<int> every(TextsOf(row.texts).size());
      std::iota(every.begin(), every.end(), 0);
      EXPECT_EQ(Control(window, row.trackbar).state.ticks, every) << row.trackbar;
    }
  }
};

TEST_F(PrinterSettingsDialogTest, AllDefaultShowsNothingCheckedAndOkStores255) {
  HWND sheet = nullptr, dialog = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenOnDefaults(sheet, dialog));
  const auto view = driver::ViewOf(dialog);
  // An unchecked row leaves both its trackbar and its edit disabled.
  for (const auto& row : PrinterTrackbars()) {
    EXPECT_FALSE(Checked(dialog, row.check)) << row.check;
    EXPECT_FALSE(Enabled(dialog, row.trackbar)) << row.check;
    EXPECT_FALSE(Enabled(dialog, row.edit)) << row.check;
  }
  // Position 3 is the fourth of the nine level texts, "-3" to "+5", which is "0".
  EXPECT_EQ(view->Text(4606), u"0");
  EXPECT_EQ(Control(dialog, 4608).state.position, 3);
  EXPECT_EQ(view->Text(4636), u"0 sec");
  // Each radio pair shows its first option, disabled while its check is off.
  for (const auto& pair : PrinterRadioPairs()) {
    EXPECT_FALSE(Checked(dialog, pair.check));
    EXPECT_TRUE(Checked(dialog, pair.first));
    EXPECT_FALSE(Enabled(dialog, pair.first));
  }
  // Both grids open at row 3, column 12, checked but disabled until their check is on.
  for (const Grid& grid : {kFrontRetransferGrid, kBackRetransferGrid}) {
    EXPECT_TRUE(Checked(dialog, grid.CellId(3, 12)));
    EXPECT_FALSE(Enabled(dialog, grid.CellId(3, 12)));
  }
  EXPECT_FALSE(Enabled(dialog, printer_settings::kFrontGroup));
  EXPECT_TRUE(Checked(dialog, kDisableRemedy));
  EXPECT_FALSE(Enabled(dialog, kDisableRemedy));
  EXPECT_FALSE(Enabled(dialog, kBendGrid.CellId(0, 0)));

  EndSubDialog(dialog, IDOK);
  EXPECT_EQ(Close(sheet, IDOK), CPSUI_OK);
  // Takes what was written and puts 255 back into the dialog's fields, so the comparison fails
  // only if one of those fields was not stored as 255.
  PrinterSettingBytes expected = Output()->printerSettings;
  AllPrinterDefault(expected);
  EXPECT_TRUE(Output()->printerSettings == expected);
}

TEST_F(PrinterSettingsDialogTest, GridCellsAndTheRemedyAreStoredAsRowAndColumn) {
  HWND sheet = nullptr, dialog = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenOnDefaults(sheet, dialog));
  // The check enables the grid groups; without it the cell presses below would hit disabled
  // controls.
  ASSERT_TRUE(driver::Press(dialog, kRetransferCheck));
  EXPECT_TRUE(Enabled(dialog, printer_settings::kBackGroup));
  // The back grid first: its column stays when the front moves the row.
  ASSERT_TRUE(driver::Press(dialog, kBackRetransferGrid.CellId(1, 7)));
  // The back press moves the shared row to 1 while the front keeps its default column 12.
  EXPECT_TRUE(Checked(dialog, kFrontRetransferGrid.CellId(1, 12)));
  ASSERT_TRUE(driver::Press(dialog, kFrontRetransferGrid.CellId(5, 0)));
  // The front press moves the row to 5; the back mark follows with its own column 7 and leaves row
  // 1.
  EXPECT_TRUE(Checked(dialog, kBackRetransferGrid.CellId(5, 7)));
  EXPECT_FALSE(Checked(dialog, kBackRetransferGrid.CellId(1, 7)));
  // A bend cell and the remedy exclude each other: picking (2,3) clears the remedy, and pressing
  // the remedy clears the cell.
  ASSERT_TRUE(driver::Press(dialog, kBendCheck));
  ASSERT_TRUE(driver::Press(dialog, kBendGrid.CellId(2, 3)));
  EXPECT_FALSE(Checked(dialog, kDisableRemedy));
  ASSERT_TRUE(driver::Press(dialog, kDisableRemedy));
  EXPECT_FALSE(Checked(dialog, kBendGrid.CellId(2, 3)));
  // A level and the print mode.
  ASSERT_TRUE(driver::Press(dialog, 4610));
  ASSERT_TRUE(driver::Slide(dialog, 4613, 8));
  // Position 8 is the last level text, "+5", stored below as sp1Level 8.
  EXPECT_EQ(driver::ViewOf(dialog)->Text(4611), u"+5");
  ASSERT_TRUE(driver::Press(dialog, 4623));
  ASSERT_TRUE(driver::Press(dialog, 4625));
  EndSubDialog(dialog, IDOK);
  EXPECT_EQ(Close(sheet, IDOK), CPSUI_OK);

  // Row 5 and columns 0 and 7 become rtTemp, rtSpeedA and rtSpeedB; with the remedy on, the bend
  // bytes hold 10 and 4 instead of a cell; kLevel and mgPrint were never touched and stay 255.
  const auto p = Output()->printerSettings;
  EXPECT_EQ(p.rtTemp, 5);
  EXPECT_EQ(p.rtSpeedA, 0);
  EXPECT_EQ(p.rtSpeedB, 7);
  EXPECT_EQ(p.cdTemp, 10);
  EXPECT_EQ(p.cdSpeed, 4);
  EXPECT_EQ(p.sp1Level, 8);
  EXPECT_EQ(p.kFine, 1);
  EXPECT_EQ(p.kLevel, 255);
  EXPECT_EQ(p.mgPrint, 255);
}

TEST_F(PrinterSettingsDialogTest, StoredValuesOpenCheckedAndCancelKeepsThem) {
  AddPrinterWith([](PrinterSettingBytes& p) {
    AllPrinterDefault(p);
    p.kLevel = 0;
    p.coolTime = 15;
    p.mgPrint = 1;
    p.rtTemp = 2;
    p.rtSpeedA = 4;
    p.rtSpeedB = 9;
    p.cdTemp = 1;
    p.cdSpeed = 3;
  });
  const HWND sheet = OpenDocumentSheet();
  ASSERT_NE(sheet, nullptr);
  const HWND dialog = OpenDialog(sheet);
  ASSERT_NE(dialog, nullptr);
  const auto view = driver::ViewOf(dialog);
  // kLevel 0 is the first level text, and coolTime 15 is the last of the sixteen second texts.
  EXPECT_EQ(view->Text(4606), u"-3");
  EXPECT_EQ(view->Text(4636), u"15 sec");
  EXPECT_TRUE(Checked(dialog, 4631));
  EXPECT_TRUE(Enabled(dialog, 4631));
  // rtTemp 2 picks the row of both grids, rtSpeedA 4 the front column and rtSpeedB 9 the back one;
  // cdTemp 1 and cdSpeed 3 pick bend cell (1,3).
  EXPECT_TRUE(Checked(dialog, kFrontRetransferGrid.CellId(2, 4)));
  EXPECT_TRUE(Checked(dialog, kBackRetransferGrid.CellId(2, 9)));
  EXPECT_TRUE(Checked(dialog, kBendGrid.CellId(1, 3)));
  EXPECT_TRUE(Enabled(dialog, kBendGrid.CellId(1, 3)));
  // Everything undone, then thrown away.
  for (int check : {4605, 4629, 4635, kRetransferCheck, kBendCheck}) ASSERT_TRUE(driver::Press(dialog, check));
  // Turning the bend check off disables its grid again.
  EXPECT_FALSE(Enabled(dialog, kBendGrid.CellId(1, 3)));
  EXPECT_FALSE(Enabled(dialog, 4638));
  // Cancel drops every change even though the sheet itself is then closed with OK, so the bytes
  // read back are the stored ones.
  EndSubDialog(dialog, IDCANCEL);
  EXPECT_EQ(Close(sheet, IDOK), CPSUI_OK);
  const auto p = Output()->printerSettings;
  EXPECT_EQ(p.kLevel, 0);
  EXPECT_EQ(p.coolTime, 15);
  EXPECT_EQ(p.mgPrint, 1);
  EXPECT_EQ(p.rtSpeedB, 9);
  EXPECT_EQ(p.cdTemp, 1);
  EXPECT_EQ(p.cdSpeed, 3);
}

TEST_F(PrinterSettingsDialogTest, AUserWithoutPermissionCannotChangeTheSettings) {
  AddPrinterWith([](PrinterSettingBytes& p) {
    p.laminateMode = 1;
    p.posiA = 3;
  });
  // DM_NOPERMISSION in the sheet's flags leaves the dialog button and each listed Laminate control
  // disabled.
  const HWND sheet = OpenDocumentSheet(DM_PROMPT | DM_COPY | DM_NOPERMISSION);
  ASSERT_NE(sheet, nullptr);
  EXPECT_FALSE(Enabled(ShowPage(sheet, kPrintTab), print::kPrinterSettings));
  const HWND page = ShowPage(sheet, kLaminateTab);
  for (int id : {laminate::kMode, 5104, 5107, 5130, 5133, 5109, 5112, 5135, 5138, 5114, 5117, 5140, 5143, 5119,
                 5122, 5145, 5148, 5124, 5127, 5150, 5153}) {
    EXPECT_FALSE(Enabled(page, id)) << id;
  }
  // The values still show: posiA 3 is the fourth patch-position text, -7 + 3 = "-4".
  EXPECT_EQ(driver::ViewOf(page)->Text(5105), u"-4");
  // Cancel on the sheet reports CPSUI_CANCEL.
  EXPECT_EQ(Close(sheet, IDCANCEL), CPSUI_CANCEL);
}

TEST_F(PrinterSettingsDialogTest, EveryTrackbarTicksAtEachPosition) {
  HWND sheet = nullptr, dialog = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenOnDefaults(sheet, dialog));
  ExpectTickAtEveryPosition(dialog, PrinterTrackbars());
  EndSubDialog(dialog, IDCANCEL);
  const HWND page = ShowPage(sheet, kLaminateTab);
  ASSERT_NE(page, nullptr);
  ExpectTickAtEveryPosition(page, LaminateTrackbars());
  EXPECT_EQ(Close(sheet, IDCANCEL), CPSUI_CANCEL);
}

TEST_F(PrinterSettingsDialogTest, LaminateModeEnablesItsSidesAndKeepsTheOthersValues) {
  AddPrinterWith([](PrinterSettingBytes& p) {
    AllPrinterDefault(p);
    p.laminateMode = 1;  // both sides
    p.posiA = 14;
    p.tempA = 16;
    p.timeB = 6;
  });
  const HWND sheet = OpenDocumentSheet();
  ASSERT_NE(sheet, nullptr);
  const HWND page = ShowPage(sheet, kLaminateTab);
  ASSERT_NE(page, nullptr);
  auto view = driver::ViewOf(page);
  // The selection is the index in this list, not the stored byte: stored mode 1 opens at index 3,
  // "Both sides".
  EXPECT_EQ(Control(page, laminate::kMode).state.items,
            (std::vector<std::u16string>{u"Pass through", u"A side", u"B side", u"Both sides", u"Default"}));
  EXPECT_EQ(Control(page, laminate::kMode).state.selection, 3);
  // posiA 14 is the last of the fifteen patch texts, tempA 16 the last of seventeen temperatures,
  // and timeB 6 the last cool-time text.
  EXPECT_EQ(view->Text(5105), u"+7");
  EXPECT_EQ(view->Text(5110), u"200 degC");
  EXPECT_EQ(view->Text(5150 + 1), u"30 sec");
  EXPECT_EQ(view->Text(5115), u"2.0 mm/s");  // unchecked: the first text
  // 5117 stays disabled though 5114 is enabled, because that row is unchecked.
  EXPECT_FALSE(Enabled(page, 5117));
  EXPECT_TRUE(Enabled(page, 5114));

  struct Case {
    int index;  // in the mode list
    bool a, b;
  };
  // Default, index 4, enables no side; Both sides comes last so the loop ends on the stored mode.
  for (const Case& c : {Case{0, false, false}, Case{1, true, false}, Case{2, false, true}, Case{4, false, false},
                        Case{3, true, true}}) {
    SCOPED_TRACE(c.index);
    ASSERT_TRUE(driver::Select(page, laminate::kMode, c.index));
    EXPECT_EQ(Enabled(page, laminate::kSideA), c.a);
    EXPECT_EQ(Enabled(page, 5104), c.a);
    EXPECT_EQ(Enabled(page, 5107), c.a);   // checked: with its side
    EXPECT_FALSE(Enabled(page, 5117));     // unchecked: never
    EXPECT_EQ(Enabled(page, 5150), c.b);
    EXPECT_EQ(Enabled(page, 5153), c.b);
    // Switching modes never changes a shown value.
    EXPECT_EQ(driver::ViewOf(page)->Text(5105), u"+7");
  }
  // Speed A checked and moved; the mode then pass through: A is kept.
  ASSERT_TRUE(driver::Press(page, 5114));
  ASSERT_TRUE(driver::Slide(page, 5117, 3));
  // Position 3 on the speed texts is 2.0 + 3 × 0.5 = 3.5 mm/s.
  EXPECT_EQ(driver::ViewOf(page)->Text(5115), u"3.5 mm/s");
  ASSERT_TRUE(driver::Press(page, 5124));  // cool time A checked...
  ASSERT_TRUE(driver::Press(page, 5124));  // ...and unchecked again
  ASSERT_TRUE(driver::Select(page, laminate::kMode, 0));
  EXPECT_EQ(Close(sheet, IDOK), CPSUI_OK);
  const auto p = Output()->printerSettings;
  // Pass through, index 0 in the list, is stored as 2; posiA, tempA and timeB keep their values
  // although neither side is enabled.
  EXPECT_EQ(p.laminateMode, 2);
  EXPECT_EQ(p.posiA, 14);
  EXPECT_EQ(p.tempA, 16);
  EXPECT_EQ(p.speedA, 3);
  // A check turned on and off again stores 255, as does fanB, which was never checked.
  EXPECT_EQ(p.timeA, 255);
  EXPECT_EQ(p.timeB, 6);
  EXPECT_EQ(p.fanB, 255);
}

}  // namespace
}  // namespace zk::ui::test
