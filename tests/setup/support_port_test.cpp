// Contract tests of the stand-in setup-support library's monitor and port
// calls, over the real TCP/IP port monitor.
#include "platform/net/net_settings.h"
#include "platform/windows/ui_driver.h"
#include "platform/windows/window_info.h"
#include "portmon/monitorui/port_ui_resources.h"
#include "tests/platform/windows/await_dialogs.h"
#include "tests/printeraccess/netlib/emulator_fixture.h"
#include "tests/setup/support_fixture.h"

#include <future>

namespace zk::setup::testing {
namespace {

// Runs the setup-support library's monitor and port calls against the TCP/IP port monitor. The
// fixture packs the monitor library, an inf file and a data file into the package folder, and
// InstallMonitor adds them through AddMonitor. Each test then checks the copied files, the
// monitor's registry key, the enumerations and the in-use rules. Tests that need the monitor busy
// call AddFilePort and then PrinterOnPort, so that a printer holds kMonitorPort. The last test
// drives the monitor's port sheet from the test thread while CreateMonitorPort blocks on another
// thread.
constexpr char16_t kMonitorPort[] = u"ZKFILE:";

class SupportPortTest : public SupportTest {
 protected:
  // The base setup runs first. Then the monitor library and the inf and data files that Record
  // names are placed in the package folder, which is where AddMonitor copies from.
  void SetUp() override {
    SupportTest::SetUp();
    PackLibrary(text::Narrow(product::CurrentBuild().files.tcpIpMonitor));
    WriteBytes("zkmon.inf", "monitor inf");
    WriteBytes("zkmon.dat", "monitor data");
  }
  // dependFiles is a NUL-separated list. The literal's own terminator supplies the second NUL that
  // ends it, so only zkmon.dat is listed.
  FileListRecord Record() const {
    FileListRecord r{};
    r.sourceFolder = u"C:\\pkg\\";
    r.mainFile = kMonitorFile.c_str();
    r.infFile = u"zkmon.inf";
    r.dependFiles = u"zkmon.dat\0";
    r.checkInf = 1;
    return r;
  }
  // The installed copy is named in the host's library style: a lib prefix, the build's TCP/IP
  // monitor name and a .so suffix, inside the system folder.
  fs::path InstalledMonitorFile() const {
    return SystemFolder() / ("lib" + text::Narrow(product::CurrentBuild().files.tcpIpMonitor) + ".so");
  }
  // restart starts at 1, so the check proves AddMonitor cleared it to 0 on a first install where
  // no older library is loaded.
  void InstallMonitor() {
    const FileListRecord r = Record();
    std::int32_t restart = 1;
    ASSERT_EQ(lib_.AddMonitor(kMonitorName.c_str(), &r, 8, &restart), 1);
    ASSERT_EQ(restart, 0);
  }
  // Puts a driver and a printer directly on kMonitorPort. Callers add that port with AddFilePort
  // before calling this.
  static void PrinterOnPort() {
    AddDriverDirectly(u"Driver");
    AddPrinterDirectly(u"Card", u"Driver", kMonitorPort);
  }
};

TEST_F(SupportPortTest, AddMonitorCopiesItsFilesAndRegistersItsLibrary) {
  InstallMonitor();
  // The installed library must be a byte-for-byte copy of the packed one.
  EXPECT_EQ(Read(InstalledMonitorFile()), Read(Folder() / InstalledMonitorFile().filename()));
  EXPECT_EQ(Read(SystemFolder() / "zkmon.dat"), "monitor data");
  registry::RegKey key;
  // Registration is checked in the registry: the monitor's own key under the Monitors key names
  // its library in the Driver value.
  ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, std::u16string(spooler::kMonitorsKey) + u"\\" + kMonitorName), 0);
  std::u16string library;
  ASSERT_EQ(registry::GetString(key.Get(), u"Driver", library), 0);
  EXPECT_EQ(library, kMonitorLibrary);
  EXPECT_EQ(lib_.IsMonitorInstalled(kMonitorName.c_str(), 0), 1);
  // Added again over itself: the old library runs on until a restart.
  const FileListRecord r = Record();
  // restart starts at 0 here, so the expected 1 shows that the call itself set it.
  std::int32_t restart = 0;
  ASSERT_EQ(lib_.AddMonitor(kMonitorName.c_str(), &r, 8, &restart), 1);
  EXPECT_EQ(restart, 1);
}

