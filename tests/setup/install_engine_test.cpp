// The install engine's sequence in a fresh sysroot with the product's
// package: the manager service program copied and started with "-install",
// the USB device driver staged and the wait for the printer ended by the
// emulated printer's USB attach, the monitors, the port through the USB
// monitor's own dialog, the driver and the printer; then a card printed
// through what was installed. The user is a script; the library, the
// spooler, the monitors and the printer are real.
#include "demo/cardapp/card_settings.h"
#include "demo/cardapp/print_job.h"
#include "emulator/usb_printer.h"
#include "platform/devices/device_database.h"
#include "platform/fileapi/fileapi.h"
#include "platform/fileapi/pending_operations.h"
#include "platform/osversion/osversion.h"
#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/service/service.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/monitor_host.h"
#include "platform/spooler/printer_admin.h"
#include "platform/spooler/spooler_store.h"
#include "platform/windows/property_sheet.h"
#include "platform/windows/ui_driver.h"
#include "platform/windows/window_info.h"
#include "platform/text/utf.h"
#include "portmon/monitorui/port_ui_resources.h"
#include "product/product_build.h"
#include "product/usb_device.h"
#include "setup/wizard/engine_text_ids.h"
#include "setup/wizard/install_steps.h"
#include "tests/platform/windows/await_dialogs.h"
#include "tests/setup/package_install.h"
#include "tests/setup/package_names.h"
#include "tests/setup/scripted_install_ui.h"
#include "tests/setup/support_fixture.h"
#include "tests/setup/held_file.h"
#include "tests/support/child_process.h"
#include "tests/support/quick_clock.h"
#include "tests/support/sysroot_files.h"

#include <future>
#include <thread>

