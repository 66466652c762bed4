// The binding of the setup-support library, and contract tests of the
// stand-in's system, service and print-processor calls.
#include "platform/osversion/osversion.h"
#include "platform/service/service.h"
#include "tests/platform/service/service_fixture.h"
#include "tests/support/child_process.h"
#include "tests/setup/support_fixture.h"
#include "tests/support/printer_setup.h"

#include <sys/stat.h>

#include <algorithm>
#include <thread>

namespace zk::setup::testing {
namespace {

// Checks that the setup-support library binds through lib_, and that its system, service,
// print-processor and per-thread status calls answer as the setup expects. Binding needs every
// ordinal in kSetupSupportOrdinals. A library lacking one, a missing file or an overlong path
// leaves lib_ unbound, and every wrapper then answers 0. The other tests set state on the sysroot
// and compare each call's result with LastError. That state covers the OS version, the
// administrator right, the service database, registry dependencies and packed processor libraries.
TEST_F(SupportTest, BindsAllFiftyEightOrdinals) {
  for (const std::uint16_t ordinal : kSetupSupportOrdinals) {
    EXPECT_NE(lib_.Find(ordinal), nullptr) << ordinal;
  }
  // Ordinals 6 and 200 are outside the bound set, so Find answers null for them.
  EXPECT_EQ(lib_.Find(6), nullptr);
  EXPECT_EQ(lib_.Find(200), nullptr);
}

TEST_F(SupportTest, ALibraryLackingOneOrdinalIsNotBound) {
  lib_.Unload();
  // The unload comes first, so Load starts from nothing. QLPSSUPGAP is then installed in the
  // library's place.
  InstallLibrary("QLPSSUPGAP");
  EXPECT_FALSE(lib_.Load(kWizardPath));
  EXPECT_FALSE(lib_.Loaded());
  // A failed load binds nothing, not even ordinal 1.
  EXPECT_EQ(lib_.Find(1), nullptr);
  // Every wrapper answers 0 while nothing is bound.
  EXPECT_EQ(lib_.GetOsCode(), 0);
  EXPECT_EQ(lib_.CheckEnvironment(), 0);
}

TEST_F(SupportTest, AMissingLibraryOrAnOverlongPathIsNotBound) {
  lib_.Unload();
  fs::remove(Folder() / "libQLPSSUPW64.so");
  // With the library file removed Load fails. Once the file is reinstalled, the same path loads
  // again.
  EXPECT_FALSE(lib_.Load(kWizardPath));
  InstallLibrary("QLPSSUPW64");
  // A wizard path over 250 characters long is refused even though the library is present.
  EXPECT_FALSE(lib_.Load(u"C:\\" + std::u16string(250, u'p') + u"\\ZKSetupW64.DLL"));
  EXPECT_TRUE(lib_.Load(kWizardPath));
}

TEST_F(SupportTest, GetOsCodeNamesTheRunningSystemsX64Entry) {
  const struct {
    os::OsVersion version;
    std::int32_t code;
  } cases[] = {
      {{6, 1, 7601, 2, 1}, 0x0F00},  // Win764
      {{6, 1, 7601, 2, 3}, 0x1000},  // 2008R2
      {{6, 2, 9200, 2, 1}, 0x1200},  // Win864
      {{10, 0, 19045, 2, 1}, 0x1200},
      {{6, 0, 6002, 2, 1}, 0x0B00},  // VISTA64
  };
  for (const auto& c : cases) {
    // Each case sets the version the library sees, then checks the answer right away. Windows 10
    // maps to the same code as 6.2.
    ASSERT_TRUE(os::SetOsVersion(c.version));
    EXPECT_EQ(lib_.GetOsCode(), c.code) << c.version.major << "." << c.version.minor;
  }
}

TEST_F(SupportTest, CheckEnvironmentNeedsTheSpoolerAndTheRightToAdminister) {
  EXPECT_EQ(lib_.CheckEnvironment(), 1);
  // Success leaves LastError at 0.
  EXPECT_EQ(LastError(), 0u);
  // The right is restored before the spooler is stopped, so only the stopped spooler explains the
  // last failure.
  spooler::SetCallerIsAdministrator(false);
  EXPECT_EQ(lib_.CheckEnvironment(), 0);
  EXPECT_EQ(LastError(), ERROR_ACCESS_DENIED);
  spooler::SetCallerIsAdministrator(true);
  ASSERT_EQ(lib_.StopService(u"spooler"), 1);
  EXPECT_EQ(lib_.CheckEnvironment(), 0);
  EXPECT_EQ(LastError(), ERROR_SERVICE_NOT_ACTIVE);
}

TEST_F(SupportTest, RestartAndFolderNotesAreLeftInTheSysroot) {
  ASSERT_EQ(lib_.RestartWindows(), 1);
  // The restart request shows up only as the marker file it leaves in the library's state folder.
  EXPECT_TRUE(fs::exists(sysroot::StateDirectory("setupsupport") / "restart"));
  ASSERT_EQ(lib_.NotifySystemFolder(u"C:\\Windows\\System32", 520), 1);
  // The notified folder is written with a trailing newline, and a null folder fails.
  EXPECT_EQ(Read(sysroot::StateDirectory("setupsupport") / "notified"), "C:\\Windows\\System32\n");
  EXPECT_EQ(lib_.NotifySystemFolder(nullptr, 520), 0);
}

TEST_F(SupportTest, ServiceStateStopAndStartFollowTheServiceDatabase) {
  EXPECT_EQ(lib_.ServiceState(u"ZKManager", kServiceInstalled), 0);
  EXPECT_EQ(LastError(), ERROR_SERVICE_DOES_NOT_EXIST);
  // The service is created directly through the service manager, with a program path that does not
  // exist.
  const SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  ASSERT_NE(manager, nullptr);
  const SC_HANDLE service =
      CreateServiceW(manager, u"ZKManager", u"ZK manager", SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                     SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, u"C:\\Windows\\System32\\absent.exe", nullptr,
                     nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(service, nullptr);
  CloseServiceHandle(service);
  CloseServiceHandle(manager);
  EXPECT_EQ(lib_.ServiceState(u"ZKManager", kServiceInstalled), 1);
  EXPECT_EQ(lib_.ServiceState(u"ZKManager", kServiceRunning), 0);
  EXPECT_EQ(lib_.StopService(u"ZKManager"), 1);  // stopped already
  EXPECT_EQ(lib_.StartService(u"ZKManager"), 0);  // its program is missing
  EXPECT_EQ(lib_.ServiceState(u"ZKManager", kServiceRunning), 0);
  EXPECT_EQ(lib_.StopService(u"NoSuchService"), 0);
  EXPECT_EQ(LastError(), ERROR_SERVICE_DOES_NOT_EXIST);
  EXPECT_EQ(lib_.ServiceState(u"spooler", kServiceRunning), 1);
}

// The manager service program as the install engine starts it, then
// stopped and started through the library.
TEST_F(SupportTest, ServiceCallsDriveTheManagerServiceItsProgramInstalled) {
  const std::u16string name(product::CurrentBuild().runtime.serviceName);
  // The manager program run with -install leaves its service both installed and running.
  const auto installed = zk::test::RunChild(ZK_MANAGER_PATH, {"-install"});
  ASSERT_TRUE(installed);
  ASSERT_EQ(installed->exitCode, 0);
  EXPECT_EQ(lib_.ServiceState(name.c_str(), kServiceInstalled), 1);
  EXPECT_EQ(lib_.ServiceState(name.c_str(), kServiceRunning), 1);
  ASSERT_EQ(lib_.StopService(name.c_str()), 1);
  EXPECT_EQ(lib_.ServiceState(name.c_str(), kServiceRunning), 0);
  ASSERT_EQ(lib_.StartService(name.c_str()), 1);
  // Start can return before the service is running, so the state is polled. Removal is polled
  // below for the same reason.
  EXPECT_TRUE(zk::test::AwaitProcessState([&] { return lib_.ServiceState(name.c_str(), kServiceRunning) == 1; }));
  const auto removed = zk::test::RunChild(ZK_MANAGER_PATH, {"-remove"});
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->exitCode, 0);
  EXPECT_TRUE(zk::test::AwaitProcessState([&] { return lib_.ServiceState(name.c_str(), kServiceInstalled) == 0; }));
  // Installing also started the per-user instance for the session.
  service::LogOffUser();
}

TEST_F(SupportTest, EnumDependentServicesListsWhatDependsOnTheService) {
  // Three services are registered: two depend on the spooler, written with different case, and one
  // depends on Tcpip.
  for (const auto& [name, needs] : std::vector<std::pair<std::u16string, std::u16string>>{
           {u"Fax", u"Spooler"}, {u"Other", u"Tcpip"}, {u"PrintNotify", u"spooler"}}) {
    registry::RegKey key;
    ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, std::u16string(service::kServicesKey) + u"\\" + name), 0);
    const std::vector<std::u16string> values{needs};
    ASSERT_EQ(registry::SetMultiString(key.Get(), u"DependOnService", values), 0);
  }
  std::int32_t count = 0;
  char16_t* list = nullptr;
  ASSERT_EQ(lib_.EnumDependentServices(u"spooler", &count, &list, 0), 1);
  ASSERT_EQ(count, 2);
  ASSERT_NE(list, nullptr);
  // The names are NUL-separated and the list ends with an extra NUL. Fax (3+1) plus PrintNotify
  // (11+1) makes 16 characters, and the closing NUL makes 17.
  EXPECT_EQ(std::u16string_view(list, 17), std::u16string_view(u"Fax\0PrintNotify\0", 17));
  // The list is given back through the library's FreeList.
  EXPECT_EQ(lib_.FreeList(list), 1);
  ASSERT_EQ(lib_.EnumDependentServices(u"Fax", &count, &list, 0), 1);
  // A service with no dependents gives count 0 and a null list.
  EXPECT_EQ(count, 0);
  EXPECT_EQ(list, nullptr);
}

