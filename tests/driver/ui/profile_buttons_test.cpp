// The Setup page's profile buttons as the user meets them: the file
// dialogs, the question, the messages, and the page's controls after a load.
#include "driver/settings/defaults.h"
#include "driver/ui/profile.h"
#include "platform/sysroot/sysroot.h"
#include "platform/system/identity.h"
#include "platform/windows/common_dialogs.h"
#include "platform/windows/controls.h"
#include "platform/windows/scroll_controls.h"
#include "platform/windows/ui_driver.h"
#include "platform/windows/window_info.h"
#include "tests/platform/windows/modal_form.h"
#include "tests/support/temp_sysroot.h"
#include "tests/support/ui_user.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>
#include <vector>

namespace {

namespace driver = zk::windows::driver;
namespace fs = std::filesystem;
using zk::ui::ProfileSheet;

// Caption that each message box of the profile code is expected under.
constexpr std::u16string_view kPrinter = u"Card Printer 1";

// Globals because the dialog procedure is a plain function; SetUp points the sheet at each test's
// record and resets the result to -1, meaning no button ran.
ProfileSheet g_sheet;
std::atomic<int> g_result{-1};

// The part of the Setup page the buttons use.
INT_PTR SetupPage(HWND page, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message != WM_COMMAND) return FALSE;
  switch (static_cast<int>(wParam & 0xFFFF)) {
    case zk::ui::setup::kSave: g_result = zk::ui::SaveProfile(page, g_sheet); return TRUE;
    case zk::ui::setup::kLoad: g_result = zk::ui::LoadProfile(page, g_sheet); return TRUE;
    case IDCANCEL: EndDialog(page, 0); return TRUE;
    default: return FALSE;
  }
}

// Holds the controls the profile code reads and writes, placed in dialog units.
DialogTemplate SetupForm() {
  DialogTemplate form;
  form.caption = u"Setup";
  form.style |= WS_VISIBLE;
  form.cx = 200;
  form.cy = 100;
  form.items = {
      {ControlClass::kButton, zk::ui::setup::kPortrait, u"Portrait", BS_AUTORADIOBUTTON | WS_GROUP, 5, 5, 60, 10},
      {ControlClass::kButton, zk::ui::setup::kLandscape, u"Landscape", BS_AUTORADIOBUTTON, 5, 17, 60, 10},
      {ControlClass::kEdit, zk::ui::setup::kCopies, u"1", ES_NUMBER, 80, 5, 30, 12},
      {ControlClass::kUpDown, zk::ui::setup::kCopiesSpin, u"", UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, 110, 5, 10, 12},
      {ControlClass::kButton, zk::ui::setup::kTurnAfterLoading, u"Turns over", BS_AUTOCHECKBOX, 5, 30, 80, 10},
      {ControlClass::kButton, zk::ui::setup::kLoad, u"Load ...", WS_TABSTOP, 5, 60, 50, 14},
      {ControlClass::kButton, zk::ui::setup::kSave, u"Save ...", WS_TABSTOP, 60, 60, 50, 14},
      {ControlClass::kButton, IDCANCEL, u"Close", WS_TABSTOP, 140, 80, 50, 14}};
  return form;
}

class ProfileButtonsTest : public zk::test::TempSysrootTest {
 protected:
  void SetUp() override {
    // The folder exists inside the temporary system root so saves into C:\profiles can succeed,
    // while C:\missing stays absent for the refusal test.
    fs::create_directories(*zk::sysroot::HostPath(u"C:\\profiles"));
    record_ = std::make_unique<zk::settings::DriverSettingsRecord>();
    zk::settings::BuildDefaultSettings(*record_, std::nullopt);
    // g_sheet holds a raw pointer to record_, so the record must outlive every button press.
    g_sheet = {record_.get(), kPrinter};
    g_result = -1;
    form_ = std::make_unique<zk::test::ModalForm>(SetupForm(), &SetupPage);
    page_ = form_->Dialog();
    ASSERT_NE(page_, nullptr);
    // Same bounds, 1 to 999, as the copies refusal message names.
    SendDlgItemMessageW(page_, zk::ui::setup::kCopiesSpin, UDM_SETRANGE32, 1, 999);
  }
  // Destroys the form first, so no page outlives the record its sheet points at.
  void TearDown() override { form_.reset(); }