namespace zk::setup::engine_test {
namespace {

namespace fs = std::filesystem;
namespace driver = windows::driver;

// The library bound from the package's folder, as the wizard binds it.
class InstallEngineTest : public testing::SupportTest {
 protected:
  void SetUp() override {
    fs::copy(ZK_SETUP_PACKAGE_DIR, Folder(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    SupportTest::SetUp();
    ASSERT_EQ(info_.Load(static_cast<std::uint32_t>(lib_.GetOsCode()), u"ZKSetup.ini"), 1);
    emu::UsbOptions options;
    options.adapters = 0;  // not plugged in yet
    options.setup.ribbonKind = emu::ribbon::kYmckUv;
    std::string problem;
    printer_ = emu::UsbPrinter::Start(std::move(options), problem);
    ASSERT_TRUE(printer_) << problem;
  }
  void TearDown() override {
    SupportTest::TearDown();
    // The manager service the engine installed, and its per-user instance.
    test::RunChild(ZK_MANAGER_PATH, {"-remove"});
    service::LogOffUser();
    if (printer_) printer_->Stop();
  }

  int Run(const InstallChoices& choices) {
    InstallSequence sequence(ui_, info_, lib_, choices);
    return sequence.RunSequence();
  }

  // The TCP/IP monitor installed beforehand with a FILE port.
  static void InstallTcpMonitorWithFilePort() { AddMonitorWithPort(kFilePort); }

  // The printer on an existing port: no monitor row, no new port.
  static InstallChoices OnFilePort() {
    InstallChoices c;
    c.monitorRow = -1;
    c.printerName = u"ZK-710 File";
    c.monitorName = kTcpMonitor;
    c.portName = kFilePort;
    return c;
  }

  // The USB monitor's own dialog makes the port, proposing the printer the
  // scan found.
  static void AcceptProposedUsbPort() {
    const auto open = test::AwaitDialogs(&driver::OpenDialogs);
    ASSERT_EQ(open.size(), 1u);
    const HWND sheet = open[0].handle;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (driver::ShownPage(sheet) == nullptr && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    ASSERT_TRUE(windows::AwaitIdle(sheet));
    EXPECT_EQ(driver::ViewOf(driver::ShownPage(sheet))->Text(portui::kNameEdit), u"ZK710U1");
    ASSERT_TRUE(driver::Press(sheet, IDOK));
  }
  static InstallChoices OnNewUsbPort() {
    InstallChoices c;
    c.monitorRow = kUsbRow;
    c.printerName = u"ZK-710 U1";
    c.monitorName = kUsbMonitor;
    return c;
  }

  static bool ManagerRunning(const SetupSupportLibrary& lib) {
    return lib.ServiceState(kManagerService.c_str(), kServiceRunning) == 1;
  }

  test::QuickClock clock_;
  ScopedClock quick_{clock_};
  SetupInfo info_{testing::kWizardPath};
  ScriptedUi ui_;
  std::unique_ptr<emu::UsbPrinter> printer_;
};

TEST(SettlePausesTest, ByOsNumberAndPoll) {
  struct Case {
    int os;
    bool first;
    std::uint32_t a, b;
  } cases[] = {
      {9, true, 2000, 0},  {9, false, 2000, 0},  {10, true, 2000, 0}, {13, false, 7000, 0},
      {14, true, 2000, 2000}, {19, false, 5000, 2000}, {20, true, 2000, 0}, {20, false, 2000, 0},
  };
  for (const auto& c : cases) {
    const auto pauses = SettlePausesFor(c.os, c.first);
    EXPECT_EQ(pauses.ms[0], c.a) << c.os << c.first;
    EXPECT_EQ(pauses.ms[1], c.b) << c.os << c.first;
  }
}

TEST_F(InstallEngineTest, InstallsEverythingOnTheUsbPrinterThenACardPrints) {
  // The printer is plugged in at the third poll of the wait.
  int pollsWaited = 0;
  ui_.onConfirm = [&](ScriptedUi& ui) {
    const auto ids = ui.StatusIds();
    if (!ids.empty() && ids.back() == text::kConnectPrinter && ++pollsWaited == 3) printer_->Plug(1);
  };
  InstallChoices choices;
  choices.monitorRow = kUsbRow;
  choices.printerName = u"ZK-710 U1";
  choices.shareName = u"ZK710";
  choices.monitorName = kUsbMonitor;
  choices.makeDefault = 1;
  auto installed = std::async(std::launch::async, [&] { return Run(choices); });

  AcceptProposedUsbPort();
  ASSERT_EQ(installed.get(), 1);

  EXPECT_EQ(ui_.StatusIds().back(), text::kInstallDone);
  EXPECT_EQ(ui_.buttons, PSWIZB_FINISH);
  EXPECT_TRUE(ui_.asked.empty());
  // The manager service program was copied and runs as the service.
  EXPECT_EQ(test::FileBytes(kManagerProgram), test::FileBytes(u"C:\\pkg\\x64\\ports\\TKW10PM_SV64.EXE"));
  EXPECT_TRUE(ManagerRunning(lib_));
  // The printer's node took the staged USB driver when it arrived; the
  // settle pause for a printer found after some polls on this OS number.
  const auto node = devices::Find(u"USB\\VID_7A10&PID_0710\\ZK710A0T0");
  ASSERT_TRUE(node);
  EXPECT_EQ(node->description, u"ZK-710 USB Printer");
  const auto shown = ui_.Statuses();
  auto waited = std::find_if(shown.begin(), shown.end(), [](const Shown& s) { return s.textId == text::kConnectPrinter; });
  ASSERT_NE(waited, shown.end());
  const auto found = std::find_if(waited, shown.end(), [](const Shown& s) { return s.textId == text::kInstallingDeviceDriver; });
  ASSERT_NE(found, shown.end());
  ASSERT_NE(found + 1, shown.end());
  EXPECT_EQ(pollsWaited, 3);
  EXPECT_GE((found + 1)->tick - found->tick, 7000u);
  EXPECT_LT((found + 1)->tick - found->tick, 9000u);
  EXPECT_GE(found->tick - waited->tick, 2000u);  // two polls a second apart

  const auto monitors = spooler::ListMonitors();
  EXPECT_NE(std::find(monitors.begin(), monitors.end(), kTcpMonitor), monitors.end());
  EXPECT_NE(std::find(monitors.begin(), monitors.end(), kUsbMonitor), monitors.end());
  const auto printer = spooler::ReadPrinter(u"ZK-710 U1");
  ASSERT_TRUE(printer);
  EXPECT_EQ(printer->port, u"ZK710U1");
  EXPECT_EQ(printer->driver, u"ZK-710 Card Printer Driver");
  EXPECT_EQ(printer->datatype, u"RAW");
  EXPECT_EQ(printer->attributes & 0xC, 0xCu);  // shared, default
  registry::RegKey windows;
  ASSERT_EQ(windows.Open(HKEY_CURRENT_USER, u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows"), 0);
  std::u16string device;
  ASSERT_EQ(registry::GetString(windows.Get(), u"Device", device), 0);
  EXPECT_EQ(device, u"ZK-710 U1,winspool,ZK710U1");

  // A card through what was installed: driver, spooler, USB monitor, printer.
  const auto settings = cardapp::ReadCardSettings(u"ZK-710 U1");
  ASSERT_TRUE(settings);
  cardapp::PrintCards(u"ZK-710 U1", *settings, 1, cardapp::StripeData::kText);
  spooler::WaitForDespool();
  EXPECT_EQ(printer_->State().PrintedSides().size(), 2u);
}

// Plugged in before the install: the staging says the printer is there
// without its driver, and the driver is installed on it directly.
TEST_F(InstallEngineTest, APrinterPluggedInBeforehandGetsTheDriverDirectly) {
  printer_->Plug(1);
  auto installed = std::async(std::launch::async, [&] { return Run(OnNewUsbPort()); });
  AcceptProposedUsbPort();
  ASSERT_EQ(installed.get(), 1);
  EXPECT_EQ(ui_.StatusIds().back(), text::kInstallDone);
  const auto node = devices::Find(u"USB\\VID_7A10&PID_0710\\ZK710A0T0");
  ASSERT_TRUE(node);
  EXPECT_EQ(node->description, u"ZK-710 USB Printer");
  EXPECT_EQ(node->infPath, u"oem0.inf");
  EXPECT_TRUE(spooler::ReadPrinter(u"ZK-710 U1"));
}

// A model that names the USB monitor three times: the printer, plugged in
// beforehand, gets its driver and the wait ends, as with one reference.
TEST_F(InstallEngineTest, AModelNamingItsMonitorThriceFindsThePluggedInPrinter) {
  const fs::path ini = Folder() / "ZKSetup.ini";
  std::string text = Read(ini);
  const std::string model = "Name1=ZK-710 Card Printer Driver,Model710,1,2\n";
  const auto at = text.find(model);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, model.size(), "Name1=ZK-710 Card Printer Driver,Model710,2,2,2\n");
  std::ofstream(ini, std::ios::trunc) << text;
  ASSERT_EQ(info_.Load(static_cast<std::uint32_t>(lib_.GetOsCode()), u"ZKSetup.ini"), 1);
  printer_->Plug(1);
  // A wait that does not end is cancelled after a bound of polls.
  int polls = 0;
  ui_.onConfirm = [&](ScriptedUi& ui) {
    const auto ids = ui.StatusIds();
    if (ids.empty() || ids.back() != text::kConnectPrinter || ++polls < 20) return;
    ui.answers[kCancelQuestion] = 6;
    ui.PressCancel();
  };
  InstallChoices choices = OnNewUsbPort();
  choices.monitorRow = 0;
  auto installed = std::async(std::launch::async, [&] { return Run(choices); });
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!ui_.Showed(text::kAddingPort) && installed.wait_for(std::chrono::seconds(0)) != std::future_status::ready &&
         std::chrono::steady_clock::now() < limit) {
    std::this_thread::yield();
  }
  if (ui_.Showed(text::kAddingPort)) AcceptProposedUsbPort();
  ASSERT_EQ(installed.get(), 1);
  const auto ids = ui_.StatusIds();
  EXPECT_EQ(std::count(ids.begin(), ids.end(), text::kConnectPrinter), 1);
  EXPECT_EQ(ids.back(), text::kInstallDone);
  EXPECT_FALSE(ui_.Showed(text::kMonitorNeedsRestart));
  const auto node = devices::Find(u"USB\\VID_7A10&PID_0710\\ZK710A0T0");
  ASSERT_TRUE(node);
  EXPECT_EQ(node->description, u"ZK-710 USB Printer");
}

TEST_F(InstallEngineTest, CancelDuringTheWaitAskedTwiceNoThenYes) {
  int polls = 0;
  bool enabledAfterNo = false;
  ui_.onConfirm = [&](ScriptedUi& ui) {
    const auto ids = ui.StatusIds();
    if (ids.empty() || ids.back() != text::kConnectPrinter) return;
    ++polls;
    if (polls == 2) {
      ui.answers[kCancelQuestion] = 7;  // No: the wait goes on
      ui.PressCancel();
    }
    if (polls == 4) {
      enabledAfterNo = ui.cancelEnabled;
      ui.answers[kCancelQuestion] = 6;
      ui.PressCancel();
    }
  };
  InstallChoices choices;
  choices.monitorRow = kUsbRow;
  choices.printerName = u"ZK-710 U1";
  choices.monitorName = kUsbMonitor;
  ASSERT_EQ(Run(choices), 1);
  EXPECT_EQ(polls, 4);
  EXPECT_TRUE(enabledAfterNo);
  EXPECT_EQ(ui_.asked.size(), 2u);
  EXPECT_EQ(ui_.StatusIds().back(), text::kInstallCancelled);
  EXPECT_FALSE(ui_.Showed(text::kInstallingMonitor));
  EXPECT_FALSE(spooler::ReadPrinter(u"ZK-710 U1"));
}

TEST_F(InstallEngineTest, AnOlderInstalledMonitorIsUpdatedAndAFailedAddRetriedAfterASpoolerRestart) {
  InstallTcpMonitorWithFilePort();
  // The installed monitor's file carries no version: older than the package's.
  test::PutFile(u"C:\\Windows\\System32\\TKW10PM64.DLL", "old monitor");
  // The first AddMonitor fails; the retry after the spooler restart works.
  fs::create_directories(sysroot::StateDirectory("setupsupport"));
  std::ofstream(sysroot::StateDirectory("setupsupport") / "faults") << "44 1722 0 1\n";
  InstallChoices choices = OnFilePort();
  choices.monitorRow = kTcpRow;
  ui_.answers[text::kRestartNow] = 7;
  ASSERT_EQ(Run(choices), 1);

  // Updated in place, so no question.
  EXPECT_FALSE(ui_.Showed(text::kOlderMonitor));
  const auto ids = ui_.StatusIds();
  EXPECT_NE(std::find(ids.begin(), ids.end(), text::kRestartingSpooler), ids.end());
  // Added over the installed one: it takes effect after a restart.
  EXPECT_NE(std::find(ids.begin(), ids.end(), text::kMonitorNeedsRestart), ids.end());
  EXPECT_EQ(ui_.restartNeeded, 1);
  ASSERT_EQ(ui_.asked.size(), 1u);
  EXPECT_EQ(ui_.asked[0], (std::pair<int, unsigned>{text::kRestartNow, 0x34u}));
  EXPECT_EQ(ids.back(), text::kInstallDone);
  EXPECT_TRUE(spooler::ReadPrinter(u"ZK-710 File"));
  EXPECT_FALSE(ui_.Showed(text::kConnectPrinter));  // the TCP/IP monitor needs no device driver
}

// The package installed again: both monitors are installed already and
// take the new files at the next restart. The user hears of that once, and
// is asked once, at the end, whether to restart now.
TEST_F(InstallEngineTest, InstallingAgainTellsOfTheRestartOnceAndAsksOnce) {
  InstallTcpMonitorWithFilePort();
  InstallPackage(info_, lib_, 0, u"ZK-710 File");
  InstallChoices choices = OnFilePort();
  choices.monitorRow = kTcpRow;
  choices.printerName = u"ZK-710 Again";
  ui_.answers[text::kRestartNow] = 7;
  ASSERT_EQ(Run(choices), 1);
  const auto ids = ui_.StatusIds();
  EXPECT_EQ(std::count(ids.begin(), ids.end(), text::kMonitorNeedsRestart), 1);
  EXPECT_EQ(ui_.Questions(), 1);
  ASSERT_EQ(ui_.asked.size(), 1u);
  EXPECT_EQ(ui_.asked[0], (std::pair<int, unsigned>{text::kRestartNow, 0x34u}));
  EXPECT_EQ(ui_.restartNeeded, 1);
  EXPECT_EQ(ids.back(), text::kInstallDone);
  EXPECT_TRUE(spooler::ReadPrinter(u"ZK-710 Again"));
}

TEST_F(InstallEngineTest, AnOlderMonitorThatCannotBeReplacedAsksAndAbortEnds) {
  InstallTcpMonitorWithFilePort();
  test::PutFile(u"C:\\Windows\\System32\\TKW10PM64.DLL", "old monitor");
  fs::create_directories(sysroot::StateDirectory("setupsupport"));
  std::ofstream(sysroot::StateDirectory("setupsupport") / "faults") << "83 5\n";
  InstallChoices choices = OnFilePort();
  choices.monitorRow = kTcpRow;
  ui_.choices = {0};  // 321: abort
  ASSERT_EQ(Run(choices), 1);
  const auto shown = ui_.Statuses();
  const auto question = std::find_if(shown.begin(), shown.end(), [](const Shown& s) { return s.textId == text::kOlderMonitor; });
  ASSERT_NE(question, shown.end());
  EXPECT_EQ(question->first, text::kAbortInstall);
  EXPECT_EQ(question->second, text::kContinueAndUpdateAtRestart);
  EXPECT_EQ(shown.back().textId, text::kInstallCancelled);
  EXPECT_EQ(test::FileBytes(u"C:\\Windows\\System32\\TKW10PM64.DLL"), "old monitor");
  EXPECT_FALSE(spooler::ReadPrinter(u"ZK-710 File"));
}

TEST_F(InstallEngineTest, AnExistingPortInstallsOnlyDriverAndPrinter) {
  InstallTcpMonitorWithFilePort();
  ASSERT_EQ(Run(OnFilePort()), 1);
  for (const int id : {text::kInstallingDeviceDriver, text::kInstallingMonitor, text::kAddingPort}) {
    EXPECT_FALSE(ui_.Showed(id)) << id;
  }
  EXPECT_FALSE(test::FileExists(u"C:\\Windows\\Inf\\oem0.inf"));
  const auto printer = spooler::ReadPrinter(u"ZK-710 File");
  ASSERT_TRUE(printer);
  EXPECT_EQ(printer->port, kFilePort);
  EXPECT_EQ(printer->attributes & 0x4, 0u);
  // The service program is still installed and started.
  EXPECT_TRUE(ManagerRunning(lib_));
}

// Another process holds the installed program open: the copy fails, the
// user agrees to replace it at the next restart, and the restart tool
// carries the replacement out.
TEST_F(InstallEngineTest, AProgramInUseIsReplacedAtRestartByTheRestartTool) {
  InstallTcpMonitorWithFilePort();
  test::PutFile(kManagerProgram, "old program");
  testing::HeldFile held(zk::text::Narrow(kManagerProgram), "r", "0");
  ASSERT_TRUE(held.Held());
  ui_.answers[text::kReplaceServiceAtRestart] = 1;  // OK
  ui_.answers[text::kRestartNow] = 7;               // not now
  ASSERT_EQ(Run(OnFilePort()), 1);
  ASSERT_EQ(ui_.asked.size(), 2u);
  EXPECT_EQ(ui_.asked[0], (std::pair<int, unsigned>{text::kReplaceServiceAtRestart, 0x31u}));
  EXPECT_EQ(ui_.asked[1], (std::pair<int, unsigned>{text::kRestartNow, 0x34u}));
  EXPECT_EQ(ui_.StatusIds().back(), text::kInstallDone);
  EXPECT_EQ(test::FileBytes(kManagerProgram), "old program");
  // Staged beside the program, not in a user's temporary folder.
  const auto pending = files::PendingOperations();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_TRUE(pending[0].source.starts_with(u"C:\\Windows\\System32\\")) << zk::text::Narrow(pending[0].source);

  ASSERT_TRUE(held.Release());
  const auto restarted = test::RunChild(ZK_RESTART_PATH, {});
  ASSERT_TRUE(restarted);
  EXPECT_EQ(test::FileBytes(kManagerProgram), test::FileBytes(u"C:\\pkg\\x64\\ports\\TKW10PM_SV64.EXE"));
  EXPECT_TRUE(files::PendingOperations().empty());
}

TEST_F(InstallEngineTest, DecliningTheReplacementFailsTheServiceStep) {
  InstallTcpMonitorWithFilePort();
  test::PutFile(kManagerProgram, "old program");
  UniqueHandle held(CreateFileW(kManagerProgram, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held);
  ui_.answers[text::kReplaceServiceAtRestart] = 2;  // Cancel
  ASSERT_EQ(Run(OnFilePort()), 0);
  EXPECT_EQ(ui_.StatusIds().back(), text::kServiceFailed);
  EXPECT_EQ(ui_.buttons, PSWIZB_FINISH);
  EXPECT_FALSE(ui_.cancelEnabled);
  EXPECT_TRUE(files::PendingOperations().empty());
  EXPECT_FALSE(spooler::ReadPrinter(u"ZK-710 File"));
}

}  // namespace
}  // namespace zk::setup::engine_test
