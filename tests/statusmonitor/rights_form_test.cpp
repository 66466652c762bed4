// Where the rights take effect in the main window, and the administrator's
// dialog that grants them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "emulator/usb_printer.h"
#include "statusmonitor/admin_form.h"
#include "statusmonitor/ini_profile.h"
#include "statusmonitor/profile_text.h"
#include "statusmonitor/rights_controls.h"
#include "tests/statusmonitor/form_fixture.h"

namespace zk::statmon {
namespace {

namespace driver = windows::driver;
using namespace rights_controls;

class RightsFormTest : public FormTest {
 protected:
  // The administrator flag and the parsed rights are set before StartForm, which is what the form
  // starts with. An empty programFolder puts the ini file under the sysroot's "program" folder.
  void Start(bool administrator, std::string_view rights,
             const std::filesystem::path& programFolder = std::filesystem::path()) {
    std::string problem;
    printer_ = emu::UsbPrinter::Start({}, problem);
    ASSERT_TRUE(printer_) << problem;
    state_.usbLibraryPresent = true;
    isAdministrator_ = administrator;
    rights_ = RightsFromText(rights);
    iniPath_ = IniPathOf(programFolder.empty() ? sysroot_.Path() / "program" : programFolder);
    // The ini file's folder must exist before the form saves into it.
    std::filesystem::create_directories(iniPath_.parent_path());
    ASSERT_TRUE(StartForm(StartMode::kNormal));
  }
  void TearDown() override {
    FormTest::TearDown();
    if (printer_) printer_->Stop();
  }
  // Reads the live Win32 enabled state of the control with this id in the main window, not a
  // snapshot.
  bool Enabled(int id) const { return IsWindowEnabled(GetDlgItem(Window(), id)) != FALSE; }
  // Polls the open dialogs until one carries the administrator dialog's caption. If several match,
  // the last one seen is kept; if Until gives up, the optional is empty.
  std::optional<driver::DialogView> AdminDialog() {
    std::optional<driver::DialogView> found;
    Until([&] {
      for (const auto& dialog : driver::OpenDialogs()) {
        if (dialog.caption == admin_form::kCaption) found = dialog;
      }
      return found.has_value();
    });
    return found;
  }
  std::unique_ptr<emu::UsbPrinter> printer_;
};

// The rights in "14" open the condition and the media apply buttons and none of the other controls
// checked here. Without administrator the button that opens the rights dialog stays hidden.
TEST_F(RightsFormTest, AUserWithoutAdministratorRightsGetsTheApplyButtonsTheRightsGrant) {
  Start(false, "14");
  EXPECT_TRUE(Enabled(kConditionApply));
  EXPECT_FALSE(Enabled(kRetransferApply));
  EXPECT_FALSE(Enabled(kCurlApply));
  EXPECT_TRUE(Enabled(kMediaApply));
  EXPECT_FALSE(Enabled(kSelectApply));
  EXPECT_FALSE(Enabled(kIpsecSetup));
  EXPECT_FALSE(Enabled(kClockSync));
  EXPECT_FALSE(ShownOn(form::kOtherTab, kTestPrint));
  EXPECT_FALSE(ShownOn(form::kOtherTab, kFirmwareStart));
  EXPECT_FALSE(ShownOn(form::kOtherTab, kAdminOpen));
  EXPECT_TRUE(ShownOn(form::kPrinterSettingsTab, kConditionApply));
}

// These rights open the remaining apply buttons, the IPsec and clock controls, the test print and
// the firmware start. The administrator dialog stays hidden, because only the administrator flag
// shows it.
TEST_F(RightsFormTest, TheRemainingRightsOpenTheirControlsButNeverTheAdministratorDialog) {
  Start(false, "237AB");
  EXPECT_FALSE(Enabled(kConditionApply));
  EXPECT_TRUE(Enabled(kRetransferApply));
  EXPECT_TRUE(Enabled(kCurlApply));
  EXPECT_FALSE(Enabled(kMediaApply));
  EXPECT_TRUE(Enabled(kSelectApply));
  EXPECT_TRUE(Enabled(kIpsecSetup));
  EXPECT_TRUE(Enabled(kClockSync));
  EXPECT_TRUE(ShownOn(form::kOtherTab, kTestPrint));
  EXPECT_TRUE(ShownOn(form::kOtherTab, kFirmwareStart));
  EXPECT_FALSE(ShownOn(form::kOtherTab, kAdminOpen));
}

// An administrator with an empty rights text still gets every control, and the button that opens
// the rights dialog.
TEST_F(RightsFormTest, AnAdministratorHasEverythingAndGrantsRightsThroughTheDialog) {
  Start(true, "");
  for (const int id : {kConditionApply, kRetransferApply, kCurlApply, kMediaApply, kSelectApply, kIpsecSetup, kClockSync}) {
    EXPECT_TRUE(Enabled(id)) << id;
  }
  EXPECT_TRUE(ShownOn(form::kOtherTab, kTestPrint));
  ASSERT_TRUE(ShownOn(form::kOtherTab, kAdminOpen));

  ASSERT_TRUE(driver::Press(Window(), kAdminOpen));
  auto dialog = AdminDialog();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->Text(admin_form::kFrame), u"管理者権限がないユーザの設定項目");
  // With an empty rights text every used right's box starts unchecked.
  for (const std::size_t right : kUsedRights) EXPECT_FALSE(dialog->Control(admin_form::Check(right))->state.checked);
  EXPECT_EQ(dialog->Control(admin_form::Check(5)), nullptr);  // unused rights have no box
  // The boxes are pressed 12 first and 0 second, yet the file holds "0C". Each checked right is
  // written as one hex digit in ascending order: 0 and 12 give "0C".
  ASSERT_TRUE(driver::Press(dialog->handle, admin_form::Check(12)));
  ASSERT_TRUE(driver::Press(dialog->handle, admin_form::Check(0)));
  ASSERT_TRUE(driver::Press(dialog->handle, admin_form::kApply));
  // Waiting for the dialog's view to vanish makes sure Apply has closed it before the file is
  // read.
  ASSERT_TRUE(Until([&] { return !driver::ViewOf(dialog->handle); }));
  EXPECT_EQ(ReadProfileText(iniPath_, "ADMIN", "USERTAB", 255), "0C");