// A key left behind without its library is no monitor: not listed, not
// installed, and taken over (its values kept) by the next AddMonitor, which
// then works as on a clean machine.
TEST_F(SupportPortTest, AMonitorKeyLeftBehindIsTakenOver) {
  // The stray key is created in its own block, so that RegKey object is gone before the library is
  // called.
  const std::u16string path = std::u16string(spooler::kMonitorsKey) + u"\\" + kMonitorName;
  {
    registry::RegKey key;
    ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, path), 0);
    ASSERT_EQ(registry::SetString(key.Get(), u"Left", u"behind"), 0);
  }
  EXPECT_NE(lib_.IsMonitorInstalled(kMonitorName.c_str(), 0), 1);
  EXPECT_TRUE(spooler::ListMonitors().empty());
  InstallMonitor();
  EXPECT_EQ(lib_.IsMonitorInstalled(kMonitorName.c_str(), 0), 1);
  registry::RegKey key;
  ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, path), 0);
  std::u16string value;
  ASSERT_EQ(registry::GetString(key.Get(), u"Driver", value), 0);
  EXPECT_EQ(value, kMonitorLibrary);
  // The value written before the add survives, which shows the key was reused rather than
  // recreated.
  ASSERT_EQ(registry::GetString(key.Get(), u"Left", value), 0);
  EXPECT_EQ(value, u"behind");
}

TEST_F(SupportPortTest, AFaultOfTheTableFailsAddMonitorWithItsErrorOnce) {
  // The armed fault makes this AddMonitor fail with the error checked below. The successful call
  // at the end of the test shows the fault is used up after one failure.
  SetFault("44 0xE000022F 0 1");
  const FileListRecord r = Record();
  std::int32_t restart = 1;
  EXPECT_EQ(lib_.AddMonitor(kMonitorName.c_str(), &r, 8, &restart), 0);
  // Both the thread's GetLastError and the fixture's LastError report the same code.
  EXPECT_EQ(GetLastError(), ERROR_NO_CATALOG_FOR_OEM_INF);
  EXPECT_EQ(LastError(), ERROR_NO_CATALOG_FOR_OEM_INF);
  // A failed add still clears restart, and it leaves nothing installed.
  EXPECT_EQ(restart, 0);
  EXPECT_EQ(lib_.IsMonitorInstalled(kMonitorName.c_str(), 0), 0);
  EXPECT_EQ(lib_.AddMonitor(kMonitorName.c_str(), &r, 8, &restart), 1);
}

TEST_F(SupportPortTest, EnumerationsListMonitorsAndPorts) {
  AddMonitorWithPort(kMonitorPort);
  AddFilePort(u"ZKFILE2:");
  EXPECT_EQ(List([&](char16_t* b, std::uint32_t* s) { return lib_.EnumPortMonitors(b, s); }),
            (std::vector<std::u16string>{kMonitorName}));
  // The count handed to List comes back as the number of names: 2 for the two ports here.
  std::int32_t count = 0;
  EXPECT_EQ(List([&](char16_t* b, std::uint32_t* s) { return lib_.EnumPorts(kMonitorName.c_str(), b, s); }, &count),
            (std::vector<std::u16string>{kMonitorPort, u"ZKFILE2:"}));
  EXPECT_EQ(count, 2);
  // A null monitor name does not filter, so the ports of every monitor are listed.
  EXPECT_EQ(List([&](char16_t* b, std::uint32_t* s) { return lib_.EnumPorts(nullptr, b, s); }).size(), 2u);
  EXPECT_TRUE(List([&](char16_t* b, std::uint32_t* s) { return lib_.EnumPorts(u"Other", b, s); }).empty());
  // Port lookup ignores case: zkfile2: finds ZKFILE2:.
  EXPECT_EQ(List([&](char16_t* b, std::uint32_t* s) { return lib_.GetPortMonitor(u"zkfile2:", b, s); }),
            (std::vector<std::u16string>{kMonitorName}));
  // size matches the 100-character buffer, so only the unknown port can make this call fail.
  std::uint32_t size = 100;
  char16_t buffer[100];
  EXPECT_EQ(lib_.GetPortMonitor(u"LPT9:", buffer, &size), 0);
  EXPECT_EQ(LastError(), ERROR_UNKNOWN_PORT);
}

