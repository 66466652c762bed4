// SetupWizardProc of both builds, called as the launcher calls it: the
// entry's failures, and the install wizard walked from the licence to the
// progress sheet's Finish.
#include "platform/registry/reg_key.h"
#include "platform/text/utf.h"
#include "platform/win32/errors.h"
#include "platform/registry/typed_value.h"
#include "platform/spooler/spooler_store.h"
#include "platform/windows/control_look.h"
#include "platform/windows/property_sheet.h"
#include "setup/wizard/install_pages.h"
#include "setup/wizard/wizard_texts.h"
#include "tests/setup/wizard/wizard_fixture.h"
#include "tests/support/printer_setup.h"

namespace zk::setup::testing {
namespace {

// The Japanese install sheet's caption, which its refusal boxes also carry.
const std::u16string kTitle = u"ZK-710プリンタのインストール";


TEST_F(WizardTest, ANullParentGivesZeroAndShowsNothing) {
  // Only this launch's beeps are compared, so the count is taken first.
  const auto beeps = windows::RecordedBeeps().size();
  // The false argument launches without a parent window.
  auto result = Launch("ZKSetupW64", 1, false);
  EXPECT_EQ(result.get(), 0);
  EXPECT_TRUE(drv::OpenDialogs().empty());
  EXPECT_EQ(windows::RecordedBeeps().size(), beeps);
}

TEST_F(WizardTest, AMissingSupportLibraryBeepsAndEndsWith203UnderTheLaunchersTitle) {
  fs::remove(Folder() / "libQLPSSUPW64.so");
  // The count of this kind of beep is taken before the launch, so exactly one new beep is
  // expected.
  const auto beeps = BeepsOf(0xFFFFFFFF);
  auto result = Launch();
  // The box is captioned by the launcher, not the wizard, because no wizard sheet exists yet.
  EXPECT_EQ(AnswerBox(kLauncherCaption), Japanese(text::kNoSupportLibrary));
  EXPECT_EQ(result.get(), 0);
  EXPECT_EQ(BeepsOf(0xFFFFFFFF), beeps + 1);
}

TEST_F(WizardTest, AnUnreadableSetupFileEndsWith204) {
  // A setup file holding only this Information section is refused with kBadSetupFile, and the
  // entry returns 0.
  WriteBytes("ZKSetup.ini", "[Information]\r\nVersion=2.00\r\n");
  auto result = Launch();
  EXPECT_EQ(AnswerBox(kLauncherCaption), Japanese(text::kBadSetupFile));
  EXPECT_EQ(result.get(), 0);
}

// The x86 build speaks English and binds its own support library.
TEST_F(WizardTest, TheEnglishBuildBindsItsOwnLibraryAndSaysSoInEnglish) {
  // Before Place, the x86 build's support library is absent, so it ends with the missing-library
  // box in English.
  auto missing = Launch("ZKSetupW");
  EXPECT_EQ(AnswerBox(kLauncherCaption), kEnglishWizard.String(text::kNoSupportLibrary));
  EXPECT_EQ(missing.get(), 0);
  // The first launch is joined before the next one can start.
  launcher_.join();
  Place("QLPSSUPW64", "QLPSSUPW");
  // This file is refused as well, and the box says so in English.
  WriteBytes("ZKSetup.ini", "[Information]\r\nVersion=1.31\r\n");
  auto bad = Launch("ZKSetupW");
  EXPECT_EQ(AnswerBox(kLauncherCaption), kEnglishWizard.String(text::kBadSetupFile));
  EXPECT_EQ(bad.get(), 0);
}

// The Japanese build gives its pages' controls the page font; the English
// build leaves them the dialog's.
TEST_F(WizardTest, OnlyTheJapaneseBuildSetsThePageFont) {
  // For each build: the library, its sheet caption, its text table, and whether page controls are
  // expected to carry a set font.
  struct Build {
    std::string library;
    std::u16string title;
    const WizardLanguage& texts;
    bool font;
  };
  Place("QLPSSUPW64", "QLPSSUPW");
  for (const Build& build : {Build{"ZKSetupW64", kTitle, kJapaneseWizard, true},
                             Build{"ZKSetupW", u"Installation of ZK-710 printer", kEnglishWizard, false}}) {
    auto result = Launch(build.library);
    const auto sheet = AwaitDialog(build.title);
    ASSERT_TRUE(sheet) << build.library;
    const auto page = Page(sheet->handle);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->Text(page::kLicenseNote), build.texts.Control(page::kLicenseNote));
    EXPECT_EQ(page->Control(page::kAgree)->text, build.texts.Control(page::kAgree));
    for (int id : {page::kLicenseNote, page::kLicenseText, page::kAgree, page::kDisagree}) {
      // WM_GETFONT returns 0 for a control that draws with the system font, so a nonzero value
      // means the page set one.
      const LRESULT font = SendMessageW(GetDlgItem(page->handle, id), WM_GETFONT, 0, 0);
      EXPECT_EQ(font != 0, build.font) << build.library << " " << id;
    }
    // Cancel on the licence page ends the entry with 0.
    ASSERT_TRUE(drv::Press(sheet->handle, IDCANCEL));
    EXPECT_EQ(result.get(), 0);
    launcher_.join();
  }
}

// Walks the input wizard to the port page with the proposed values.
class InstallWalkTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    if (HasFatalFailure()) return;
    // Each test starts on the licence page of a launched Japanese wizard.
    Open(kTitle);
  }
  bool Next() { return drv::Press(sheet_, ID_WIZNEXT); }
  // Agrees to the licence and goes on to the printer page.
  void ToPrinterPage() {
    ASSERT_TRUE(drv::Press(Shown().handle, page::kAgree));
    // Two Nexts pass the licence page and then the welcome page; the model list confirms that the
    // printer page was reached.
    ASSERT_TRUE(Next());
    ASSERT_TRUE(Next());
    ASSERT_NE(Shown().Control(page::kModelList), nullptr);
  }
  // A Next refused with message `id`, answered with OK.
  std::u16string Refused() {
    // An unchanged page handle after the box proves the Next did not advance. The box's text is
    // returned for the caller to compare.
    const auto before = Shown().handle;
    EXPECT_TRUE(Next());
    const std::u16string said = AnswerBox(kTitle);
    EXPECT_EQ(Shown().handle, before);
    return said;
  }
};