  // Open again: the boxes show the table; Close changes nothing.
  ASSERT_TRUE(driver::Press(Window(), kAdminOpen));
  dialog = AdminDialog();
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->Control(admin_form::Check(0))->state.checked);
  EXPECT_TRUE(dialog->Control(admin_form::Check(12))->state.checked);
  EXPECT_FALSE(dialog->Control(admin_form::Check(4))->state.checked);
  // Unchecking box 0 and then pressing Close must leave the file as it was.
  ASSERT_TRUE(driver::Press(dialog->handle, admin_form::Check(0)));
  ASSERT_TRUE(driver::Press(dialog->handle, admin_form::kClose));
  ASSERT_TRUE(Until([&] { return !driver::ViewOf(dialog->handle); }));
  EXPECT_EQ(ReadProfileText(iniPath_, "ADMIN", "USERTAB", 255), "0C");

  // Nothing checked removes the key.
  ASSERT_TRUE(driver::Press(Window(), kAdminOpen));
  dialog = AdminDialog();
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(driver::Press(dialog->handle, admin_form::Check(0)));
  ASSERT_TRUE(driver::Press(dialog->handle, admin_form::Check(12)));
  ASSERT_TRUE(driver::Press(dialog->handle, admin_form::kApply));
  ASSERT_TRUE(Until([&] { return !driver::ViewOf(dialog->handle); }));
  // The raw file is read so the check covers the key's name itself, not only its value.
  std::ifstream in(iniPath_);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(text.find("USERTAB"), std::string::npos) << text;
}

TEST_F(RightsFormTest, ASaveThatFailsIsToldWithTheFileAndTheReason) {
  // The program folder is the sysroot's c/ZK, which appears in the error message as C:\ZK.
  Start(true, "", sysroot_.Path() / "c" / "ZK");
  // A link in place of the file is never written through.
  std::filesystem::create_symlink(sysroot_.Path() / "elsewhere.ini", iniPath_);
  ASSERT_TRUE(ShownOn(form::kOtherTab, kAdminOpen));
  ASSERT_TRUE(driver::Press(Window(), kAdminOpen));
  const auto dialog = AdminDialog();
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(driver::Press(dialog->handle, admin_form::Check(4)));
  ASSERT_TRUE(driver::Press(dialog->handle, admin_form::kApply));
  std::optional<driver::DialogView> box;
  ASSERT_TRUE(Until([&] {
    for (const auto& open : driver::OpenDialogs()) {
      // Matched by prefix, because the full text also carries the file path and the reason.
      if (open.Text(kMessageBoxTextId).starts_with(u"設定を保存できません。")) box = open;
    }
    return box.has_value();
  }));
  EXPECT_EQ(box->Text(kMessageBoxTextId),
            u"設定を保存できません。\r\nC:\\ZK\\ZK710StatusMonitor.ini\r\nerror 5: Access is denied.");
  ASSERT_TRUE(driver::Press(box->handle, IDOK));
  // After OK the link is still a link and its target was never created, so nothing was written
  // through it.
  EXPECT_TRUE(std::filesystem::is_symlink(iniPath_));
  EXPECT_FALSE(std::filesystem::exists(sysroot_.Path() / "elsewhere.ini"));
}

TEST_F(RightsFormTest, EndingTheProgramSavesTheUsbChoiceAndKeepsAnEarlierNetworkAddress) {
  std::filesystem::create_directories(sysroot_.Path() / "program");
  // The file starts with a network choice, and an address written with spaces after each dot.
  std::ofstream(IniPathOf(sysroot_.Path() / "program")) << "[PRINTERSETTING]\nPRINTER=NET:OLD\nIPADDRESS= 10. 0. 0. 9\n";
  Start(true, "");
  PostMessageW(Window(), WM_CLOSE, 0, 0);
  // Posting WM_CLOSE brings up the end confirmation. The form ends only after Yes.
  const auto box = AwaitBox(u"プログラムを終了します。");
  ASSERT_TRUE(box);
  ASSERT_TRUE(driver::Press(box->handle, IDYES));
  // Joining the UI thread makes sure the form's final save is complete before the file is read.
  ui_.join();
  EXPECT_EQ(ReadProfileText(iniPath_, "PRINTERSETTING", "PRINTER", 255), "USB:Unit1");
  EXPECT_EQ(ReadProfileText(iniPath_, "PRINTERSETTING", "SLOT", 255), "0");  // read back trimmed
  EXPECT_EQ(ReadProfileText(iniPath_, "PRINTERSETTING", "SCSI", 255), "0");
  // The earlier address is kept as it was written, inner spaces included; only the leading space
  // is gone when it is read back.
  EXPECT_EQ(ReadProfileText(iniPath_, "PRINTERSETTING", "IPADDRESS", 255), "10. 0. 0. 9");
}

}  // namespace
}  // namespace zk::statmon