TEST_F(SupportPortTest, DeleteMonitorIsRefusedWhileAPrinterUsesItsPort) {
  InstallMonitor();
  AddFilePort(kMonitorPort);
  PrinterOnPort();
  const FileListRecord r = Record();
  // While a printer sits on the monitor's port, the flag word 0x50001 is refused and the monitor
  // stays installed.
  EXPECT_EQ(lib_.DeleteMonitor(kMonitorName.c_str(), &r, 0x50001), 0);
  EXPECT_EQ(LastError(), ERROR_PRINT_MONITOR_IN_USE);
  EXPECT_EQ(lib_.IsMonitorInstalled(kMonitorName.c_str(), 0), 1);
  // With the flag word 0xD0005 the same delete goes through despite the printer, and it removes
  // the library and the dependent file.
  ASSERT_EQ(lib_.DeleteMonitor(kMonitorName.c_str(), &r, 0xD0005), 1);
  EXPECT_EQ(lib_.IsMonitorInstalled(kMonitorName.c_str(), 0), 0);
  EXPECT_FALSE(fs::exists(InstalledMonitorFile()));
  EXPECT_FALSE(fs::exists(SystemFolder() / "zkmon.dat"));
  // Deleting the monitor again fails once it is gone.
  EXPECT_EQ(lib_.DeleteMonitor(kMonitorName.c_str(), &r, 0x50001), 0);
}

TEST_F(SupportPortTest, QueryMonitorFileFindsTheInstalledFileAndItsUse) {
  // path starts non-empty. The first query fails because nothing is installed yet.
  char16_t path[260] = u"unchanged";
  EXPECT_EQ(lib_.QueryMonitorFile(kMonitorName.c_str(), kMonitorFileInstalled, kMonitorFile.c_str(), path), 0);
  InstallMonitor();
  ASSERT_EQ(lib_.QueryMonitorFile(kMonitorName.c_str(), kMonitorFileInstalled, kMonitorFile.c_str(), path), 1);
  EXPECT_EQ(std::u16string(path), kMonitorLibrary);
  EXPECT_EQ(lib_.QueryMonitorFile(kMonitorName.c_str(), kMonitorFileInstalled, u"OTHER.DLL", nullptr), 0);
  // The in-use query takes no file name. It answers 0 until a printer uses the monitor's port, and
  // 1 after.
  EXPECT_EQ(lib_.QueryMonitorFile(kMonitorName.c_str(), kMonitorFileInUse, nullptr, nullptr), 0);
  AddFilePort(kMonitorPort);
  PrinterOnPort();
  EXPECT_EQ(lib_.QueryMonitorFile(kMonitorName.c_str(), kMonitorFileInUse, nullptr, nullptr), 1);
}

TEST_F(SupportPortTest, QueryMonitorFileKnowsALanguageMonitorByItsDriver) {
  WriteBytes("libZKLM.so", "language monitor");
  WriteBytes("libTKW10GD.so", "graphics");
  DriverRecord d{};
  d.modelFolder = u"C:\\pkg\\";
  d.driverFile = u"TKW10GD.DLL";
  d.langMonName = u"ZK Language Monitor";
  d.langMonFile = u"ZKLM.DLL";
  // The language monitor is unknown until AddDriver installs its file. After that, the query
  // answers its path in the system directory under the Windows name, not the host name.
  EXPECT_EQ(lib_.QueryMonitorFile(u"ZK Language Monitor", kMonitorFileInstalled, u"ZKLM.DLL", nullptr), 0);
  ASSERT_EQ(lib_.AddDriver(u"Driver", &d, 8, 0, 0), 1);
  char16_t path[260] = {};
  ASSERT_EQ(lib_.QueryMonitorFile(u"ZK Language Monitor", kMonitorFileInstalled, u"ZKLM.DLL", path), 1);
  EXPECT_EQ(std::u16string(path), sysroot::SystemDirectory() + u"\\ZKLM.DLL");
}

