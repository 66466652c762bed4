// Every window of the status monitor shows its texts whole: the main
// window's tabs against an emulated USB and network printer, the status tab
// in every state of the status table and of a working printer, the forms it
// opens and every message it shows.
#include "emulator/usb_printer.h"
#include "platform/windows/controls.h"
#include "printeraccess/common/usb_commands.h"
#include "statusmonitor/admin_form.h"
#include "statusmonitor/command_log_form.h"
#include "statusmonitor/file_dialog.h"
#include "statusmonitor/ipsec_download.h"
#include "statusmonitor/ipsec_forms.h"
#include "statusmonitor/message_box.h"
#include "statusmonitor/status_tab.h"
#include "statusmonitor/status_table.h"
#include "statusmonitor/wait_form.h"
#include "tests/platform/windows/await_dialogs.h"
#include "tests/statusmonitor/form_fixture.h"
#include "tests/statusmonitor/ipsec_fixture.h"
#include "tests/statusmonitor/printer_fixtures.h"
#include "tests/support/ui_user.h"
#include "tests/support/whole_window.h"

#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>

namespace zk::statmon {
namespace {

namespace driver = windows::driver;

// The dialog checked whole, then `button` pressed.
test::UiUser::Answer Whole(std::string name, int button) {
  // The name is moved into the returned answer. The answer checks the dialog whole under that
  // name, then presses `button`.
  return [name = std::move(name), button](const driver::DialogView& dialog) {
    zk::test::ExpectWholeWindow(dialog.handle, name);
    driver::Press(dialog.handle, button);
  };
}

// Fixture for the main window against emulated printers. Administrator mode is set in the
// constructor, which gtest runs before SetUp.
class MonitorWindowsTest : public FormTest {
 protected:
  MonitorWindowsTest() { isAdministrator_ = true; }
  void TearDown() override {
    // The form is torn down before the printers it talks to are stopped.
    FormTest::TearDown();
    if (usb_) usb_->Stop();
    if (net_) net_->Stop();
  }
  // Every tab brought up by the user, checked whole.
  void ExpectEveryTabWhole(const std::string& printer) {
    // Each tab's id with the name used in failure messages and the whole-window check.
    const struct {
      int tab;
      const char* name;
    } tabs[] = {{form::kStatusTab, "status tab"},         {form::kPrinterSettingsTab, "printer-settings tab"},
                {form::kRetransferTab, "re-transfer tab"}, {form::kCurlTab, "curl-correction tab"},
                {form::kMediaTab, "media tab"},           {form::kPropertiesTab, "properties tab"},
                {form::kSelectTab, "printer-selection tab"}, {form::kOtherTab, "maintenance tab"}};
    for (const auto& t : tabs) {
      // Selects the tab, waits until the form reports it as current, and waits for the window to
      // go idle, so the check sees the tab fully drawn.
      ASSERT_TRUE(driver::Select(Window(), form::kTabs, t.tab)) << t.name;
      ASSERT_TRUE(Until([&] { return Tab() == t.tab; }));
      ASSERT_TRUE(windows::AwaitIdle(Window()));
      zk::test::ExpectWholeWindow(Window(), printer + ", " + t.name);
    }
  }
  // With its door open the printer's status tab shows the door's message.
  void ExpectDoorMessageWhole(emu::PrinterState& printer, const std::string& name) {
    ASSERT_TRUE(driver::Select(Window(), form::kTabs, form::kStatusTab));
    printer.SetDoorOpen(true);
    // Waits until the state text shows the door's error, which begins with its code.
    ASSERT_TRUE(Until([&] { return StateText().starts_with(u"エラー(0102D100 : "); }));
    ASSERT_TRUE(windows::AwaitIdle(Window()));
    zk::test::ExpectWholeWindow(Window(), name + ", door open");
  }