TEST_F(InstallWalkTest, FromTheLicenceToFinishTheChoicesReachTheProgressSheet) {
  auto licence = Shown();
  EXPECT_EQ(licence.Text(page::kLicenseNote), kJapaneseWizard.Control(page::kLicenseNote));
  EXPECT_FALSE(licence.Text(page::kLicenseText).empty());
  EXPECT_TRUE(licence.Control(page::kDisagree)->state.checked);
  EXPECT_FALSE(Usable(ID_WIZNEXT));
  ASSERT_TRUE(drv::Press(licence.handle, page::kAgree));
  EXPECT_TRUE(Usable(ID_WIZNEXT));
  // Next follows the radio buttons both ways: usable after Agree, unusable again after Disagree.
  ASSERT_TRUE(drv::Press(licence.handle, page::kDisagree));
  EXPECT_FALSE(Usable(ID_WIZNEXT));
  ASSERT_TRUE(drv::Press(licence.handle, page::kAgree));
  ASSERT_TRUE(Next());

  auto welcome = Shown();
  // The expected text is the product name followed by the Japanese welcome string without its
  // first two characters.
  EXPECT_EQ(welcome.Text(page::kWelcomeText), u"ZK-710" + std::u16string(Japanese(text::kWelcome)).substr(2));
  EXPECT_EQ(welcome.Text(page::kWelcomeNote), Japanese(text::kWelcomeNote));
  EXPECT_FALSE(Usable(ID_WIZBACK));
  ASSERT_TRUE(Next());

  auto printer = Shown();
  // The hints name this product's printer and ports.
  EXPECT_NE(printer.Text(page::kPrinterHint).find(u"「ZK-710 U1」"), std::u16string::npos);
  ASSERT_EQ(printer.Control(page::kModelList)->state.items.size(), 1u);
  const std::u16string model = printer.Control(page::kModelList)->state.items[0];
  // The name edit proposes the only model's name.
  EXPECT_EQ(printer.Text(page::kNameEdit), model);
  EXPECT_TRUE(Usable(ID_WIZBACK));
  ASSERT_TRUE(drv::Type(printer.handle, page::kNameEdit, u"  Card Line 1 "));
  ASSERT_TRUE(drv::Press(printer.handle, page::kDefaultCheck));
  ASSERT_TRUE(Next());

  auto share = Shown();
  EXPECT_EQ(share.Text(page::kShareNameShown), u"Card Line 1");
  EXPECT_EQ(share.Text(page::kShareEdit), u"Card Lin");
  ASSERT_TRUE(Next());

  auto port = Shown();
  EXPECT_NE(port.Text(page::kPortHint).find(u"「ZK-710U Port」"), std::u16string::npos);
  EXPECT_NE(kEnglishWizard.Control(page::kPortHint).find(u"\"ZK-710N Port\""), std::u16string::npos);
  // The proposed port choice is to create a new port on the first monitor.
  EXPECT_TRUE(port.Control(page::kCreateNew)->state.checked);
  EXPECT_EQ(port.Control(page::kMonitorList)->state.selection, 0);
  ASSERT_TRUE(Next());

  EXPECT_NE(Shown().Control(page::kSummary), nullptr);
  EXPECT_TRUE(Usable(ID_WIZFINISH));
  EXPECT_TRUE(Usable(ID_WIZBACK));
  ASSERT_TRUE(drv::Press(sheet_, ID_WIZFINISH));

  // The progress sheet, with the same title; the sequence ends with 313.
  std::optional<drv::DialogView> progress;
  // The same caption is reused by the progress sheet, so only a new handle counts as the progress
  // sheet.
  ASSERT_TRUE(Eventually([&] {
    progress = AwaitDialog(kTitle);
    return progress && progress->handle != sheet_;
  }));
  sheet_ = progress->handle;
  // The engine makes the new port in the monitor's own dialog.
  ASSERT_TRUE(AnswerPortDialog(u"ZKNET1"));
  // The test waits for the status text to read the install-done message before it waits for
  // Finish.
  ASSERT_TRUE(Eventually([&] { return Shown().Text(2002) == Japanese(text::kInstallDone); }));
  ASSERT_TRUE(Eventually([&] { return Usable(ID_WIZFINISH); }));
  // Finish and Cancel change in messages of their own.
  EXPECT_TRUE(Eventually([&] { return !Usable(IDCANCEL); }));
  ASSERT_TRUE(drv::Press(sheet_, ID_WIZFINISH));
  EXPECT_EQ(result_.get(), 1);
  sheet_ = nullptr;
  // The choices installed: the printer on the new port, shared, the default.
  const auto installed = spooler::ReadPrinter(u"Card Line 1");
  ASSERT_TRUE(installed);
  EXPECT_EQ(installed->port, u"ZKNET1");
  EXPECT_EQ(installed->attributes & 0xC, 0xCu);
  // The share name is read back from the printer's own registry values.
  EXPECT_EQ(PrinterValue(u"Card Line 1", u"Share Name"), u"Card Lin");
}

