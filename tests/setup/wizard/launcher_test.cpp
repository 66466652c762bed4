// The zksetup launcher as its own process: it loads the wizard library from
// the package folder and calls it with a window of its own as parent; the
// test acts as the user through the launcher's test driver.
#include "platform/windows/property_sheet.h"
#include "platform/windows/remote_driver.h"
#include "setup/wizard/wizard_texts.h"
#include "tests/support/child_process.h"
#include "tests/setup/wizard/wizard_fixture.h"

namespace zk::setup::testing {
namespace {

class LauncherTest : public WizardTest {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    Place("ZKSetupW64", "ZKSetupW64");
  }
  // Starts zksetup on the package's wizard and connects to its windows.
  void Start() {
    const std::string driverName = "zksetup-test";
    auto child = zk::test::ChildProcess::Start(
        ZK_LAUNCHER_PATH, {"C:\\pkg\\ZKSetupW64.DLL"},
        {.environment = {std::string(windows::driver::kRemoteDriverVariable) + "=" + driverName}});
    ASSERT_TRUE(child);
    child_.emplace(std::move(*child));
    ASSERT_TRUE(Eventually([&] { return (user_ = drv::RemoteDriver::Connect(driverName)).has_value(); }));
  }
  std::optional<drv::DialogView> AwaitCaption(std::u16string_view caption) {
    const auto open = zk::test::AwaitDialogs([&] {
      std::vector<drv::DialogView> found;
      for (auto& d : user_->OpenDialogs()) {
        if (d.caption == caption && d.enabled) found.push_back(d);
      }
      return found;
    });
    if (open.empty()) return std::nullopt;
    return open.back();
  }

  std::optional<zk::test::ChildProcess> child_;
  std::optional<drv::RemoteDriver> user_;
};

TEST_F(LauncherTest, CancellingTheWizardEndsTheLauncherWithZero) {
  Start();
  const auto sheet = AwaitCaption(u"ZK-710プリンタのインストール");
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(user_->Press(sheet->handle, IDCANCEL));
  const auto result = child_->Wait();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->exitCode, 0);
}

TEST_F(LauncherTest, TheLaunchersWindowIsTheParentWhoseTitleTheStartUpFailuresCarry) {
  fs::remove(Folder() / "libQLPSSUPW64.so");
  Start();
  const auto box = AwaitCaption(u"ZK-710 Setup");
  ASSERT_TRUE(box);
  EXPECT_EQ(box->Text(kMessageBoxTextId), kJapaneseWizard.String(text::kNoSupportLibrary));
  ASSERT_TRUE(user_->Press(box->handle, IDOK));
  const auto result = child_->Wait();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->exitCode, 0);
}

TEST_F(LauncherTest, AWizardThatCannotBeLoadedEndsWithTwo) {
  auto child = zk::test::ChildProcess::Start(ZK_LAUNCHER_PATH, {"C:\\pkg\\NoSuchWizard.DLL"});
  ASSERT_TRUE(child);
  const auto result = child->Wait();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->exitCode, 2);
}

}  // namespace
}  // namespace zk::setup::testing
