// Every window of the driver's user interface shows its texts whole: the
// document and printer sheets' pages, the Print page's dialogs and the
// messages the user interface refuses an input or asks a question with.
#include "driver/ui/page_controls.h"
#include "driver/ui/string_table.h"
#include "tests/driver/ui/sheet_fixture.h"
#include "tests/support/ui_user.h"
#include "tests/support/whole_window.h"

#include <thread>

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

TEST_F(DriverWindowsTest, ThePrinterSheetShowsItsTextsWhole) {
  AddFullPrinter();
  const HWND sheet = OpenPrinterSheet();
  ASSERT_NE(sheet, nullptr);
  zk::test::ExpectWholeWindow(sheet, "printer sheet");
  Close(sheet, IDCANCEL);
}

// Every refusal of the pages and dialogs and the question before loading a
// profile, in the box the user interface shows them in.
TEST_F(DriverWindowsTest, EveryRefusalAndQuestionShowsWhole) {
  const int refusals[] = {kMsgCopiesRange, 437, 441, 442, 531, 532, 533, 534, 535, 536, kMsgInvalidFile,
                          kMsgCannotCreate, kMsgCannotWrite, 666, 667, 668, 669};
  const std::u16string printer(kCardPrinter);
  zk::test::UiUser user;
  const auto whole = [](int id, int button) {
    return [id, button](const driver::DialogView& box) {
      EXPECT_EQ(box.Text(kMessageBoxTextId), LoadText(id));
      zk::test::ExpectWholeWindow(box.handle, "message " + std::to_string(id));
      driver::Press(box.handle, button);
    };
  };
  for (const int id : refusals) user.Expect(printer, whole(id, IDOK));
  user.Expect(printer, whole(kMsgLoadQuestion, IDNO));
  std::thread shown([&] {
    for (const int id : refusals) ShowMessage(nullptr, printer, id);
    AskQuestion(nullptr, printer, kMsgLoadQuestion);
  });
  EXPECT_TRUE(user.AnswerAll());
  shown.join();
}

}  // namespace
}  // namespace zk::ui::test
