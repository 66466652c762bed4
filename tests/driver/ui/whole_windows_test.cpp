// Every window of the driver's user interface shows its texts whole: the
// document and printer sheets' pages and the Print page's dialogs.
#include "driver/ui/page_controls.h"
#include "tests/driver/ui/sheet_fixture.h"
#include "tests/support/whole_window.h"

namespace zk::ui::test {
namespace {

using settings::PrivateDevmode;

class DriverWindowsTest : public SheetTest {
 protected:
  // Every option of the Print page on, so every dialog opens.
  void AddFullPrinter() {
    AddPrinter([](PrivateDevmode& dm) {
      dm.front.printMode = settings::kPrintModeColourBlackOverlay;
      dm.area.areaEnabled = 1;
      dm.color.colorEnabled = 1;
      dm.lut.lutEnabled = 1;
      dm.printerSettings.printerSettingsEnabled = 1;
    });
  }
};

TEST_F(DriverWindowsTest, EveryPageAndDialogShowsItsTextsWhole) {
  AddFullPrinter();
  const HWND sheet = OpenDocumentSheet();
  ASSERT_NE(sheet, nullptr);
  const struct {
    int tab;
    const char* name;
  } pages[] = {{kSetupTab, "Setup page"},
               {kPrintTab, "Print page"},
               {kEncodeTab, "Encode page"},
               {kLaminateTab, "Laminate page"},
               {kVersionTab, "Version page"}};
  for (const auto& page : pages) {
    ASSERT_NE(ShowPage(sheet, page.tab), nullptr);
    zk::test::ExpectWholeWindow(sheet, page.name);
  }
  const struct {
    int button;
    std::u16string_view caption;
  } dialogs[] = {{print::kAreaSettings, u"Printing area"}, {print::kColorSettings, u"Color"},
                 {print::kLutSettings, u"Look up table"},  {print::kDither, u"Dither"},
                 {print::kUvInk, u"UV ink"},               {print::kPrinterSettings, u"Printer settings"}};
  for (const auto& d : dialogs) {
    const HWND dialog = OpenFromPrintPage(sheet, d.button, d.caption);
    ASSERT_NE(dialog, nullptr);
    zk::test::ExpectWholeWindow(dialog, text::Narrow(std::u16string(d.caption)));
    EndSubDialog(dialog, IDCANCEL);
  }
  Close(sheet, IDCANCEL);
}

}  // namespace
}  // namespace zk::ui::test