  // Answers a file dialog, Save As or Open alike, by typing the path into the name field and
  // pressing OK.
  static auto SaveAs(const char16_t* path) {
    return [=](const driver::DialogView& d) {
      EXPECT_TRUE(driver::Type(d.handle, kFileNameField, path));
      EXPECT_TRUE(driver::Press(d.handle, IDOK));
    };
  }
  // Checks a message box's text before pressing the given button.
  static auto Says(std::u16string text, int button) {
    return [=](const driver::DialogView& d) {
      EXPECT_EQ(d.Text(kMessageBoxTextId), text);
      EXPECT_TRUE(driver::Press(d.handle, button));
    };
  }
  // Dereferences the mapped path, so the path must map into the temporary root.
  static fs::path Host(const char16_t* path) { return *zk::sysroot::HostPath(path); }
  // Presses a page button and answers the dialogs it opens, in order.
  void Click(int button, std::vector<std::pair<std::u16string, zk::test::UiUser::Answer>> answers) {
    // The user answers boxes by caption in the order given; AnswerAll fails if one never appeared.
    zk::test::UiUser user;
    for (auto& [caption, answer] : answers) user.Expect(caption, answer);
    ASSERT_TRUE(driver::Press(page_, button));
    ASSERT_TRUE(user.AnswerAll());
    // The page's thread goes on after the last box: wait until it is done.
    ASSERT_TRUE(zk::windows::AwaitIdle(page_));
  }

  std::unique_ptr<zk::settings::DriverSettingsRecord> record_;
  std::unique_ptr<zk::test::ModalForm> form_;
  HWND page_ = nullptr;
};

TEST_F(ProfileButtonsTest, SavedSettingsComeBackIntoTheRecordAndThePage) {
  ASSERT_TRUE(driver::Press(page_, zk::ui::setup::kPortrait));
  ASSERT_TRUE(driver::Type(page_, zk::ui::setup::kCopies, u"7"));
  ASSERT_TRUE(driver::Press(page_, zk::ui::setup::kTurnAfterLoading));
  // Brightness has no control on the page, so it shows that loading restores the record itself and
  // not only the page.
  record_->devmode.color.brightness = -40;
  Click(zk::ui::setup::kSave, {
        {u"Save As", SaveAs(u"C:\\profiles\\mine")}});
  EXPECT_EQ(g_result, 1);
  // The name was typed without an extension, and the file got .dat.
  ASSERT_TRUE(fs::exists(Host(u"C:\\profiles\\mine.dat")));  // the default extension

  // Change the page and the record, then load the file back.
  ASSERT_TRUE(driver::Press(page_, zk::ui::setup::kLandscape));
  ASSERT_TRUE(driver::Type(page_, zk::ui::setup::kCopies, u"2"));
  ASSERT_TRUE(driver::Press(page_, zk::ui::setup::kTurnAfterLoading));
  record_->devmode.color.brightness = 0;
  // Load first asks for the file, then asks under the printer's caption before reading it.
  Click(zk::ui::setup::kLoad, {
        {u"Open", SaveAs(u"C:\\profiles\\mine.dat")},
        {std::u16string(kPrinter), Says(u"Are you sure you want to load the settings?", IDYES)}});
  EXPECT_EQ(g_result, 1);
  EXPECT_EQ(record_->devmode.color.brightness, -40);
  EXPECT_EQ(record_->devmode.job.copies, 7u);
  // Orientation 1 goes with the Portrait button checked on the page after the load.
  EXPECT_EQ(record_->devmode.job.orientation, 1u);
  const auto view = driver::ViewOf(page_);
  EXPECT_TRUE(view->Control(zk::ui::setup::kPortrait)->state.checked);
  EXPECT_FALSE(view->Control(zk::ui::setup::kLandscape)->state.checked);
  EXPECT_TRUE(view->Control(zk::ui::setup::kTurnAfterLoading)->state.checked);
  EXPECT_EQ(view->Text(zk::ui::setup::kCopies), u"7");
}

