// The pages' rules as the user meets them: what the Print page enables for
// the chosen print modes and sides, the Encode page's encodings, the copies
// check of the Setup page, and a user without permission.
#include "driver/ui/page_controls.h"
#include "driver/ui/string_table.h"
#include "platform/text/utf.h"
#include "platform/windows/shell_notify.h"
#include "platform/sysroot/sysroot.h"
#include "platform/windows/common_dialogs.h"
#include "platform/windows/window_info.h"
#include "tests/driver/ui/sheet_fixture.h"
#include "tests/support/ui_user.h"

#include <filesystem>
#include <utility>
#include <vector>

namespace zk::ui::test {
namespace {

using settings::PrivateDevmode;

TEST_F(SheetTest, PrintModesEnableWhatTheyCanUse) {
  // One row per front (and optional back) print mode choice, with the enabled state expected for
  // each dependent control.
  struct Case {
    const char* what;
    int frontIndex;
    int backIndex;  // -1 keeps the stored "1. YMC"
    bool resinK, erase, dither, uv;
  };
  const Case cases[] = {
      {"YMC, back YMC", 0, -1, false, false, false, false},
      {"YMC, back YMCK", 0, 2, false, false, true, false},
      {"YMC, back K+UV", 0, 3, false, false, true, true},
      {"YMCK", 2, -1, true, true, true, false},
      {"K+UV", 3, -1, false, true, true, true},
      {"YMCK+UV", 4, -1, true, true, true, true},
  };
  // Every case starts from `sideMode` 32 with print mode 1 on both sides; the cases change the
  // modes only through the page's lists.
  AddPrinter([](PrivateDevmode& dm) {
    dm.job.sideMode = 32;
    dm.front.printMode = 1;
    dm.back.printMode = 1;
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HWND sheet = OpenDocumentSheet();
    ASSERT_NE(sheet, nullptr);
    const HWND page = ShowPage(sheet, kPrintTab);
    // `Select` picks by list index; index 2 is the mode labelled "YMCK" in the table and 3 "K+UV".
    ASSERT_TRUE(driver::Select(page, print::kFront.mode, c.frontIndex));
    if (c.backIndex >= 0) {
      ASSERT_TRUE(driver::Select(page, print::kBack.mode, c.backIndex));
    }
    // With a YMC front, a YMCK or K+UV back still makes dither usable (and UV for K+UV), while the
    // front's extraction, page split and erase stay off.
    EXPECT_EQ(Enabled(page, print::kFront.extraction), c.resinK);
    EXPECT_EQ(Enabled(page, print::kFront.pageSplit), c.resinK);
    EXPECT_EQ(Enabled(page, print::kFront.securityErase), c.erase);
    EXPECT_EQ(Enabled(page, print::kDither), c.dither);
    EXPECT_EQ(Enabled(page, print::kUvInk), c.uv);
    // The same rules hold when the page is shown again from the record.
    const HWND encode = ShowPage(sheet, kEncodeTab);
    ASSERT_NE(encode, nullptr);
    const HWND again = ShowPage(sheet, kPrintTab);
    EXPECT_EQ(Enabled(again, print::kFront.extraction), c.resinK);
    EXPECT_EQ(Enabled(again, print::kFront.securityErase), c.erase);
    EXPECT_EQ(Enabled(again, print::kDither), c.dither);
    EXPECT_EQ(Enabled(again, print::kUvInk), c.uv);
    EXPECT_EQ(Close(sheet, IDCANCEL), CPSUI_CANCEL);
  }
}

TEST_F(SheetTest, SidesDecideWhatElseCanBeChosen) {
  AddPrinter([](PrivateDevmode& dm) {
    dm.job.sideMode = 32;
    dm.job.cardFlags = 0x12;  // back first, and turn over after loading
  });
  const HWND sheet = OpenDocumentSheet();
  ASSERT_NE(sheet, nullptr);
  const HWND page = ShowPage(sheet, kPrintTab);
  // The stored flags show "back first" checked before anything changes.
  EXPECT_TRUE(Checked(page, print::kBackFirst));
  // One side: the back and "back first" go, and are not written.
  ASSERT_TRUE(driver::Press(page, print::kBothSides));
  EXPECT_FALSE(Enabled(page, print::kBackFirst));
  EXPECT_FALSE(Enabled(page, print::kBack.mode));
  // Visiting another page before OK makes sure the one-side choice has reached the record: the
  // stored 32 is written as 16, and the flags 0x12 as 0x02, so the back-first bit goes while the
  // other stays.
  ASSERT_NE(ShowPage(sheet, kEncodeTab), nullptr);
  EXPECT_EQ(Close(sheet, IDOK), CPSUI_OK);
  EXPECT_EQ(Output()->job.sideMode, 16);
  EXPECT_EQ(Output()->job.cardFlags, 0x02);

  // No printing at all: only "Print" stays usable.
  const HWND second = OpenDocumentSheet();
  ASSERT_NE(second, nullptr);
  const HWND print = ShowPage(second, kPrintTab);
  // Unchecking Print disables each listed control, and `sideMode` is then written as 0.
  ASSERT_TRUE(driver::Press(print, print::kPrint));
  for (int id : {print::kBothSides, print::kFront.mode, print::kAreaEnabled, print::kDither, print::kPrinterSettings}) {
    EXPECT_FALSE(Enabled(print, id)) << id;
  }
  EXPECT_TRUE(Enabled(print, print::kPrint));
  EXPECT_EQ(Close(second, IDOK), CPSUI_OK);
  EXPECT_EQ(Output()->job.sideMode, 0);
}

// With `resinKUse` 64 under front mode 19, "only text" starts disabled; pressing extraction
// restores onlyText and withYmc and leaves "all" unchecked but usable, and the record gets 17.
TEST_F(SheetTest, ExtractionBringsBackTheSubOptionsPageSplitTook) {
  AddPrinter([](PrivateDevmode& dm) {
    dm.job.sideMode = 16;
    dm.front.printMode = 19;
    dm.front.resinKUse = 64;
  });
  const HWND sheet = OpenDocumentSheet();
  ASSERT_NE(sheet, nullptr);
  const HWND page = ShowPage(sheet, kPrintTab);
  EXPECT_FALSE(Enabled(page, print::kFront.onlyText));
  ASSERT_TRUE(driver::Press(page, print::kFront.extraction));
  EXPECT_TRUE(Checked(page, print::kFront.onlyText));
  EXPECT_FALSE(Checked(page, print::kFront.all));
  EXPECT_TRUE(Checked(page, print::kFront.withYmc));
  EXPECT_TRUE(Enabled(page, print::kFront.all));
  EXPECT_EQ(Close(sheet, IDOK), CPSUI_OK);
  EXPECT_EQ(Output()->front.resinKUse, 17);
}

TEST_F(SheetTest, IcAndMagneticOptionsBothWays) {
  struct Case {
    BYTE stored;
    bool nonContact, contact, turnOver;
  };
  // Stored values map to checks: 16 contact only, 32 non-contact only, 48 both, and one more adds
  // turn over; 5 matches none, shows nothing checked, and is written back as 0.
  const Case shown[] = {{16, false, true, false}, {17, false, true, true}, {32, true, false, false},
                        {33, true, false, true},  {48, true, true, false}, {49, true, true, true},
                        {5, false, false, false}};
  AddPrinter();
  for (const Case& c : shown) {
    SCOPED_TRACE(int{c.stored});
    StoreSettings([&](PrivateDevmode& dm) { dm.job.icOption = c.stored; });
    const HWND sheet = OpenDocumentSheet();
    ASSERT_NE(sheet, nullptr);
    const HWND page = ShowPage(sheet, kEncodeTab);
    EXPECT_EQ(Checked(page, encode::kNonContactIc), c.nonContact);
    EXPECT_EQ(Checked(page, encode::kContactIc), c.contact);
    EXPECT_EQ(Checked(page, encode::kTurnAfterIc), c.turnOver);
    EXPECT_EQ(Close(sheet, IDOK), CPSUI_OK);
    // Opening and pressing OK writes the shown state back, so every valid value round-trips
    // unchanged.
    EXPECT_EQ(Output()->job.icOption, c.stored == 5 ? 0 : c.stored);
  }

  // Turning over counts only while an IC kind is chosen.
  StoreSettings([](PrivateDevmode& dm) { dm.job.icOption = 49; });
  const HWND sheet = OpenDocumentSheet();
  ASSERT_NE(sheet, nullptr);
  const HWND page = ShowPage(sheet, kEncodeTab);
  // Starting from 49, pressing non-contact unchecks it; contact alone still keeps turn over
  // usable.
  ASSERT_TRUE(driver::Press(page, encode::kNonContactIc));
  EXPECT_TRUE(Enabled(page, encode::kTurnAfterIc));
  // With neither IC kind left, turn over is both disabled and unchecked, and `icOption` comes out
  // 0.
  ASSERT_TRUE(driver::Press(page, encode::kContactIc));
  EXPECT_FALSE(Enabled(page, encode::kTurnAfterIc));
  EXPECT_FALSE(Checked(page, encode::kTurnAfterIc));
  // Magnetic off: its lists are disabled, their selections still written.
  ASSERT_TRUE(driver::Press(page, encode::kMagnetic));
  ASSERT_TRUE(driver::Select(page, encode::kInline, 3));
  ASSERT_TRUE(driver::Press(page, encode::kMagnetic));
  EXPECT_FALSE(Enabled(page, encode::kInline));
  EXPECT_EQ(Close(sheet, IDOK), CPSUI_OK);
  EXPECT_EQ(Output()->job.icOption, 0);
  EXPECT_EQ(Output()->job.magneticOption, 0);
  // `inlineType` keeps the 3 even though `magneticOption` is 0.
  EXPECT_EQ(Output()->printerSettings.inlineType, 3);
}

TEST_F(SheetTest, CopiesOutsideOneTo999KeepTheUserOnTheSetupPage) {
  struct Case {
    // The typed copies text, whether the page refuses to leave Setup, and the count written at OK
    // when it does not.
    std::u16string typed;
    bool refused;
    DWORD written;
  };
  // "0", empty and "-5" are refused; "7x" is read up to the first non-digit as 7; "1234" comes out
  // as 123, so only three characters are kept; 999 is the largest accepted.
  const Case cases[] = {{u"0", true, 0}, {u"", true, 0}, {u"-5", true, 0},
                        {u"999", false, 999}, {u"7x", false, 7}, {u"1234", false, 123}};
  AddPrinter();
  for (const Case& c : cases) {
    SCOPED_TRACE(text::Narrow(c.typed));
    const HWND sheet = OpenDocumentSheet();
    ASSERT_NE(sheet, nullptr);
    const HWND setup = driver::ShownPage(sheet);
    ASSERT_TRUE(driver::Type(setup, setup::kCopies, c.typed));
    // Changing tab is what triggers the copies check.
    ASSERT_TRUE(driver::Select(sheet, kSheetTabId, kPrintTab));
    if (c.refused) {
      // A refusal shows as a second open dialog, a message box captioned with the printer name;
      // after OK the sheet is still on Setup, and Cancel leaves the output buffer untouched.
      const auto open = driver::OpenDialogs();
      ASSERT_EQ(open.size(), 2u);
      EXPECT_EQ(open[1].Text(kMessageBoxTextId), LoadText(kMsgCopiesRange));
      EXPECT_EQ(open[1].caption, kCardPrinter);
      ASSERT_TRUE(driver::Press(open[1].handle, IDOK));
      EXPECT_EQ(driver::ShownPage(sheet), setup);
      EXPECT_EQ(Close(sheet, IDCANCEL), CPSUI_CANCEL);
      EXPECT_TRUE(OutputUntouched());
    } else {
      EXPECT_NE(driver::ShownPage(sheet), setup);
      EXPECT_EQ(Close(sheet, IDOK), CPSUI_OK);
      EXPECT_EQ(Output()->job.copies, c.written);
    }
  }
}

TEST_F(SheetTest, WithoutPermissionTheListedControlsStayDisabled) {
  AddPrinter([](PrivateDevmode& dm) { dm.job.sideMode = 32; });
  // `DM_NOPERMISSION` is added to the usual prompt and copy flags.
  const HWND sheet = OpenDocumentSheet(DM_PROMPT | DM_COPY | DM_NOPERMISSION);
  ASSERT_NE(sheet, nullptr);
  // Two rounds, so each page is checked both on first show and after being shown again from
  // another tab.
  for (int round = 0; round < 2; ++round) {
    const HWND setup = ShowPage(sheet, kSetupTab);
    for (int id : {setup::kPortrait, setup::kCopies, setup::kTurnAfterLoading, setup::kLoad, setup::kSave}) {
      EXPECT_FALSE(Enabled(setup, id)) << id;
    }
    const HWND page = ShowPage(sheet, kPrintTab);
    for (int id : {print::kPrint, print::kBothSides, print::kFront.mode, print::kBack.extraction, print::kDither,
                   print::kPrinterSettings}) {
      EXPECT_FALSE(Enabled(page, id)) << id;
    }
    const HWND encode = ShowPage(sheet, kEncodeTab);
    for (int id : {encode::kNonContactIc, encode::kMagnetic, encode::kCoercivity}) {
      EXPECT_FALSE(Enabled(encode, id)) << id;
    }
  }
  EXPECT_EQ(Close(sheet, IDOK), CPSUI_OK);
}

// The Setup page's profile buttons reach the sheet's own working record: a
// profile saved from one sheet and loaded into another comes out at OK.
TEST_F(SheetTest, AProfileSavedFromTheSheetLoadsBackIntoTheSheet) {
  // Copies 5 is stored in both the job and the options, so the loaded 7 is plainly different.
  AddPrinter([](PrivateDevmode& dm) { dm.job.copies = dm.options.copies = 5; });
  std::filesystem::create_directories(*sysroot::HostPath(u"C:\\profiles"));
  const auto fileDialog = [](const char16_t* path) {
    return [=](const driver::DialogView& d) {
      EXPECT_TRUE(driver::Type(d.handle, kFileNameField, path));
      EXPECT_TRUE(driver::Press(d.handle, IDOK));
    };
  };
  const auto press = [](int button) {
    return [=](const driver::DialogView& d) { EXPECT_TRUE(driver::Press(d.handle, button)); };
  };
  const auto click = [](HWND page, int button, std::vector<std::pair<std::u16string, zk::test::UiUser::Answer>> answers) {
    zk::test::UiUser user;
    for (auto& [caption, answer] : answers) user.Expect(caption, answer);
    ASSERT_TRUE(driver::Press(page, button));
    ASSERT_TRUE(user.AnswerAll());
    ASSERT_TRUE(windows::AwaitIdle(page));
  };

  const HWND first = OpenDocumentSheet();
  ASSERT_NE(first, nullptr);
  const HWND setupPage = driver::ShownPage(first);
  ASSERT_TRUE(driver::Type(setupPage, setup::kCopies, u"7"));
  // The Save As name has no extension; the file appears as card.dat, which the existence check
  // relies on.
  click(setupPage, setup::kSave, {{u"Save As", fileDialog(u"C:\\profiles\\card")}});
  ASSERT_TRUE(std::filesystem::exists(*sysroot::HostPath(u"C:\\profiles\\card.dat")));
  // The first sheet is cancelled, so the 7 can reach the second sheet only through the file.
  EXPECT_EQ(Close(first, IDCANCEL), CPSUI_CANCEL);

  const HWND second = OpenDocumentSheet();
  ASSERT_NE(second, nullptr);
  const HWND again = driver::ShownPage(second);
  // Loading asks for confirmation in a box captioned with the printer name; Yes applies the
  // profile to the second sheet's record, which OK then writes.
  click(again, setup::kLoad,
        {{u"Open", fileDialog(u"C:\\profiles\\card.dat")}, {std::u16string(kCardPrinter), press(IDYES)}});
  EXPECT_EQ(driver::ViewOf(again)->Text(setup::kCopies), u"7");
  EXPECT_EQ(Close(second, IDOK), CPSUI_OK);
  EXPECT_EQ(Output()->job.copies, 7u);
}

TEST_F(SheetTest, HelpOnAControlOpensTheDriversHelpFile) {
  AddPrinter();
  const HWND sheet = OpenDocumentSheet();
  ASSERT_NE(sheet, nullptr);
  const HWND setup = driver::ShownPage(sheet);
  const HWND copies = Control(setup, setup::kCopies).handle;
  // A `HELPINFO` carrying the control's id and handle, as sent for F1 on that control; the context
  // menu message carries the control handle in `wParam`.
  HELPINFO info{sizeof(HELPINFO), 0, setup::kCopies, copies, 0, {}};
  SendMessageW(setup, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
  SendMessageW(setup, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(copies), 0);
  const auto calls = HelpCalls();
  // One help call per message; the first names the control as owner, and both point at the help
  // file under the "3" directory.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].owner, copies);
  EXPECT_EQ(calls[0].command, HELP_WM_HELP);
  EXPECT_EQ(calls[1].command, HELP_CONTEXTMENU);
  for (const auto& call : calls) {
    EXPECT_TRUE(call.file.ends_with(u"\\3\\TKW10PD.HLP")) << text::Narrow(call.file);
  }
  EXPECT_EQ(Close(sheet, IDCANCEL), CPSUI_CANCEL);
}

TEST_F(SheetTest, WithoutANameTheSheetTakesThePrintersOwn) {
  AddPrinter();
  // Fills the output with `kUntouched`, 16 bytes past the devmode size, before the call can write
  // to it.
  output_.assign(kDevmodeBytes + 16, kUntouched);
  // Calls `documentProperties_` with a null device name as a `ModalTask`, keeping the result in
  // `answer_`; `AwaitSheet` then finds the sheet it opened.
  answer_ = zk::test::ModalTask<LONG>([this] {
    return documentProperties_(nullptr, printer_, nullptr, reinterpret_cast<DEVMODEW*>(output_.data()), nullptr,
                               DM_PROMPT | DM_COPY);
  });
  const HWND sheet = AwaitSheet();
  ASSERT_NE(sheet, nullptr);
  // The name shows as the caption of the page's messages.
  ASSERT_TRUE(driver::Type(driver::ShownPage(sheet), setup::kCopies, u"0"));
  ASSERT_TRUE(driver::Select(sheet, kSheetTabId, kPrintTab));
  const auto open = driver::OpenDialogs();
  ASSERT_EQ(open.size(), 2u);
  EXPECT_EQ(open[1].caption, kCardPrinter);
  ASSERT_TRUE(driver::Press(open[1].handle, IDOK));
  EXPECT_EQ(Close(sheet, IDCANCEL), CPSUI_CANCEL);
}

}  // namespace
}  // namespace zk::ui::test