TEST_F(InstallWalkTest, CancelEndsTheInputWizardWithoutAQuestion) {
  ASSERT_TRUE(drv::Press(sheet_, IDCANCEL));
  EXPECT_EQ(result_.get(), 0);
  EXPECT_TRUE(drv::OpenDialogs().empty());
  sheet_ = nullptr;
}

TEST_F(InstallWalkTest, ThePrinterNameIsCheckedBeforeTheUserGoesOn) {
  ToPrinterPage();
  const HWND page = Shown().handle;
  // Ordinary spaces and the ideographic space U+3000 alone count as no name.
  ASSERT_TRUE(drv::Type(page, page::kNameEdit, u" \u3000 "));
  EXPECT_EQ(Refused(), Japanese(text::kNoPrinterName));
  // The support library's verdict: the name taken (detail 3), or bad.
  SetFault("22 1802 3 1");
  ASSERT_TRUE(drv::Type(page, page::kNameEdit, u"Taken"));
  EXPECT_EQ(Refused(), Japanese(text::kPrinterNameUsed));
  SetFault("22 1801 0 1");
  EXPECT_EQ(Refused(), Japanese(text::kPrinterNameBad));
}

TEST_F(InstallWalkTest, TheShareNameIsCheckedBeforeTheUserGoesOn) {
  ToPrinterPage();
  ASSERT_TRUE(drv::Type(Shown().handle, page::kNameEdit, u"ABCDEFGHIJ"));
  ASSERT_TRUE(Next());
  const HWND page = Shown().handle;
  // The ten-letter name gives "ABCDEFGH" as the proposed share, cut to its first eight letters.
  EXPECT_EQ(Shown().Text(page::kShareEdit), u"ABCDEFGH");
  // Each of these contains a comma, a quote, an asterisk, a colon or a bar, and each is refused as
  // a bad share name.
  for (const char16_t* bad : {u"a,b", u"a\"b", u"x*", u"c:d", u"p|q"}) {
    ASSERT_TRUE(drv::Type(page, page::kShareEdit, bad));
    EXPECT_EQ(Refused(), Japanese(text::kShareNameBad)) << zk::text::Narrow(bad);
  }
  spooler::PrinterSetup other;
  other.name = u"Other";
  ASSERT_EQ(zk::test::AddPrinterAndDriver(other), ERROR_SUCCESS);
  {
    registry::RegKey key;
    ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, spooler::PrinterKeyPath(u"Other"), KEY_ALL_ACCESS), ERROR_SUCCESS);
    // Another printer already shares as "TAKEN".
    ASSERT_EQ(registry::SetString(key.Get(), u"Share Name", u"TAKEN"), ERROR_SUCCESS);
  }
  // "taken" is refused as used even though it is lower case, so the comparison ignores case.
  ASSERT_TRUE(drv::Type(page, page::kShareEdit, u"taken"));
  EXPECT_EQ(Refused(), Japanese(text::kShareNameUsed));
  // An empty share name: not shared.
  ASSERT_TRUE(drv::Type(page, page::kShareEdit, u""));
  // An empty share name is accepted, and the port page with its port list follows.
  ASSERT_TRUE(Next());
  EXPECT_NE(Shown().Control(page::kPortList), nullptr);
}

TEST_F(InstallWalkTest, ThePortPageWantsAPortOrAMonitor) {
  ToPrinterPage();
  ASSERT_TRUE(Next());
  ASSERT_TRUE(Next());
  const auto port = Shown();
  // Use the existing port: the first is selected; with none selected, 326.
  ASSERT_TRUE(drv::Press(port.handle, page::kUseExisting));
  // LB_SETCURSEL with -1 clears the list's selection, so there is no existing port to use.
  SendDlgItemMessageW(port.handle, page::kPortList, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  EXPECT_EQ(Refused(), Japanese(text::kNoPort));
  ASSERT_TRUE(drv::Press(port.handle, page::kCreateNew));
  // After switching to a new port, clearing the monitor list instead gives the no-monitor refusal.
  SendDlgItemMessageW(port.handle, page::kMonitorList, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  EXPECT_EQ(Refused(), Japanese(text::kNoMonitor));
}

}  // namespace
}  // namespace zk::setup::testing
