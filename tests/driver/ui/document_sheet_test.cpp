// The document and printer sheets of the user-interface library, driven as
// a user would through the window model, against printers of a sysroot.
#include <algorithm>

#include "driver/ui/page_controls.h"
#include "platform/windows/broadcast.h"
#include "platform/win32/errors.h"
#include "tests/driver/ui/sheet_fixture.h"

namespace zk::ui::test {
namespace {

using settings::PrivateDevmode;

// Drives the driver's document and printer property sheets through the fixture's window model.
// Each test adds a card printer with chosen private settings, opens a sheet, and presses, types or
// selects in it. It then closes the sheet with OK or Cancel and reads what landed in output_ or in
// the printer's stored data. Where a test sizes output_ itself, it takes kDevmodeBytes plus 16
// guard bytes of kUntouched, so any write, or one past the devmode, shows. DocumentProperties and
// DrvDocumentPropertySheets are also called with no sheet, to check their direct answers and
// refusals.
TEST_F(SheetTest, DocumentPropertiesWithoutASheet) {
  // The printer stores front print mode 18. The input devmode built below carries copies 7 and
  // back print mode 2 on top of a default record.
  AddPrinter([](PrivateDevmode& dm) { dm.front.printMode = 18; });
  std::vector<std::uint8_t> input(kDevmodeBytes);
  {
    auto record = settings::test::DefaultRecord(kCardPrinter);
    record->devmode.signature = settings::kDevmodeSignature;
    record->devmode.pub.dmCopies = 7;
    record->devmode.back.printMode = 2;
    // The input is passed as encoded bytes, just as a caller would hand it over.
    settings::EncodePrivateDevmode(record->devmode, std::span<std::uint8_t, kDevmodeBytes>(input.data(), kDevmodeBytes));
  }
  struct Case {
    const char* what;
    DWORD mode;
    bool withOutput;
    bool withInput;
    LONG answer;
    DWORD error;    // when it fails
    bool written;   // the output holds the merged settings
  };
  // Mode 0 answers 23284 and writes nothing. DM_COPY needs an output and DM_MODIFY an input,
  // otherwise the call answers -1 with ERROR_INVALID_PARAMETER. Only DM_COPY with DM_MODIFY writes
  // the merged devmode; DM_MODIFY alone answers 1 and leaves the output as it was.
  const Case cases[] = {
      {"mode 0", 0, true, true, 23284, 0, false},
      {"copy without output", DM_COPY, false, true, -1, ERROR_INVALID_PARAMETER, false},
      {"modify without input", DM_MODIFY, true, false, -1, ERROR_INVALID_PARAMETER, false},
      {"copy and modify", DM_COPY | DM_MODIFY, true, true, 1, 0, true},
      {"modify alone", DM_MODIFY, true, true, 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    output_.assign(kDevmodeBytes + 16, kUntouched);
    std::u16string name(kCardPrinter);
    // Cleared first so that the error read afterwards comes from this call.
    SetLastError(0);
    const LONG answer =
        documentProperties_(nullptr, printer_, name.data(), c.withOutput ? reinterpret_cast<DEVMODEW*>(output_.data()) : nullptr,
                            c.withInput ? reinterpret_cast<DEVMODEW*>(input.data()) : nullptr, c.mode);
    EXPECT_EQ(answer, c.answer);
    if (c.answer < 0) {
      EXPECT_EQ(GetLastError(), c.error);
    }
    // The 16 guard bytes past the devmode stay untouched in every mode.
    EXPECT_TRUE(std::all_of(output_.end() - 16, output_.end(), [](std::uint8_t b) { return b == kUntouched; }));
    if (c.written) {
      const auto dm = Output();
      EXPECT_EQ(dm->options.copies, 7u);  // the input merged over the printer's settings
      EXPECT_EQ(dm->back.printMode, 2);
      EXPECT_EQ(dm->signature, settings::kDevmodeSignature);
    } else {
      EXPECT_TRUE(OutputUntouched());
    }
  }
}

TEST_F(SheetTest, TheDocumentProviderWithoutInfoAnswersWithoutASheet) {
  AddPrinter([](PrivateDevmode& dm) { dm.front.printMode = 18; });
  const auto provider =
      reinterpret_cast<DrvDocumentPropertySheetsFn>(GetProcAddress(module_, "DrvDocumentPropertySheets"));
  ASSERT_NE(provider, nullptr);
  output_.assign(kDevmodeBytes + 16, kUntouched);
  std::u16string name(kCardPrinter);
  // The header carries no input devmode, output_ as the output, and a size of 0 for the call to
  // fill in; its mode is DM_COPY.
  DOCUMENTPROPERTYHEADER header{48, 0, printer_, name.data(), nullptr, reinterpret_cast<DEVMODEW*>(output_.data()), 0,
                                DM_COPY};
  // With no info, the provider copies the printer's settings, sets cbOut to kDevmodeBytes and
  // answers 1; the printer's print mode 18 shows in the output.
  EXPECT_EQ(provider(nullptr, reinterpret_cast<LPARAM>(&header)), 1);
  EXPECT_EQ(header.cbOut, kDevmodeBytes);
  EXPECT_EQ(Output()->front.printMode, 18);
  // No info and no header answers -1.
  EXPECT_EQ(provider(nullptr, 0), -1);
  // An info without its header, and a reason that names no context.
  PROPSHEETUI_INFO info{sizeof(PROPSHEETUI_INFO), PROPSHEETUI_INFO_VERSION, 0, PROPSHEETUI_REASON_DESTROY, nullptr,
                        nullptr, 0, 0, 0};
  // A destroy reason with neither header nor user data is refused, and so is one carrying an
  // arbitrary UserData.
  EXPECT_EQ(provider(&info, 0), -1);
  info.lParamInit = reinterpret_cast<LPARAM>(&header);
  info.UserData = 0x1234;
  EXPECT_EQ(provider(&info, 0), -1);
}

TEST_F(SheetTest, CancelLeavesTheOutputUntouched) {
  AddPrinter();
  const HWND sheet = OpenDocumentSheet();
  ASSERT_NE(sheet, nullptr);
  const auto view = driver::ViewOf(sheet);
  ASSERT_TRUE(view);
  // The sheet shows exactly these five tabs, in this order.
  EXPECT_EQ(view->Control(kSheetTabId)->state.items,
            (std::vector<std::u16string>{u"Setup", u"Print", u"Encode", u"Laminate", u"Version"}));
  // A change the user makes and then throws away.
  const HWND print = ShowPage(sheet, kPrintTab);
  ASSERT_TRUE(driver::Press(print, print::kBothSides));
  // Cancel answers CPSUI_CANCEL, and the pressed both-sides choice never reaches the output.
  EXPECT_EQ(Close(sheet, IDCANCEL), CPSUI_CANCEL);
  EXPECT_TRUE(OutputUntouched());
}

TEST_F(SheetTest, OkWritesWhatTheUserChoseIntoTheOutput) {
  // The printer starts single-sided, with front mode 3 and magnetic option 0, so each change below
  // shows in the output.
  AddPrinter([](PrivateDevmode& dm) {
    dm.job.sideMode = 16;
    dm.front.printMode = 3;
    dm.job.magneticOption = 0;
  });
  const HWND sheet = OpenDocumentSheet();
  ASSERT_NE(sheet, nullptr);
  const HWND setup = driver::ShownPage(sheet);
  ASSERT_TRUE(driver::Press(setup, setup::kLandscape));
  ASSERT_TRUE(driver::Type(setup, setup::kCopies, u"12"));
  const HWND print = ShowPage(sheet, kPrintTab);
  // The back mode combo stays disabled until both sides are chosen, and coercivity stays disabled
  // until magnetic is pressed.
  EXPECT_FALSE(Enabled(print, print::kBack.mode));
  ASSERT_TRUE(driver::Press(print, print::kBothSides));
  EXPECT_TRUE(Enabled(print, print::kBack.mode));
  ASSERT_TRUE(driver::Select(print, print::kFront.mode, 4));  // "6. YMCK+UV"
  ASSERT_TRUE(driver::Select(print, print::kBack.mode, 1));   // "2. K"
  const HWND encode = ShowPage(sheet, kEncodeTab);
  EXPECT_FALSE(Enabled(encode, encode::kCoercivity));
  ASSERT_TRUE(driver::Press(encode, encode::kMagnetic));
  EXPECT_TRUE(Enabled(encode, encode::kCoercivity));
  ASSERT_TRUE(driver::Select(encode, encode::kCoercivity, 1));  // "Hi-Co"
  EXPECT_EQ(Close(sheet, IDOK), CPSUI_OK);

  // Combo indices differ from stored values: front index 4 is stored as 19, back index 1 as 2, and
  // coercivity index 1 as 2. Both sides stores sideMode 32, magnetic stores 16, and landscape
  // stores orientation 2. Copies 12 lands in the job, in the options and in the public dmCopies.
  const auto dm = Output();
  EXPECT_EQ(dm->job.sideMode, 32);
  EXPECT_EQ(dm->front.printMode, 19);
  EXPECT_EQ(dm->back.printMode, 2);
  EXPECT_EQ(dm->job.magneticOption, 16);
  EXPECT_EQ(dm->printerSettings.coercivity, 2);
  EXPECT_EQ(dm->job.copies, 12u);
  EXPECT_EQ(dm->options.copies, 12u);
  EXPECT_EQ(dm->options.orientation, 2u);
  EXPECT_EQ(dm->pub.dmCopies, 12);  // the public part follows
  EXPECT_EQ(dm->signature, settings::kDevmodeSignature);
  EXPECT_TRUE(std::all_of(output_.end() - 16, output_.end(), [](std::uint8_t b) { return b == kUntouched; }));
}

TEST_F(SheetTest, ResinKUseShowsAndComesBackUnchanged) {
  struct Case {
    BYTE stored;
    bool pageSplit, onlyText, all, withYmc;
    BYTE written;
  };
  // Each stored resinKUse value sets the five front boxes and is written back unchanged. Stored 0
  // shows only text with YMC and is written as 17. Stored 64 checks page split, clears extraction
  // and disables only text.
  const Case cases[] = {
      {16, false, true, false, false, 16}, {17, false, true, false, true, 17}, {32, false, false, true, false, 32},
      {33, false, false, true, true, 33},  {64, true, false, false, false, 64}, {0, false, true, false, true, 17},
  };
  AddPrinter();
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.stored});
    // Stored again before each open, with the same side and front mode every time; only resinKUse
    // varies.
    StoreSettings([&](PrivateDevmode& dm) {
      dm.job.sideMode = 16;
      dm.front.printMode = 3;
      dm.front.resinKUse = c.stored;
    });
    const HWND sheet = OpenDocumentSheet();
    ASSERT_NE(sheet, nullptr);
    const HWND print = ShowPage(sheet, kPrintTab);
    EXPECT_EQ(Checked(print, print::kFront.extraction), !c.pageSplit);
    EXPECT_EQ(Checked(print, print::kFront.pageSplit), c.pageSplit);
    EXPECT_EQ(Checked(print, print::kFront.onlyText), c.onlyText);
    EXPECT_EQ(Checked(print, print::kFront.all), c.all);
    EXPECT_EQ(Checked(print, print::kFront.withYmc), c.withYmc);
    EXPECT_EQ(Enabled(print, print::kFront.onlyText), !c.pageSplit);
    EXPECT_EQ(Close(sheet, IDOK), CPSUI_OK);
    EXPECT_EQ(Output()->front.resinKUse, c.written);
  }
}