TEST_F(SupportPortTest, UpdateMonitorFileReplacesTheFilesUnlessInUse) {
  InstallMonitor();
  // The package copy changes between updates, so the installed copy shows which update actually
  // ran.
  WriteBytes("zkmon.dat", "newer data");
  const FileListRecord r = Record();
  ASSERT_EQ(lib_.UpdateMonitorFile(kMonitorName.c_str(), &r, 0x30001), 1);
  EXPECT_EQ(Read(SystemFolder() / "zkmon.dat"), "newer data");
  AddFilePort(kMonitorPort);
  PrinterOnPort();
  WriteBytes("zkmon.dat", "newest data");
  // Once a printer uses the port, the update is refused and the earlier data stays installed.
  EXPECT_EQ(lib_.UpdateMonitorFile(kMonitorName.c_str(), &r, 0x30001), 0);
  EXPECT_EQ(LastError(), ERROR_PRINT_MONITOR_IN_USE);
  EXPECT_EQ(Read(SystemFolder() / "zkmon.dat"), "newer data");
}

TEST_F(SupportPortTest, CreateMonitorPortNeedsAnInstalledMonitor) {
  // port is preset, so the test proves that a failed call empties it.
  char16_t port[260] = u"stale";
  EXPECT_EQ(lib_.CreateMonitorPort(nullptr, u"No Such Monitor", port), 0);
  EXPECT_EQ(port[0], u'\0');
  EXPECT_EQ(LastError(), ERROR_UNKNOWN_PORT);
}

TEST_F(SupportPortTest, CreateMonitorPortAnswersThePortTheMonitorsSheetAdded) {
  namespace driver = windows::driver;
  // The sheet's printer search finds nobody on the loopback network.
  net::NetSettings settings;
  // Fresh UDP ports at both ends keep the search from clashing with anything else bound on the
  // host.
  settings.printerUdpPort = zk::test::FreeUdpPort();
  settings.localUdpPort = zk::test::FreeUdpPort();
  settings.broadcast = {127, 255, 255, 255};
  ASSERT_TRUE(net::SetNetSettings(settings));
  InstallMonitor();
  char16_t port[260] = u"stale";
  // CreateMonitorPort blocks while its sheet is open, so it runs on another thread and the test
  // thread drives the dialog.
  auto created = std::async(std::launch::async, [&] {
    return lib_.CreateMonitorPort(nullptr, kMonitorName.c_str(), port);
  });
  // Exactly one dialog must appear, and it is the monitor's sheet.
  const auto open = zk::test::AwaitDialogs(&driver::OpenDialogs);
  ASSERT_EQ(open.size(), 1u);
  const HWND sheet = open[0].handle;
  // The sheet shows its page some time after it opens. The loop yields until a page exists or 20
  // seconds pass, and AwaitIdle then waits before anything is typed.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (driver::ShownPage(sheet) == nullptr && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  ASSERT_TRUE(windows::AwaitIdle(sheet));
  // Typing a name and pressing OK closes the sheet. That lets the blocked call return 1 and write
  // that name into port.
  ASSERT_TRUE(driver::Type(driver::ShownPage(sheet), portui::kNameEdit, u"ZKNET7"));
  ASSERT_TRUE(driver::Press(sheet, IDOK));
  ASSERT_EQ(created.get(), 1);
  EXPECT_EQ(std::u16string(port), u"ZKNET7");
  // The new port is registered with the monitor, as its only port.
  EXPECT_EQ(List([&](char16_t* b, std::uint32_t* s) { return lib_.EnumPorts(kMonitorName.c_str(), b, s); }),
            (std::vector<std::u16string>{u"ZKNET7"}));
}

}  // namespace
}  // namespace zk::setup::testing