TEST_F(SupportTest, PrintProcessorsAreAddedListedAndDeleted) {
  PackLibrary("ZKTESTPP");
  ProcessorRecord record{};
  record.sourceFolder = u"C:\\pkg\\";
  record.processorFile = u"ZKTESTPP.DLL";
  ASSERT_EQ(lib_.AddPrintProcessor(u"ZK Processor", &record, 8, 0), 1);
  // The processor library lands in spool\prtprocs\x64 under the system directory, named in the
  // host style.
  EXPECT_TRUE(fs::exists(Host(sysroot::SystemDirectory() + u"\\spool\\prtprocs\\x64") / "libZKTESTPP.so"));
  std::int32_t count = 0;
  EXPECT_EQ(List([&](char16_t* b, std::uint32_t* s) { return lib_.EnumDatatypes(u"ZK Processor", b, s); }, &count),
            (std::vector<std::u16string>{u"RAW", u"ZK RAW"}));
  EXPECT_EQ(count, 2);
  const auto winprint = List([&](char16_t* b, std::uint32_t* s) { return lib_.EnumDatatypes(u"winprint", b, s); });
  EXPECT_NE(std::find(winprint.begin(), winprint.end(), u"NT EMF 1.008"), winprint.end());

  // Installed again while a process has it loaded: the loaded file is left
  // alone and the new copy takes its name.
  const fs::path installed = Host(sysroot::SystemDirectory() + u"\\spool\\prtprocs\\x64") / "libZKTESTPP.so";
  struct stat before {};
  ASSERT_EQ(::stat(installed.c_str(), &before), 0);
  ASSERT_EQ(lib_.AddPrintProcessor(u"ZK Processor", &record, 8, 0), 1);
  struct stat after {};
  ASSERT_EQ(::stat(installed.c_str(), &after), 0);
  // Comparing inodes tells a replaced file apart from one rewritten in place.
  EXPECT_NE(before.st_ino, after.st_ino);

  AddDriverDirectly(u"Driver");
  spooler::PrinterSetup setup;
  setup.name = u"Card";
  setup.driver = u"Driver";
  setup.printProcessor = u"ZK Processor";
  ASSERT_EQ(zk::test::AddPrinterAndDriver(setup), ERROR_SUCCESS);
  // A printer that uses the processor makes the delete fail as busy until that printer is deleted.
  EXPECT_EQ(lib_.DeletePrintProcessor(u"ZK Processor", &record, 1), 0);
  EXPECT_EQ(LastError(), ERROR_BUSY);
  ASSERT_EQ(spooler::DeletePrinter(u"Card"), ERROR_SUCCESS);
  ASSERT_EQ(lib_.DeletePrintProcessor(u"ZK Processor", &record, 1), 1);
  EXPECT_FALSE(fs::exists(Host(sysroot::SystemDirectory() + u"\\spool\\prtprocs\\x64") / "libZKTESTPP.so"));
  // Once deleted, the processor is unknown.
  EXPECT_EQ(lib_.DeletePrintProcessor(u"ZK Processor", &record, 1), 0);
  EXPECT_EQ(LastError(), ERROR_UNKNOWN_PRINTPROCESSOR);
}