TEST_F(SheetTest, AdvancedPropertiesAlwaysOpenTheSheet) {
  AddPrinter();
  output_.assign(kDevmodeBytes + 16, kUntouched);
  // The call runs through ModalTask, with its answer kept in answer_, while the test waits for the
  // sheet it opens.
  answer_ = zk::test::ModalTask<LONG>([this] {
    std::u16string name(kCardPrinter);
    return advanced_(nullptr, printer_, name.data(), reinterpret_cast<DEVMODEW*>(output_.data()), nullptr);
  });
  const HWND sheet = AwaitSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(Close(sheet, IDOK), CPSUI_OK);
  // Even with no input devmode, OK writes a devmode that carries the driver signature.
  EXPECT_EQ(Output()->signature, settings::kDevmodeSignature);
}

// Keeps only the WM_DEVMODECHANGE entries of all recorded broadcasts, in recorded order.
std::vector<windows::Broadcast> DevmodeChanges() {
  std::vector<windows::Broadcast> changes;
  for (const auto& b : windows::RecordedBroadcasts()) {
    if (b.message == WM_DEVMODECHANGE) changes.push_back(b);
  }
  return changes;
}

TEST_F(SheetTest, ThePrinterSheetsOkWritesTheValueOnceWithOneBroadcast) {
  // A printer without its value yet: only the sheet's OK writes one.
  auto record = settings::test::DefaultRecord(kCardPrinter);
  record->devmode.signature = settings::kDevmodeSignature;
  // The devmode is stored but the private value is left out with std::nullopt. The printer is then
  // opened with full access so the sheet may write.
  AddCardPrinter(settings::test::StoredPrinter::From(*record).devmode, std::nullopt);
  printer_ = Open(kCardPrinter, PRINTER_ALL_ACCESS);

  const HWND cancelled = OpenPrinterSheet();
  ASSERT_NE(cancelled, nullptr);
  // Cancel answers FALSE, writes no Private DevMode value and sends no broadcast.
  EXPECT_EQ(Close(cancelled, IDCANCEL), FALSE);
  EXPECT_FALSE(Data(kCardPrinter, u"Private DevMode"));
  EXPECT_TRUE(DevmodeChanges().empty());
  // The probe of the user's right to change the printer stays written.
  EXPECT_EQ(Data(kCardPrinter, u"Permission"), (std::vector<std::uint8_t>{1, 0, 0, 0}));

  const HWND sheet = OpenPrinterSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(driver::ViewOf(sheet)->caption.empty(), false);
  // OK answers TRUE and writes the value at kPrinterPrivateDataSize bytes, with exactly one
  // WM_DEVMODECHANGE naming the printer.
  EXPECT_EQ(Close(sheet, IDOK), TRUE);
  const auto value = Data(kCardPrinter, u"Private DevMode");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->size(), settings::kPrinterPrivateDataSize);
  const auto changes = DevmodeChanges();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].text, std::u16string(kCardPrinter));
}

TEST_F(SheetTest, APrinterSheetForAUserWhoMayNotChangeThePrinter) {
  AddPrinter();  // opened for use only: the probe cannot write
  const HWND sheet = OpenPrinterSheet();
  ASSERT_NE(sheet, nullptr);
  // Opened for use only, the probe leaves no Permission value, yet OK still answers TRUE.
  EXPECT_FALSE(Data(kCardPrinter, u"Permission"));
  EXPECT_EQ(Close(sheet, IDOK), TRUE);
}

}  // namespace
}  // namespace zk::ui::test