TEST_F(ProfileButtonsTest, APlainNameIsSavedInTheUsersDocumentsAndLoadsBack) {
  // Built from the current user's name so the expected folder matches the account the test runs
  // under.
  const std::u16string documents = u"C:\\Users\\" + zk::system::UserName() + u"\\Documents";
  const auto showsFolder = [&](std::u16string_view label, const char16_t* name) {
    return [=](const driver::DialogView& d) {
      EXPECT_EQ(d.Text(kFileFolderLabel), label);
      EXPECT_EQ(d.Text(kFileFolderField), documents);
      SaveAs(name)(d);
    };
  };
  ASSERT_TRUE(driver::Type(page_, zk::ui::setup::kCopies, u"5"));
  // A bare name lands in the Documents folder the dialog offers under "Save in:"; Open shows the
  // same folder under "Look in:".
  Click(zk::ui::setup::kSave, {{u"Save As", showsFolder(u"Save in:", u"plain")}});
  EXPECT_EQ(g_result, 1);
  ASSERT_TRUE(fs::exists(Host((documents + u"\\plain.dat").c_str())));

  ASSERT_TRUE(driver::Type(page_, zk::ui::setup::kCopies, u"2"));
  Click(zk::ui::setup::kLoad, {
        {u"Open", showsFolder(u"Look in:", u"plain.dat")},
        {std::u16string(kPrinter), Says(u"Are you sure you want to load the settings?", IDYES)}});
  EXPECT_EQ(g_result, 1);
  // Copies 5 comes back although the page held 2 before the load.
  EXPECT_EQ(record_->devmode.job.copies, 5u);
}

TEST_F(ProfileButtonsTest, RefusalsShowTheirMessageAndChangeNothing) {
  // Copies the file could not load again: refused before any file exists.
  ASSERT_TRUE(driver::Type(page_, zk::ui::setup::kCopies, u"0"));
  // Copies 0 is refused only after the file name is chosen, giving result 0 and writing no file.
  Click(zk::ui::setup::kSave, {
        {u"Save As", SaveAs(u"C:\\profiles\\zero.dat")},
        {std::u16string(kPrinter), Says(u"Please enter an integer between 1 and 999.", IDOK)}});
  EXPECT_EQ(g_result, 0);
  EXPECT_FALSE(fs::exists(Host(u"C:\\profiles\\zero.dat")));

  ASSERT_TRUE(driver::Type(page_, zk::ui::setup::kCopies, u"3"));
  // A folder that does not exist gives the cannot-be-created message.
  Click(zk::ui::setup::kSave, {
        {u"Save As", SaveAs(u"C:\\missing\\x.dat")},
        {std::u16string(kPrinter), Says(u"The file you specified cannot be created.", IDOK)}});
  EXPECT_EQ(g_result, 0);

  std::ofstream(Host(u"C:\\profiles\\bad.dat")) << "[Setup]\r\ncopies=5\r\n";  // no LUT index
  // Kept to show that a refused load leaves the record as it was.
  const auto before = *record_;
  Click(zk::ui::setup::kLoad, {
        {u"Open", SaveAs(u"C:\\profiles\\bad.dat")},
        {std::u16string(kPrinter), Says(u"Are you sure you want to load the settings?", IDYES)},
        {std::u16string(kPrinter), Says(u"The file you specified is invalid.", IDOK)}});
  // The file is rejected after the question is answered Yes, and neither the record nor the page's
  // copies change.
  EXPECT_EQ(g_result, 0);
  EXPECT_TRUE(*record_ == before);
  EXPECT_EQ(driver::ViewOf(page_)->Text(zk::ui::setup::kCopies), u"3");

  // No to the question: nothing is read.
  Click(zk::ui::setup::kLoad, {
        {u"Open", SaveAs(u"C:\\profiles\\bad.dat")},
        {std::u16string(kPrinter), Says(u"Are you sure you want to load the settings?", IDNO)}});
  // Answering No returns 0, the same result as the other refusals.
  EXPECT_EQ(g_result, 0);
}

}  // namespace
