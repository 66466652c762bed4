// The uninstall engine's sequence in a sysroot where the install engine put
// the product's package: the driver with its printer, the monitors, the
// device driver staged in the store, the manager service program. The user
// is a script; the library, the spooler, the monitors and the service
// program are real.
#include "emulator/usb_printer.h"
#include "platform/devices/device_database.h"
#include "platform/fileapi/fileapi.h"
#include "platform/fileapi/pending_operations.h"
#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/service/service.h"
#include "platform/spooler/printer_admin.h"
#include "platform/spooler/spooler_store.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/utf.h"
#include "platform/windows/property_sheet.h"
#include "product/product_build.h"
#include "setup/wizard/uninstall_steps.h"
#include "setup/wizard/uninstall_text_ids.h"
#include "tests/setup/held_file.h"
#include "tests/setup/package_install.h"
#include "tests/setup/package_names.h"
#include "tests/setup/scripted_install_ui.h"
#include "tests/setup/support_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/quick_clock.h"
#include "tests/support/sysroot_files.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

namespace zk::setup::engine_test {
namespace {

namespace fs = std::filesystem;

constexpr char16_t kManagerRuntime[] = u"C:\\Windows\\System32\\TKW10PM_RT64.DLL";
constexpr char16_t kTcpMonitorFile[] = u"C:\\Windows\\System32\\TKW10PM64.DLL";
constexpr char16_t kUsbDriverFile[] = u"C:\\Windows\\System32\\drivers\\TKW08UD64.DLL";
constexpr char16_t kUsbNode[] = u"USB\\VID_7A10&PID_0710\\ZK710A0T0";
constexpr char16_t kDriver[] = u"ZK-710 Card Printer Driver";
constexpr char16_t kSecondDriver[] = u"ZK-710 Second Driver";
constexpr char16_t kPrinter[] = u"ZK-710 File";
constexpr char16_t kRestartCommand[] = u"\"C:\\Program Files\\ZK Setup\\zksetup.exe\" -u C:\\pkg\\ZKSetupW64.DLL";

// A file of the sysroot; a library by its host name, as the file calls
// name it.
bool Present(std::u16string_view windowsPath) { return test::FileExists(std::u16string(windowsPath)); }

bool Listed(const std::vector<std::u16string>& names, std::u16string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The package installed by the install engine on a FILE port of the
// TCP/IP monitor: service program, staged USB driver, both monitors, the
// driver and its printer.
class UninstallEngineTest : public testing::SupportTest {
 protected:
  void SetUp() override {
    fs::copy(ZK_SETUP_PACKAGE_DIR, Folder(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    SupportTest::SetUp();
  }
  void TearDown() override {
    SupportTest::TearDown();
    test::RunChild(ZK_MANAGER_PATH, {"-remove"});
    service::LogOffUser();
  }

  // A second model of the same files under another driver name.
  void AddSecondModel() const {
    const fs::path ini = Folder() / "ZKSetup.ini";
    std::ifstream in(ini);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const std::string entry = "[PrinterDriver]\nEntry=1\n";
    const auto at = text.find(entry);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, entry.size(), "[PrinterDriver]\nEntry=2\nName2=ZK-710 Second Driver,Model710,1,2\n");
    in.close();
    std::ofstream(ini, std::ios::trunc) << text;
  }

  void Install(int modelRow = 0, std::u16string_view printer = kPrinter) {
    if (!spooler::ReadPrinter(kPrinter) && modelRow == 0) AddMonitorWithPort(kFilePort);
    InstallPackage(info_, lib_, modelRow, printer);
  }

  int Uninstall(int modelRow = 0, int installedModels = 1) {
    UninstallChoices choices;
    choices.modelRow = modelRow;
    choices.installedModelCount = installedModels;
    choices.restartCommand = kRestartCommand;
    choices.setupFileName = u"ZKSetup.ini";
    UninstallSequence sequence(ui_, info_, lib_, choices);
    return sequence.RunSequence();
  }

  int Count(int textId) const {
    const auto ids = ui_.StatusIds();
    return static_cast<int>(std::count(ids.begin(), ids.end(), textId));
  }
  bool ManagerInstalled() const { return lib_.ServiceState(kManagerService.c_str(), kServiceInstalled) == 1; }

  test::QuickClock clock_;
  ScopedClock quick_{clock_};
  SetupInfo info_{testing::kWizardPath};
  ScriptedUi ui_;
};

TEST(OtherOsPairsTest, ByOsNumber) {
  const auto pairs = [](int os) {
    std::vector<std::pair<int, int>> out;
    for (const auto p : OtherOsPairsFor(os)) out.emplace_back(p.verIndex, p.use64);
    return out;
  };
  using Pairs = std::vector<std::pair<int, int>>;
  EXPECT_EQ(pairs(4), (Pairs{{0, 0}}));
  EXPECT_EQ(pairs(14), (Pairs{{0, 0}, {2, 0}, {3, 1}}));
  EXPECT_EQ(pairs(15), (Pairs{{0, 0}, {2, 0}, {3, 0}}));
  for (const int os : {3, 7, 20}) EXPECT_TRUE(pairs(os).empty()) << os;
}

TEST_F(UninstallEngineTest, NothingOfThePackageIsLeft) {
  Install();
  // The printer plugged in once: its node took the staged USB driver.
  emu::UsbOptions options;
  options.adapters = 1;
  std::string problem;
  auto printer = emu::UsbPrinter::Start(std::move(options), problem);
  ASSERT_TRUE(printer) << problem;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!devices::Find(kUsbNode) && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  ASSERT_TRUE(devices::Find(kUsbNode));
  printer->Stop();
  ASSERT_TRUE(Present(u"C:\\Windows\\Inf\\oem0.inf"));
  ASSERT_TRUE(ManagerInstalled());
  ASSERT_TRUE(Present(kManagerProgram));
  ASSERT_TRUE(Present(kManagerRuntime));
  ASSERT_TRUE(Present(kTcpMonitorFile));
  ASSERT_TRUE(Present(kUsbDriverFile));
  ASSERT_EQ(Uninstall(), 1);

  EXPECT_EQ(ui_.StatusIds().front(), text::kUninstallPreparing);
  EXPECT_EQ(ui_.StatusIds().back(), text::kUninstallDone);
  EXPECT_EQ(ui_.buttons, PSWIZB_FINISH);
  EXPECT_FALSE(ui_.cancelEnabled);
  EXPECT_TRUE(ui_.asked.empty());
  EXPECT_NE(lib_.IsDriverInstalled(kDriver, 0), 1);
  EXPECT_FALSE(spooler::ReadPrinter(kPrinter));
  const auto monitors = spooler::ListMonitors();
  EXPECT_FALSE(Listed(monitors, kTcpMonitor));
  EXPECT_FALSE(Listed(monitors, kUsbMonitor));
  std::vector<std::u16string> ports = List([&](char16_t* b, std::uint32_t* s) { return lib_.EnumPorts(kTcpMonitor, b, s); });
  EXPECT_TRUE(ports.empty());
  EXPECT_FALSE(Present(kTcpMonitorFile));
  EXPECT_FALSE(Present(u"C:\\Windows\\System32\\TKW09PM64.DLL"));
  EXPECT_FALSE(Present(u"C:\\Windows\\Inf\\oem0.inf"));
  EXPECT_FALSE(Present(kUsbDriverFile));
  EXPECT_FALSE(devices::Find(kUsbNode));
  // The service program ran with -remove, then its files went.
  EXPECT_FALSE(ManagerInstalled());
  EXPECT_FALSE(Present(kManagerProgram));
  EXPECT_FALSE(Present(kManagerRuntime));
  EXPECT_TRUE(files::PendingOperations().empty());
}

// A file of the user's at the service program's name is kept, with its
// read-only attribute, through two installs of the wizard, and comes back
// when the uninstall removed the wizard's copy.
TEST_F(UninstallEngineTest, AUsersFileAtAServiceProgramsNameComesBack) {
  const std::string big(3 << 20, 'm');
  test::PutFile(kManagerProgram, big);
  ASSERT_TRUE(SetFileAttributesW(kManagerProgram, FILE_ATTRIBUTE_READONLY));
  Install();
  ASSERT_EQ(test::FileBytes(kManagerProgram), test::FileBytes(u"C:\\pkg\\x64\\ports\\TKW10PM_SV64.EXE"));
  Install(0, u"ZK-710 Again");
  ASSERT_EQ(Uninstall(), 1);
  EXPECT_EQ(test::FileBytes(kManagerProgram), big);
  EXPECT_EQ(GetFileAttributesW(kManagerProgram), FILE_ATTRIBUTE_READONLY);
}

// The library copies the driver's files over what is at their names in the
// spooler's driver folder: a user's file there comes back too.
TEST_F(UninstallEngineTest, AUsersFileAtADriverFilesNameComesBack) {
  const std::u16string inf = sysroot::DriverDirectory() + u"\\zk710.inf";
  test::PutFile(inf, "my notes");
  Install();
  ASSERT_NE(test::FileBytes(inf), "my notes");
  ASSERT_EQ(Uninstall(), 1);
  EXPECT_EQ(test::FileBytes(inf), "my notes");
}

// An install that stopped before the driver (its AddDriver failed) is still
// the model's: listed for the uninstall, which removes what it left.
TEST_F(UninstallEngineTest, AnInstallThatStoppedBeforeTheDriverIsListedAndRemoved) {
  AddMonitorWithPort(kFilePort);
  fs::create_directories(sysroot::StateDirectory("setupsupport"));
  std::ofstream(sysroot::StateDirectory("setupsupport") / "faults") << "11 1722 0 1\n";
  ASSERT_EQ(info_.Load(static_cast<std::uint32_t>(lib_.GetOsCode()), u"ZKSetup.ini"), 1);
  ScriptedUi installUi;
  InstallSequence install(installUi, info_, lib_, PackageChoices(0, kPrinter));
  ASSERT_EQ(install.RunSequence(), 0);
  ASSERT_NE(lib_.IsDriverInstalled(kDriver, 0), 1);
  ASSERT_TRUE(ManagerInstalled());
  EXPECT_EQ(ModelInstalled(info_, lib_, 0), 1);
  ASSERT_EQ(Uninstall(), 1);
  EXPECT_EQ(ui_.StatusIds().back(), text::kUninstallDone);
  EXPECT_FALSE(Listed(spooler::ListMonitors(), kTcpMonitor));
  EXPECT_FALSE(ManagerInstalled());
  EXPECT_EQ(ModelInstalled(info_, lib_, 0), 0);
}

// A second install does not take the first one's copy for the user's.
TEST_F(UninstallEngineTest, AfterTwoInstallsNothingOfTheWizardsIsLeft) {
  Install();
  Install(0, u"ZK-710 Again");
  ASSERT_EQ(Uninstall(), 1);
  EXPECT_FALSE(Present(kManagerProgram));
  EXPECT_FALSE(Present(kManagerRuntime));
}

// The service program's file held open by another process goes at the next
// restart: question 429, and the restart tool deletes it.
TEST_F(UninstallEngineTest, AServiceProgramInUseIsDeletedByTheRestartTool) {
  Install();
  testing::HeldFile held(zk::text::Narrow(kManagerProgram), "r", "0");
  ASSERT_TRUE(held.Held());
  ui_.answers[text::kRestartNow] = 7;
  ASSERT_EQ(Uninstall(), 1);
  EXPECT_EQ(ui_.StatusIds().back(), text::kUninstallDone);
  EXPECT_EQ(ui_.restartNeeded, 1);
  ASSERT_EQ(ui_.asked.size(), 1u);
  EXPECT_EQ(ui_.asked[0], (std::pair<int, unsigned>{text::kRestartNow, 0x34u}));
  EXPECT_FALSE(ManagerInstalled());
  ASSERT_TRUE(Present(kManagerProgram));
  const auto pending = files::PendingOperations();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].source, kManagerProgram);

  ASSERT_TRUE(held.Release());
  ASSERT_TRUE(test::RunChild(ZK_RESTART_PATH, {}));
  EXPECT_FALSE(Present(kManagerProgram));
  EXPECT_TRUE(files::PendingOperations().empty());
}

TEST_F(UninstallEngineTest, WithTwoInstalledModelsTheSharedServiceAndMonitorsStay) {
  AddSecondModel();
  Install();
  AddDriverDirectly(kSecondDriver);
  ASSERT_EQ(Uninstall(0, 2), 1);
  EXPECT_EQ(ui_.StatusIds().back(), text::kUninstallDone);
  EXPECT_NE(lib_.IsDriverInstalled(kDriver, 0), 1);
  EXPECT_EQ(lib_.IsDriverInstalled(kSecondDriver, 0), 1);
  const auto monitors = spooler::ListMonitors();
  EXPECT_TRUE(Listed(monitors, kTcpMonitor));
  EXPECT_TRUE(Listed(monitors, kUsbMonitor));
  EXPECT_EQ(Count(text::kRemovingMonitor), 0);
  EXPECT_EQ(Count(text::kRemovingService), 0);
  EXPECT_TRUE(ManagerInstalled());
  EXPECT_TRUE(Present(kManagerProgram));
}

// The service step itself asks the model whether another installed part
// still needs the program: the TCP/IP monitor of the other model does.
TEST_F(UninstallEngineTest, AServiceStillNeededByAnInstalledMonitorStays) {
  AddSecondModel();
  Install();
  AddDriverDirectly(kSecondDriver);
  UninstallChoices choices;
  choices.setupFileName = u"ZKSetup.ini";
  UninstallSequence sequence(ui_, info_, lib_, choices);
  info_.SelectMonitor(0, 0);
  EXPECT_EQ(sequence.ServiceStillNeeded(kManagerService), 1);
  // The query leaves the caller's selection as it was.
  EXPECT_EQ(info_.Monitor().name, kTcpMonitor);
  EXPECT_EQ(sequence.RemoveServices(0), 1);
  EXPECT_TRUE(Present(kManagerProgram));
  EXPECT_EQ(sequence.ServiceStillNeeded(u"NoSuchService"), 0);
}

// In use first by a printer, then by a monitor: two spooler restarts, and a
// third failure asks 411; Continue (416) ends as cancelled.
TEST_F(UninstallEngineTest, DriverInUseThenMonitorInUseRestartsTheSpoolerTwiceThenAsks) {
  Install();
  SetFault("12 3001 0 1");
  SetFault("12 3008 0 1");
  SetFault("12 3008 0 1");
  ui_.choices = {1};
  ASSERT_EQ(Uninstall(), 1);
  EXPECT_EQ(Count(text::kRestartingSpooler), 2);
  const auto shown = ui_.Statuses();
  const auto question =
      std::find_if(shown.begin(), shown.end(), [](const Shown& s) { return s.textId == text::kDriverInUse; });
  ASSERT_NE(question, shown.end());
  EXPECT_EQ(question->first, text::kRestartAndContinue);
  EXPECT_EQ(question->second, text::kContinueWithoutRestart);
  EXPECT_EQ(ui_.Questions(), 1);
  EXPECT_EQ(shown.back().textId, text::kUninstallCancelled);
  EXPECT_EQ(ui_.buttons, PSWIZB_FINISH);
  // Nothing after the driver was touched.
  EXPECT_TRUE(spooler::ReadPrinter(kPrinter));
  EXPECT_TRUE(Listed(spooler::ListMonitors(), kTcpMonitor));
}

TEST_F(UninstallEngineTest, AnyOtherFirstFailureAsksAtOnce) {
  Install();
  SetFault("12 5 0 1");
  ui_.choices = {1};
  ASSERT_EQ(Uninstall(), 1);
  EXPECT_EQ(Count(text::kRestartingSpooler), 0);
  EXPECT_EQ(ui_.Questions(), 1);
  EXPECT_EQ(ui_.StatusIds().back(), text::kUninstallCancelled);
}

// Restart (415): the RunOnce value named after the product starts the
// program that loaded the wizard as it was started; Windows is asked to
// restart, and the removal is tried again.
TEST_F(UninstallEngineTest, RestartChoiceWritesTheQuotedRunOnceValue) {
  Install();
  SetFault("12 5 0 1");
  ui_.choices = {0};
  ASSERT_EQ(Uninstall(), 1);
  registry::RegKey runOnce;
  ASSERT_EQ(runOnce.Open(HKEY_LOCAL_MACHINE, service::kRunOnceKey), ERROR_SUCCESS);
  std::u16string value;
  ASSERT_EQ(registry::GetString(runOnce.Get(), info_.ProductName(), value), ERROR_SUCCESS);
  EXPECT_EQ(value, kRestartCommand);
  EXPECT_TRUE(fs::exists(sysroot::StateDirectory("setupsupport") / "restart"));
  EXPECT_EQ(ui_.StatusIds().back(), text::kUninstallDone);
  EXPECT_NE(lib_.IsDriverInstalled(kDriver, 0), 1);
}

// Another driver's printer on the TCP/IP monitor's port keeps it in use:
// 406 offers to keep it (418, counted as success) or remove it by force
// (417).
class MonitorInUseTest : public UninstallEngineTest, public ::testing::WithParamInterface<int> {};

TEST_P(MonitorInUseTest, KeptOrRemovedByForce) {
  const int answer = GetParam();
  const bool monitorStays = answer == 0;
  Install();
  AddDriverDirectly(u"Other Driver");
  AddPrinterDirectly(u"Other", u"Other Driver", kFilePort);
  ui_.choices = {answer};
  ASSERT_EQ(Uninstall(), 1);
  const auto shown = ui_.Statuses();
  const auto question = std::find_if(shown.begin(), shown.end(),
                                     [](const Shown& s) { return s.textId == text::kMonitorUsedByOthers; });
  ASSERT_NE(question, shown.end());
  EXPECT_EQ(question->first, text::kKeepMonitor);
  EXPECT_EQ(question->second, text::kForceMonitorRemoval);
  EXPECT_EQ(shown.back().textId, text::kUninstallDone);
  EXPECT_EQ(Listed(spooler::ListMonitors(), kTcpMonitor), monitorStays);
  EXPECT_FALSE(Listed(spooler::ListMonitors(), kUsbMonitor));
  // A kept monitor keeps its service program.
  EXPECT_EQ(Present(kManagerProgram), monitorStays);
}

INSTANTIATE_TEST_SUITE_P(Answers, MonitorInUseTest, ::testing::Values(0, 1));

// The TCP/IP monitor cannot be removed, the USB monitor after it can: the
// failure stays the step's result and the sequence ends failed.
TEST_F(UninstallEngineTest, AMonitorThatStayedFailsTheSequenceThoughALaterOneWent) {
  Install();
  SetFault("45 5 0 2");
  ASSERT_EQ(Uninstall(), 0);
  EXPECT_FALSE(Listed(spooler::ListMonitors(), kUsbMonitor));
  EXPECT_TRUE(Listed(spooler::ListMonitors(), kTcpMonitor));
  EXPECT_EQ(ui_.StatusIds().back(), text::kMonitorNotRemoved);
  EXPECT_EQ(ui_.buttons, PSWIZB_FINISH);
  EXPECT_FALSE(ui_.cancelEnabled);
}

}  // namespace
}  // namespace zk::setup::engine_test