TEST_F(SupportTest, AProcessorThatCannotAnswerIsRefused) {
  ProcessorRecord record{};
  record.sourceFolder = u"C:\\pkg\\";
  // A library without the data-type export, and a file that is no library.
  PackLibrary("QLPSSUPGAP");
  record.processorFile = u"QLPSSUPGAP.DLL";
  EXPECT_EQ(lib_.AddPrintProcessor(u"Broken", &record, 8, 0), 0);
  EXPECT_EQ(LastError(), ERROR_PROC_NOT_FOUND);
  WriteBytes("libZKBROKEN.so", "not a library");
  record.processorFile = u"ZKBROKEN.DLL";
  EXPECT_EQ(lib_.AddPrintProcessor(u"Broken", &record, 8, 0), 0);
  // Bytes that are not a library fail with a bad-format error, unlike the missing export above.
  EXPECT_EQ(LastError(), ERROR_BAD_EXE_FORMAT);
  std::uint32_t size = 0;
  // Neither failed add registered the processor.
  EXPECT_EQ(lib_.EnumDatatypes(u"Broken", nullptr, &size), 0);
  EXPECT_EQ(LastError(), ERROR_UNKNOWN_PRINTPROCESSOR);
}

TEST_F(SupportTest, EachThreadHasItsOwnLastStatus) {
  EXPECT_EQ(lib_.CheckPrinterName(u"a\\b"), 0);
  std::thread other([&] {
    // The other thread's successful check leaves 0 as its own status and does not touch the main
    // thread's error.
    EXPECT_EQ(lib_.CheckPrinterName(u"fine"), 1);
    EXPECT_EQ(LastError(), 0u);
  });
  other.join();
  EXPECT_EQ(LastError(), ERROR_INVALID_PRINTER_NAME);
}

TEST_F(SupportTest, ReservedOrdinalsAreNotImplemented) {
  for (const std::uint16_t ordinal : kReservedOrdinals) {
    // Each reserved ordinal answers 0 and sets not-implemented. The ordinal is printed when a
    // check fails.
    EXPECT_EQ(lib_.Reserved(ordinal), 0) << ordinal;
    EXPECT_EQ(LastError(), ERROR_CALL_NOT_IMPLEMENTED) << ordinal;
  }
  // Only those ordinals are called with that shape.
  EXPECT_EQ(lib_.Reserved(1), 0);
}

}  // namespace
}  // namespace zk::setup::testing