  std::unique_ptr<emu::UsbPrinter> usb_;
  std::unique_ptr<emu::NetworkPrinter> net_;
};

TEST_F(MonitorWindowsTest, EveryTabOverUsb) {
  // A folder and a firmware file beside the program fill the maintenance
  // tab's browser.
  programFolder_ = sysroot_.Path() / "c" / "ZK710";
  // A firmware folder and a file with the expected firmware name give the maintenance tab's
  // browser entries to show.
  std::filesystem::create_directories(programFolder_ / "firmware");
  std::ofstream(programFolder_ / "ZK710V14.PRF") << "firmware";
  emu::UsbOptions options;
  options.setup = StatusSetup();
  std::string problem;
  usb_ = emu::UsbPrinter::Start(std::move(options), problem);
  ASSERT_TRUE(usb_) << problem;
  // With only the USB library marked present, the form looks for the USB printer.
  state_.usbLibraryPresent = true;
  ASSERT_TRUE(StartForm(StartMode::kNormal));
  ExpectEveryTabWhole("USB printer");
  ExpectDoorMessageWhole(usb_->State(), "USB printer");
}

TEST_F(MonitorWindowsTest, EveryTabOverTheNetwork) {
  std::string problem;
  emu::PrinterOptions options;
  options.setup = StatusSetup();
  net_ = test::StartSettingsPrinter(std::move(options), problem);
  ASSERT_TRUE(net_) << problem;
  state_.netLibraryPresent = true;
  // The network printer answers the search once, through OnceAnswered.
  ASSERT_TRUE(StartForm(StartMode::kNormal, LibraryNames::Installed(), OnceAnswered(*net_)));
  ExpectEveryTabWhole("network printer");
  ExpectDoorMessageWhole(net_->State(), "network printer");
}

// The status tab in the main window, shown for one state at a time.
class StatusStatesTest : public test::TempSysrootTest {
 protected:
  // Builds the main form from its template with a dialog procedure that does nothing. It inserts
  // every tab caption, selects the status tab and hides every other tab's controls, so only the
  // status tab is checked.
  void SetUp() override {
    test::TempSysrootTest::SetUp();
    const DialogTemplate t = MainFormTemplate();
    // Quiet answers TRUE only to WM_INITDIALOG and handles no other message.
    window_ = CreateDialogIndirectParamW(nullptr, &t, nullptr, &Quiet, 0);
    ASSERT_NE(window_, nullptr);
    for (std::size_t i = 0; i < form::kTabCaptions.size(); ++i) {
      std::u16string caption(form::kTabCaptions[i]);
      // caption lives past the TCM_INSERTITEMW call that reads its text through this item.
      TCITEMW tab{TCIF_TEXT, 0, 0, caption.data(), 0, 0, 0};
      SendDlgItemMessageW(window_, form::kTabs, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&tab));
    }
    SendDlgItemMessageW(window_, form::kTabs, TCM_SETCURSEL, form::kStatusTab, 0);
    // The other tabs' controls hidden, as the main window shows tab 0.
    std::set<int> shown{form::kTabs, form::kMinimise};
    for (const DialogItem& item : StatusTabItems()) shown.insert(item.id);
    for (const DialogItem& item : t.items) {
      if (!shown.contains(item.id)) ShowWindow(GetDlgItem(window_, item.id), SW_HIDE);
    }
    // No pictures: nothing posts that one has loaded.
    tab_.emplace(window_, std::filesystem::path(), WM_USER, [](const std::function<bool()>&, std::uint32_t) {});
    tab_->Init({}, true);
    // Ink 25 and film 5 are the levels every Show in the test displays.
    values_.record.inkLevel = 25;
    values_.record.filmLevel = 5;
  }
  void TearDown() override {
    // The tab is reset before its window is destroyed, because it was built on window_.
    tab_.reset();
    if (window_ != nullptr) DestroyWindow(window_);
    test::TempSysrootTest::TearDown();
  }
  static INT_PTR Quiet(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

  HWND window_ = nullptr;
  std::optional<StatusTab> tab_;
  PrinterValues values_;
};

TEST_F(StatusStatesTest, EveryStateOfTheStatusTableAndOfAWorkingPrinter) {
  MonitorState state;
  state.printerCount = 1;
  // One Show per row of the status table, each checked whole under its code.
  for (const StatusEntry& row : StatusTable()) {
    state.currentStatus = row.code;
    // A network printer's socket error shows its number instead of the code.
    state.netError = row.code == -2 ? 10054 : 0;
    tab_->Show(state, values_);
    zk::test::ExpectWholeWindow(window_, "status " + std::to_string(row.code));
  }
  // With status 0, each listed working condition is shown in turn.
  state.currentStatus = 0;
  for (const int condition : {0, 1, 3, 7, 50, 51, 52, 53, 54, 55, 56, 57, 59, 61, 62, 70, 71, 72, 99}) {
    state.currentCondition = condition;
    tab_->Show(state, values_);
    zk::test::ExpectWholeWindow(window_, "condition " + std::to_string(condition));
  }
  // A count of 0 shows the no-printer state.
  state.printerCount = 0;
  tab_->Show(state, values_);
  zk::test::ExpectWholeWindow(window_, "no printer");
}

// The forms, each modal on a thread of its own as the program shows it.
class FormWindowsTest : public IpsecTest {
 protected:
  void TearDown() override {
    // The form thread is joined before the IPsec fixture tears down what it uses.
    if (ui_.joinable()) ui_.join();
    IpsecTest::TearDown();
  }
  // The forms run modally on ui_ while the test thread answers them through UiUser.
  void Run(std::function<void()> show) { ui_ = std::thread(std::move(show)); }
  Transfer Transferring() { return {access_, state_, values_}; }

