// Every window of both builds of the setup wizard shows its texts whole:
// the install pages walked from the licence to the summary, the messages
// the pages refuse with, the progress sheet, then the uninstall pages of
// what was installed and their progress sheet; and in each language the
// progress page at every step and question of the engines, and every
// message box the wizard shows.
#include "setup/wizard/engine_text_ids.h"
#include "setup/wizard/install_pages.h"
#include "setup/wizard/setup_app.h"
#include "setup/wizard/uninstall_sheet.h"
#include "setup/wizard/uninstall_text_ids.h"
#include "setup/wizard/wizard_texts.h"
#include "tests/support/ui_user.h"
#include "tests/setup/wizard/wizard_fixture.h"
#include "tests/support/quick_clock.h"
#include "tests/support/whole_window.h"

namespace zk::setup::testing {
namespace {

// One row per build: the library the launcher loads, and the captions by which AwaitDialog finds
// that build's install sheet and its uninstall sheet.
struct Build {
  std::string library;
  std::u16string title;           // the install wizard's
  std::u16string uninstallTitle;  // the uninstall wizard's
};
// The first build's texts are Japanese and the second's English, so each step of the walk is
// checked once per language. The library name also starts every whole-window label, so a failure
// names its build.
const Build kBuilds[] = {
    {"ZKSetupW64", u"ZK-710プリンタのインストール", u"ZK-710プリンタのアンインストール"},
    {"ZKSetupW", u"Installation of ZK-710 printer", u"Delete the ZK-710 printer"}};

// Keeps the sheet under check in sheet_ and its caption in title_ between steps. OpenBuild must
// run before Check or CheckRefusal; CheckProgress moves sheet_ to the progress sheet and clears it
// at the end.
class WizardWindowsTest : public SheetTest, public ::testing::WithParamInterface<Build> {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    if (HasFatalFailure()) return;
    // Both support libraries are placed so that either build finds its own. This is skipped once
    // the base SetUp has already failed fatally.
    Place("QLPSSUPW64", "QLPSSUPW");
  }
  // The test passes mode 1 to open the install wizard and 0 for the uninstall wizard. title_ is
  // kept because the progress sheet and the refusal boxes are found under the same caption.
  void OpenBuild(std::u16string title, std::int32_t mode) {
    result_ = Launch(GetParam().library, mode);
    title_ = std::move(title);
    const auto sheet = AwaitDialog(title_);
    ASSERT_TRUE(sheet);
    sheet_ = sheet->handle;
  }
  void Check(const std::string& what) { zk::test::ExpectWholeWindow(sheet_, GetParam().library + " " + what); }
  // The progress sheet that follows the input wizard, at its end.
  void CheckProgress(const std::string& what) {
    std::optional<drv::DialogView> progress;
    // The progress sheet carries the same caption as the input sheet. Only a dialog with a
    // different handle counts, or the loop could return the input sheet while it is still closing.
    ASSERT_TRUE(Eventually([&] {
      progress = AwaitDialog(title_);
      return progress && progress->handle != sheet_;
    }));
    sheet_ = progress->handle;
    ASSERT_TRUE(Eventually([&] {
      // The install engine makes the new port in the monitor's own dialog.
      if (const auto port = drv::OpenDialogs(); !port.empty() && port.back().caption == kMonitorName) {
        AnswerPortDialog(u"ZKNET1");
      }
      return ButtonUsable(sheet_, ID_WIZFINISH);
    }));
    // Checked only once Finish is usable, so the picture is of the sheet's end state and not of a
    // step in between.
    Check(what);
    ASSERT_TRUE(drv::Press(sheet_, ID_WIZFINISH));
    EXPECT_EQ(result_.get(), 1);
    // Joining the launcher and clearing sheet_ lets the next OpenBuild in the same test launch a
    // fresh wizard.
    launcher_.join();
    sheet_ = nullptr;
  }
  // The message box a Next is refused with, checked and answered.
  void CheckRefusal(const std::string& what) {
    // The Next is expected to be refused. The box appears under the wizard's own caption, and
    // pressing OK leaves the same page shown, ready for a valid value.
    ASSERT_TRUE(drv::Press(sheet_, ID_WIZNEXT));
    const auto box = AwaitDialog(title_, true);
    ASSERT_TRUE(box) << what;
    zk::test::ExpectWholeWindow(box->handle, GetParam().library + " " + what);
    ASSERT_TRUE(drv::Press(box->handle, IDOK));
  }
};

TEST_P(WizardWindowsTest, InstallAndUninstallPagesProgressAndMessages) {
  OpenBuild(GetParam().title, 1);
  Check("licence page");
  // Next stays unusable until the licence is agreed to.
  ASSERT_TRUE(drv::Press(Shown().handle, page::kAgree));
  ASSERT_TRUE(drv::Press(sheet_, ID_WIZNEXT));
  Check("welcome page");
  ASSERT_TRUE(drv::Press(sheet_, ID_WIZNEXT));
  Check("printer page");
  ASSERT_TRUE(drv::Press(Shown().handle, page::kDefaultCheck));
  // A name made only of a space counts as no name, so the Next is refused with kNoPrinterName.
  ASSERT_TRUE(drv::Type(Shown().handle, page::kNameEdit, u" "));
  CheckRefusal("no printer name");
  ASSERT_TRUE(drv::Type(Shown().handle, page::kNameEdit, u"Card Line 1"));
  ASSERT_TRUE(drv::Press(sheet_, ID_WIZNEXT));
  Check("share page");
  // The comma makes the share name invalid, which brings up the second refusal box.
  ASSERT_TRUE(drv::Type(Shown().handle, page::kShareEdit, u"A,B"));
  CheckRefusal("share name refused");
  ASSERT_TRUE(drv::Type(Shown().handle, page::kShareEdit, u"CARDS"));
  ASSERT_TRUE(drv::Press(sheet_, ID_WIZNEXT));
  Check("port page");
  // The port page is passed with its proposed choice.
  ASSERT_TRUE(drv::Press(sheet_, ID_WIZNEXT));
  Check("summary page");
  ASSERT_TRUE(drv::Press(sheet_, ID_WIZFINISH));

  ASSERT_NO_FATAL_FAILURE(CheckProgress("install progress sheet at its end"));

  // Opens the uninstall wizard over what the install just left.
  OpenBuild(GetParam().uninstallTitle, 0);
  Check("uninstall welcome page");
  ASSERT_TRUE(drv::Press(sheet_, ID_WIZNEXT));
  Check("uninstall printer page");
  ASSERT_TRUE(drv::Press(sheet_, ID_WIZNEXT));
  Check("uninstall summary page");
  ASSERT_TRUE(drv::Press(sheet_, ID_WIZFINISH));
  ASSERT_NO_FATAL_FAILURE(CheckProgress("uninstall progress sheet at its end"));
}

// Instances are named by library, for example
// BothBuilds/WizardWindowsTest.InstallAndUninstallPagesProgressAndMessages/ZKSetupW64.
INSTANTIATE_TEST_SUITE_P(BothBuilds, WizardWindowsTest, ::testing::ValuesIn(kBuilds),
                         [](const auto& build) { return build.param.library; });

struct Texts {
  const WizardLanguage* language;
  const char* name;
};

class WizardTextsTest : public zk::test::TempSysrootTest, public ::testing::WithParamInterface<Texts> {
 protected:
  void SetUp() override {
    zk::test::TempSysrootTest::SetUp();
    // The app's language is swapped for the test. TearDown puts the Japanese table back so that
    // later tests see it.
    TheApp().language = GetParam().language;
  }
  void TearDown() override {
    TheApp().language = &kJapaneseWizard;
    zk::test::TempSysrootTest::TearDown();
  }
  // Id 0 marks a missing text: steps without a question pass 0 for both choices and get empty
  // strings instead of a lookup.
  std::u16string String(int id) const { return id == 0 ? std::u16string() : std::u16string(GetParam().language->String(id)); }
  // Labels each check with its language and id, for example "English text 5" for id 5.
  std::string Named(int id) const { return std::string(GetParam().name) + " text " + std::to_string(id); }
};

// The progress page as the engines leave it at each step, a question with
// its two choices, and at the end of either run.
TEST_P(WizardTextsTest, TheProgressPageAtEveryStepAndQuestion) {
  // The status text and the two choice texts of each step; the choices are 0 unless the engine
  // asks a question.
  const struct {
    int status, first, second;
  } steps[] = {
      {text::kPreparing, 0, 0},
      {text::kInstallingMetadata, 0, 0},
      {text::kMetadataFailed, 0, 0},
      {text::kInstallingService, 0, 0},
      {text::kServiceFailed, 0, 0},
      {text::kInstallingDeviceDriver, 0, 0},
      {text::kDeviceDriverFailed, 0, 0},
      {text::kConnectPrinter, 0, 0},
      {text::kInstallingMonitor, 0, 0},
      {text::kRestartingSpooler, 0, 0},
      {text::kMonitorNeedsRestart, 0, 0},
      {text::kMonitorFailed, 0, 0},
      {text::kOlderMonitor, text::kAbortInstall, text::kContinueAndUpdateAtRestart},
      {text::kAddingPort, 0, 0},
      {text::kPortFailed, 0, 0},
      {text::kInstallingDriver, 0, 0},
      {text::kDriverFailed, 0, 0},
      {text::kInstallingPrinter, 0, 0},
      {text::kInstallDone, 0, 0},
      {text::kInstallCancelled, 0, 0},
      {text::kUninstallPreparing, 0, 0},
      {text::kDriverInUse, text::kRestartAndContinue, text::kContinueWithoutRestart},
      {text::kRemovingDriver, 0, 0},
      {text::kRemovingMonitor, 0, 0},
      {text::kMonitorUsedByOthers, text::kKeepMonitor, text::kForceMonitorRemoval},
      {text::kMonitorNotRemoved, 0, 0},
      {text::kRemovingDeviceDriver, 0, 0},
      {text::kRemovingService, 0, 0},
      {text::kRemovingMetadata, 0, 0},
      {text::kMetadataRemovalFailed, 0, 0},
      {text::kUninstallDone, 0, 0},
      {text::kUninstallCancelled, 0, 0},
  };
  constexpr char16_t kTitle[] = u"Progress";
  std::promise<void> checked;
  // Atomic because the launcher thread writes the pointer and the test thread reads it.
  std::atomic<CPrgGuide*> shownPage{nullptr};
  std::thread launcher([&] {
    CPrgSheet sheet(kTitle, nullptr);
    CPrgGuide page;
    RunProgressSheet(sheet, page, [&] {
      if (!page.AwaitShown()) return;
      shownPage = &page;
      // The worker holds here until every step has been checked. Without this wait it would end
      // the run and change the page under the checks.
      checked.get_future().wait();
      page.SetButtons(PSWIZB_FINISH, 1);
    });
  });
  const auto sheet = AwaitDialog(kTitle);
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(Eventually([&] { return shownPage.load() != nullptr; }));
  for (const auto& step : steps) {
    // The test thread sets each status itself through the page that the worker published.
    shownPage.load()->SetStatus(String(step.status), String(step.first), String(step.second));
    // Waiting until the sheet is idle makes the check see the new texts already drawn.
    ASSERT_TRUE(windows::AwaitIdle(sheet->handle));
    zk::test::ExpectWholeWindow(sheet->handle, Named(step.status));
  }
  // Releases the worker, which then turns on Finish.
  checked.set_value();
  // Finish once the worker's last word, the end of Cancel, has arrived.
  ASSERT_TRUE(Eventually([&] { return ButtonUsable(sheet->handle, ID_WIZFINISH); }));
  // Both conditions are awaited because Finish and Cancel change in separate messages.
  ASSERT_TRUE(Eventually([&] { return !ButtonUsable(sheet->handle, IDCANCEL); }));
  ASSERT_TRUE(drv::Press(sheet->handle, ID_WIZFINISH));
  // The thread is joined only after Finish has closed the sheet that it runs.
  launcher.join();
}

// Every message box of the pages and the engines, in its style.
TEST_P(WizardTextsTest, EveryMessageBox) {
  // The text id, the MessageBoxW style, and the button pressed to answer each box.
  const struct {
    int id;
    UINT style;
    int answer;
  } boxes[] = {
      {text::kNoSupportLibrary, MB_ICONERROR, IDOK},
      {text::kBadSetupFile, MB_ICONERROR, IDOK},
      {text::kNoPrinterEntry, kStopStyle, IDOK},
      {text::kCancelInstall, kQuestionStyle, IDNO},
      {text::kNoPrinterName, kStopStyle, IDOK},
      {text::kPrinterNameUsed, kStopStyle, IDOK},
      {text::kPrinterNameBad, kStopStyle, IDOK},
      {text::kNoPort, kStopStyle, IDOK},
      {text::kNoMonitor, kStopStyle, IDOK},
      {text::kShareNameUsed, kStopStyle, IDOK},
      {text::kShareNameBad, kStopStyle, IDOK},
      {text::kReplaceServiceAtRestart, MB_OKCANCEL | MB_ICONWARNING, IDCANCEL},
      {text::kRestartNow, MB_YESNO | MB_ICONWARNING, IDNO},
      {text::kCancelUninstall, kQuestionStyle, IDNO},
      {420, kStopStyle, IDOK},  // no printer model chosen
      {425, kStopStyle, IDOK},  // a printer still printing
  };
  // Every box is shown under the install title so that UiUser can match each one by its caption.
  const std::u16string title = TheApp().ProductString(text::kInstallTitle);
  zk::test::UiUser user;
  for (const auto& box : boxes) {
    // The row is copied into each handler, which runs later, when its box is shown.
    user.Expect(title, [&, box](const drv::DialogView& shown) {
      EXPECT_EQ(shown.Text(kMessageBoxTextId), String(box.id));
      zk::test::ExpectWholeWindow(shown.handle, Named(box.id));
      // Pressing the answer closes the box, which lets the showing thread go on to the next one.
      drv::Press(shown.handle, box.answer);
    });
  }
  // MessageBoxW blocks until it is answered, so the boxes are shown one after another on a thread
  // of their own, in the order the expectations were queued.
  std::thread showing([&] {
    for (const auto& box : boxes) MessageBoxW(nullptr, String(box.id).c_str(), title.c_str(), box.style);
  });
  EXPECT_TRUE(user.AnswerAll());
  showing.join();
}

// Instances are named Japanese and English.
INSTANTIATE_TEST_SUITE_P(BothLanguages, WizardTextsTest,
                         ::testing::Values(Texts{&kJapaneseWizard, "Japanese"}, Texts{&kEnglishWizard, "English"}),
                         [](const auto& texts) { return std::string(texts.param.name); });

}  // namespace
}  // namespace zk::setup::testing
