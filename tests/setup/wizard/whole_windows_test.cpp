// Every window of both builds of the setup wizard shows its texts whole:
// the install pages walked from the licence to the summary, the messages
// the pages refuse with, the progress sheet, then the uninstall pages of
// what was installed and their progress sheet.
#include "setup/wizard/install_pages.h"
#include "setup/wizard/uninstall_sheet.h"
#include "setup/wizard/wizard_texts.h"
#include "tests/setup/wizard/wizard_fixture.h"
#include "tests/support/quick_clock.h"
#include "tests/support/whole_window.h"

namespace zk::setup::testing {
namespace {

struct Build {
  std::string library;
  std::u16string title;           // the install wizard's
  std::u16string uninstallTitle;  // the uninstall wizard's
};
const Build kBuilds[] = {
    {"ZKSetupW64", u"ZK-710プリンタのインストール", u"ZK-710プリンタのアンインストール"},
    {"ZKSetupW", u"Installation of ZK-710 printer", u"Delete the ZK-710 printer"}};

class WizardWindowsTest : public SheetTest, public ::testing::WithParamInterface<Build> {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    if (HasFatalFailure()) return;
    Place("QLPSSUPW64", "QLPSSUPW");
  }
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
    Check(what);
    ASSERT_TRUE(drv::Press(sheet_, ID_WIZFINISH));
    EXPECT_EQ(result_.get(), 1);
    launcher_.join();
    sheet_ = nullptr;
  }
  // The message box a Next is refused with, checked and answered.
  void CheckRefusal(const std::string& what) {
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
  ASSERT_TRUE(drv::Press(Shown().handle, page::kAgree));
  ASSERT_TRUE(drv::Press(sheet_, ID_WIZNEXT));
  Check("welcome page");
  ASSERT_TRUE(drv::Press(sheet_, ID_WIZNEXT));
  Check("printer page");
  ASSERT_TRUE(drv::Press(Shown().handle, page::kDefaultCheck));
  ASSERT_TRUE(drv::Type(Shown().handle, page::kNameEdit, u" "));
  CheckRefusal("no printer name");
  ASSERT_TRUE(drv::Type(Shown().handle, page::kNameEdit, u"Card Line 1"));
  ASSERT_TRUE(drv::Press(sheet_, ID_WIZNEXT));
  Check("share page");
  ASSERT_TRUE(drv::Type(Shown().handle, page::kShareEdit, u"A,B"));
  CheckRefusal("share name refused");
  ASSERT_TRUE(drv::Type(Shown().handle, page::kShareEdit, u"CARDS"));
  ASSERT_TRUE(drv::Press(sheet_, ID_WIZNEXT));
  Check("port page");
  ASSERT_TRUE(drv::Press(sheet_, ID_WIZNEXT));
  Check("summary page");
  ASSERT_TRUE(drv::Press(sheet_, ID_WIZFINISH));

  ASSERT_NO_FATAL_FAILURE(CheckProgress("install progress sheet at its end"));

  OpenBuild(GetParam().uninstallTitle, 0);
  Check("uninstall welcome page");
  ASSERT_TRUE(drv::Press(sheet_, ID_WIZNEXT));
  Check("uninstall printer page");
  ASSERT_TRUE(drv::Press(sheet_, ID_WIZNEXT));
  Check("uninstall summary page");
  ASSERT_TRUE(drv::Press(sheet_, ID_WIZFINISH));
  ASSERT_NO_FATAL_FAILURE(CheckProgress("uninstall progress sheet at its end"));
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, WizardWindowsTest, ::testing::ValuesIn(kBuilds),
                         [](const auto& build) { return build.param.library; });

}  // namespace
}  // namespace zk::setup::testing