  std::thread ui_;
};

// The first two position reads fail, so the wait window shows. Answers are expected in the order
// the thread opens the dialogs: the administrator form, the command log form, then the wait, which
// is cancelled.
TEST_F(FormWindowsTest, AdministratorSettingsCommandLogAndWait) {
  // The printer is offline for its first two position reads: the wait shows.
  Start({{usbcmd::kReadPosition, 1, emu::UsbFaultAction::kSense, 0x02DC00},
         {usbcmd::kReadPosition, 2, emu::UsbFaultAction::kSense, 0x02DC00}});
  const auto folder = sysroot_.Path() / "c" / "ZK710";
  std::filesystem::create_directories(folder);
  test::UiUser user;
  user.Expect(std::u16string(admin_form::kCaption), Whole("administrator settings", admin_form::kClose))
      .Expect(std::u16string(command_log_form::kCaption), Whole("command log", file_dialog::kCancel))
      .Expect(MessageTitle(), Whole("wait", IDCANCEL));
  Run([&] {
    RightsTable rights{};
    ShowAdminForm(nullptr, rights, folder / "ZK710StatusMonitor.ini", true);
    ShowCommandLogForm(nullptr, Transferring(), folder, folder / "ZK710StatusMonitor.ini");
    WaitUntilIdle(access_, state_, nullptr, [](bool) {});
  });
  EXPECT_TRUE(user.AnswerAll());
}

TEST_F(FormWindowsTest, IpsecSetUpFileChoicePasswordAndItsFailure) {
  Start();
  const auto folder = sysroot_.Path() / "c" / "ZK710";
  std::filesystem::create_directories(folder);
  // The file exists but holds no PKCS#12 data, so the conversion after the password fails.
  std::ofstream(folder / "printer-certificate.pfx") << "not a PKCS#12 file";
  test::UiUser user;
  user.Expect(std::u16string(ipsec_form::kCaption),
              [](const driver::DialogView& form) {
                zk::test::ExpectWholeWindow(form.handle, "IPsec set-up");
                // Picks kind 1 before Choose, which opens the certificate file choice.
                driver::Select(form.handle, ipsec_form::kKind, 1);
                driver::Press(form.handle, ipsec_form::kChoose);
              })
      .Expect(std::u16string(ipsec_sub_form::kCaption), Whole("certificate file choice", file_dialog::kAccept))
      .Expect(std::u16string(ipsec_pwd_form::kCaption),
              [](const driver::DialogView& password) {
                Whole("password", ipsec_pwd_form::kOk)(password);
                // The selection window is the user's again until the
                // conversion has failed: the answer waits for its message.
                zk::test::AwaitDialog(&driver::OpenDialogs, [](const driver::DialogView& dialog) {
                  return dialog.Control(kMessageBoxTextId) != nullptr;
                });
              })
      .Expect(MessageTitle(), Whole("conversion failure", IDOK))
      .Expect(std::u16string(ipsec_sub_form::kCaption), Whole("certificate file choice again", file_dialog::kCancel))
      .Expect(std::u16string(ipsec_form::kCaption), Whole("IPsec set-up again", ipsec_form::kClose));
  // The set-up form is shown once. Every dialog after it comes from that form.
  Run([&] { ShowIpsecForm(nullptr, Transferring(), folder); });
  EXPECT_TRUE(user.AnswerAll(std::chrono::seconds(60)));
}

// Every text the program shows in a message box, with its icon and buttons;
// a failure's details with the longest status message.
TEST_F(FormWindowsTest, EveryMessageBox) {
  std::u16string longest;
  ResultCode longestCode = 0;
  for (const StatusEntry& row : StatusTable()) {
    const std::u16string message = MessageOf(row.code, 0);
    // The comparison is strictly greater, so on a tie the first row of that length is kept. Its
    // code feeds the failure texts below.
    if (message.size() > longest.size()) {
      longest = message;
      longestCode = row.code;
    }
  }
  struct Box {
    std::u16string text;
    UINT type;
  };
  const Box boxes[] = {
      {std::u16string(kBothLibrariesMissingText), MB_ICONERROR},
      {std::u16string(kPortManagerMissingText), MB_ICONWARNING},
      {std::u16string(*RightsWarning(false, RightsTable{})), MB_OKCANCEL | MB_ICONQUESTION},
      {std::u16string(*RightsWarning(false, RightsTable{1})), MB_OKCANCEL | MB_ICONQUESTION},
      {std::u16string(form::kCloseQuestion), MB_YESNO | MB_ICONQUESTION},
      {std::u16string(form::kSearchQuestion), MB_OKCANCEL | MB_ICONQUESTION},
      {std::u16string(form::kNoPrinterConnected), MB_ICONWARNING},
      {std::u16string(form::kChangeQuestion), MB_OKCANCEL | MB_ICONQUESTION},
      {std::u16string(form::kShowQuestion), MB_OKCANCEL | MB_ICONQUESTION},
      {std::u16string(form::kCounterResetQuestion), MB_OKCANCEL | MB_ICONQUESTION},
      {FailureText(form::kCounterResetFailed, longestCode, 0), MB_ICONWARNING},
      {FailureText(form::kCounterResetFailed, -2, 10054), MB_ICONWARNING},
      {u"入力したパラメータに誤りがあります。確認してください。\r詳細：<Default Gateway>255.255.255.255",
       MB_ICONWARNING},
      {std::u16string(maintenance_tab::kTestPrintQuestion), MB_OKCANCEL | MB_ICONQUESTION},
      {FailureText(maintenance_tab::kTestPrintFailed, longestCode, 0), MB_ICONWARNING},
      {std::u16string(maintenance_tab::kFirmwareQuestion), MB_OKCANCEL | MB_ICONQUESTION},
      {FailureText(maintenance_tab::kFirmwareFailed, longestCode, 0), MB_ICONWARNING},
      {std::u16string(maintenance_tab::kFirmwareDone), MB_OK | MB_ICONINFORMATION},
      {std::u16string(maintenance_tab::kNoFileGiven), MB_OK | MB_ICONERROR},
      {std::u16string(maintenance_tab::kBadFileName), MB_OK | MB_ICONERROR},
      {std::u16string(maintenance_tab::kFileMissing), MB_OK | MB_ICONQUESTION},
      {std::u16string(file_browser::kDeviceNotReady), MB_OK | MB_ICONWARNING},
      {std::u16string(command_log_form::kOverwriteQuestion), MB_YESNO | MB_ICONQUESTION},
      {std::u16string(command_log_form::kWriteQuestion), MB_OKCANCEL | MB_ICONQUESTION},
      {std::u16string(command_log_form::kNotRead), MB_ICONWARNING},
      {std::u16string(command_log_form::kEmpty), MB_OK},
      {FailureText(ipsec_text::kDerFailed, -0x09000001, 0), MB_ICONWARNING | MB_OK},
      {FailureText(ipsec_text::kPresharedKeyFailed, longestCode, 0), MB_ICONWARNING | MB_OK},
  };
  // Copied into a vector so every status message can be appended after the fixed boxes.
  std::vector<Box> shown(std::begin(boxes), std::end(boxes));
  // Every status message as a failed write or the error box shows it.
  for (const StatusEntry& row : StatusTable()) shown.push_back({MessageOf(row.code, 0), MB_ICONWARNING});
  test::UiUser user;
  for (const Box& box : shown) {
    // Expectations are queued in the same order the thread shows the boxes. The low four bits
    // select the button set: MB_YESNO boxes are answered with No and every other box with OK.
    user.Expect(MessageTitle(), Whole(text::Narrow(box.text), (box.type & 0xF) == MB_YESNO ? IDNO : IDOK));
  }
  Run([&] {
    // Each box blocks until answered, so they open one at a time in list order.
    for (const Box& box : shown) ShowMessage(nullptr, box.text, box.type);
  });
  EXPECT_TRUE(user.AnswerAll(std::chrono::seconds(60)));
}

}  // namespace
}  // namespace zk::statmon
