// Contract tests of the stand-in setup-support library's spooler calls:
// drivers, printers, shares and busy printers, checked on the sysroot.
#include "tests/setup/held_job.h"
#include "tests/setup/support_fixture.h"
#include "platform/posix/unique_fd.h"
#include "platform/spooler/default_printer.h"
#include "platform/spooler/printer_admin.h"
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace zk::setup::testing {
namespace {

// Runs the setup-support library's spooler calls on the sysroot: driver install and delete,
// printer-name checks, printer creation with share and default, per-printer processors, and the
// busy test. The fixture packs the driver's graphics, interface, data, inf, dependent and
// language-monitor files. Record describes those files, and InstallDriver adds them under
// kPrinterDriver. Printing tests call PrintingOnFilePort, which adds the FILE1: port and creates
// its C:\Out output folder so jobs can complete. The busy tests hold a job mid-print through
// HeldJob or a paused child process, then compare IsPrinterBusy before and after the job stops.
constexpr char16_t kPrinterDriver[] = u"ZK-710 Printer";
constexpr char16_t kPrinterPort[] = u"ZKFILE:";

class SupportPrinterTest : public SupportTest {
 protected:
  // The dependent file goes in the dep subfolder, to match Record's dependFolder. Every other file
  // goes straight into the package folder.
  void SetUp() override {
    SupportTest::SetUp();
    WriteBytes("libTKW10GD.so", "graphics");
    WriteBytes("libTKW10UI.so", "interface");
    WriteBytes("zk710.gpd", "data");
    WriteBytes("zk710.inf", "inf");
    fs::create_directories(Folder() / "dep");
    std::ofstream(Folder() / "dep" / "zkres.dat") << "resource";
    WriteBytes("libZKLM.so", "language monitor");
  }
  // The printer on a FILE port of the TCP/IP monitor whose output folder
  // is there: its jobs print.
  void PrintingOnFilePort(std::u16string_view printer) {
    // The output folder is created before any job arrives. The refused-job test leaves it out so
    // that the port refuses the job.
    AddMonitorWithPort(u"FILE1:");
    fs::create_directories(Host(u"C:\\Out"));
    AddPrinterDirectly(printer, kPrinterDriver, u"FILE1:");
  }
  // dependFiles lists only zkres.dat, because the literal's terminator closes the list. The same
  // DLL serves as both the driver file and the graphics file.
  DriverRecord Record() {
    DriverRecord r{};
    r.modelFolder = u"C:\\pkg\\";
    r.driverFile = u"TKW10GD.DLL";
    r.graphicsFile = u"TKW10GD.DLL";
    r.userInterfaceFile = u"TKW10UI.DLL";
    r.dataFile = u"zk710.gpd";
    r.infFile = u"zk710.inf";
    r.dependFolder = u"C:\\pkg\\dep\\";
    r.dependFiles = u"zkres.dat\0";
    r.langMonName = u"ZK Language Monitor";
    r.langMonFile = u"ZKLM.DLL";
    return r;
  }
  void InstallDriver() {
    const DriverRecord r = Record();
    ASSERT_EQ(lib_.AddDriver(kPrinterDriver, &r, 8, 0, 0), 1);
  }
};

TEST_F(SupportPrinterTest, AddDriverCopiesItsFilesAndRegistersIt) {
  InstallDriver();
  // Driver files land in the driver folder under their host names, while the language monitor goes
  // to the system folder.
  EXPECT_EQ(Read(DriverFolder() / "libTKW10GD.so"), "graphics");
  EXPECT_EQ(Read(DriverFolder() / "libTKW10UI.so"), "interface");
  EXPECT_EQ(Read(DriverFolder() / "zk710.gpd"), "data");
  EXPECT_EQ(Read(DriverFolder() / "zkres.dat"), "resource");
  EXPECT_EQ(Read(SystemFolder() / "libZKLM.so"), "language monitor");
  const auto driver = spooler::ReadDriver(kPrinterDriver);
  ASSERT_TRUE(driver);
  // The spooler keeps the Windows names given in the record. The user-interface file is stored as
  // the config file.
  EXPECT_EQ(driver->driverFile, u"TKW10GD.DLL");
  EXPECT_EQ(driver->configFile, u"TKW10UI.DLL");
  EXPECT_EQ(driver->dataFile, u"zk710.gpd");
  EXPECT_EQ(driver->monitor, u"ZK Language Monitor");
  // The inf file comes first, followed by the record's dependFiles.
  EXPECT_EQ(driver->dependentFiles, (std::vector<std::u16string>{u"zk710.inf", u"zkres.dat"}));
}

TEST_F(SupportPrinterTest, AddDriverRefusesNamesThatLeaveTheFolderAndMissingFiles) {
  DriverRecord r = Record();
  r.dataFile = u"..\\..\\..\\..\\evil.gpd";
  EXPECT_EQ(lib_.AddDriver(kPrinterDriver, &r, 8, 0, 0), 0);
  EXPECT_EQ(LastError(), ERROR_INVALID_NAME);
  r = Record();
  // Record sets no help file. Naming one that the package lacks fails the whole add.
  r.helpFile = u"absent.hlp";
  EXPECT_EQ(lib_.AddDriver(kPrinterDriver, &r, 8, 0, 0), 0);
  EXPECT_EQ(LastError(), ERROR_FILE_NOT_FOUND);
  // Neither failed add left a driver registered.
  EXPECT_FALSE(spooler::ReadDriver(kPrinterDriver));
  // Another environment's driver (Windows 7 x86) is not this machine's.
  r = Record();
  EXPECT_EQ(lib_.AddDriver(kPrinterDriver, &r, 8, 0, 0x0E00), 0);
  EXPECT_EQ(LastError(), ERROR_INVALID_ENVIRONMENT);
}

TEST_F(SupportPrinterTest, IsDriverInstalledFollowsTheSpooler) {
  EXPECT_EQ(lib_.IsDriverInstalled(kPrinterDriver, 0), 0);
  InstallDriver();
  EXPECT_EQ(lib_.IsDriverInstalled(kPrinterDriver, 0), 1);
  // The name matches without regard to case. With 0x0F00 the driver is found, but with 0x0E00, the
  // other environment from the previous test, it is not.
  EXPECT_EQ(lib_.IsDriverInstalled(u"zk-710 printer", 0x0F00), 1);
  EXPECT_EQ(lib_.IsDriverInstalled(kPrinterDriver, 0x0E00), 0);
}

TEST_F(SupportPrinterTest, DeleteDriverWaitsForABusyPrinterUntilTheSpoolerRestarts) {
  InstallDriver();
  PrintingOnFilePort(u"Card");
  HeldJob job;
  SpoolJob(u"Card");
  // Printing() confirms the spooled job is in the middle of printing before any delete is tried.
  ASSERT_TRUE(job.Printing());
  const DriverRecord r = Record();
  // The printing job blocks the delete, and the driver stays.
  EXPECT_EQ(lib_.DeleteDriver(kPrinterDriver, &r, 0x30001, 0), 0);
  EXPECT_EQ(LastError(), ERROR_PRINTER_DRIVER_IN_USE);
  EXPECT_TRUE(spooler::ReadDriver(kPrinterDriver));

  // Stopping and then starting the spooler interrupts the job. After the restart, the same delete
  // succeeds and removes the driver, its printer and its files.
  ASSERT_EQ(lib_.StopService(u"spooler"), 1);
  EXPECT_EQ(lib_.ServiceState(u"spooler", kServiceRunning), 0);
  EXPECT_EQ(lib_.DeleteDriver(kPrinterDriver, &r, 0x30001, 0), 0);  // no spooler, no change
  ASSERT_EQ(lib_.StartService(u"spooler"), 1);
  EXPECT_EQ(lib_.DeleteDriver(kPrinterDriver, &r, 0x30001, 0), 1);
  EXPECT_FALSE(spooler::ReadDriver(kPrinterDriver));
  EXPECT_FALSE(spooler::ReadPrinter(u"Card"));
  EXPECT_FALSE(fs::exists(DriverFolder() / "libTKW10GD.so"));
  EXPECT_FALSE(fs::exists(DriverFolder() / "zkres.dat"));
}

TEST_F(SupportPrinterTest, DeleteDriverKeepsFilesAnotherDriverListsAndNeedsLeaveForPrinters) {
  InstallDriver();
  const DriverRecord r = Record();
  // A second driver built from the same record lists the same files, so those files must survive
  // the first driver's delete.
  ASSERT_EQ(lib_.AddDriver(u"Other", &r, 8, 0, 0), 1);
  AddPrinterDirectly(u"Card", kPrinterDriver, u"nul:");
  // With a printer on the driver, the flag word 0x1 is refused. 0x30001 goes through, as it does
  // in the busy test.
  EXPECT_EQ(lib_.DeleteDriver(kPrinterDriver, &r, 0x1, 0), 0);
  EXPECT_EQ(LastError(), ERROR_PRINTER_DRIVER_IN_USE);
  EXPECT_EQ(lib_.DeleteDriver(kPrinterDriver, &r, 0x30001, 0), 1);
  // The shared graphics file stays because Other still lists it.
  EXPECT_TRUE(fs::exists(DriverFolder() / "libTKW10GD.so"));
  // The driver is gone, so repeating the delete fails as an unknown driver.
  EXPECT_EQ(lib_.DeleteDriver(kPrinterDriver, &r, 0x30001, 0), 0);
  EXPECT_EQ(LastError(), ERROR_UNKNOWN_PRINTER_DRIVER);
}

TEST_F(SupportPrinterTest, EnumDriverPrintersListsThePrintersOfTheDriver) {
  InstallDriver();
  AddDriverDirectly(u"Other");
  AddPrinterDirectly(u"Card A", kPrinterDriver, u"nul:");
  AddPrinterDirectly(u"Card B", kPrinterDriver, u"nul:");
  AddPrinterDirectly(u"Plain", u"Other", u"nul:");
  std::uint32_t size = 0;
  // A null buffer with size 0 makes the call return 0 and report the characters it needs.
  EXPECT_EQ(lib_.EnumDriverPrinters(kPrinterDriver, nullptr, &size), 0);
  EXPECT_EQ(size, 15u);  // "Card A", "Card B" and the closing NUL
  std::int32_t count = 0;
  EXPECT_EQ(List([&](char16_t* b, std::uint32_t* s) { return lib_.EnumDriverPrinters(kPrinterDriver, b, s); }, &count),
            (std::vector<std::u16string>{u"Card A", u"Card B"}));
  EXPECT_EQ(count, 2);
}

TEST_F(SupportPrinterTest, CheckPrinterNameTellsAUsedNameFromABadOne) {
  AddDriverDirectly(kPrinterDriver);
  AddPrinterDirectly(u"Card", kPrinterDriver, u"nul:");
  // Each case gives a name and the expected result, error and detail. The case card differs from
  // the existing Card only by case and still counts as in use.
  const struct {
    std::u16string name;
    std::int32_t result;
    std::uint32_t error;
    std::int32_t detail;
  } cases[] = {
      {u"New card", 1, 0, 0},
      {u"card", 0, ERROR_PRINTER_ALREADY_EXISTS, detail::kNameInUse},
      {u"a\\b", 0, ERROR_INVALID_PRINTER_NAME, 0},
      {u"a,b", 0, ERROR_INVALID_PRINTER_NAME, 0},
      {u"", 0, ERROR_INVALID_PRINTER_NAME, 0},
      {std::u16string(221, u'x'), 0, ERROR_INVALID_PRINTER_NAME, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::Narrow(c.name));
    EXPECT_EQ(lib_.CheckPrinterName(c.name.c_str()), c.result);
    // detail starts at -1, so each case proves that LastError wrote it.
    std::int32_t detail = -1;
    EXPECT_EQ(LastError(&detail), c.error);
    EXPECT_EQ(detail, c.detail);
  }
}

TEST_F(SupportPrinterTest, AddPrinterSharesItAndMakesItTheDefault) {
  AddMonitorWithPort(kPrinterPort);
  InstallDriver();
  // The flag word 0x1000204 with a share name gives a shared printer that is also the default, and
  // both attribute bits 0xC are set.
  ASSERT_EQ(lib_.AddPrinter(u"Card", kPrinterDriver, kPrinterPort, nullptr, u"ZKShare", nullptr, 0x1000204), 1);
  const auto printer = spooler::ReadPrinter(u"Card");
  ASSERT_TRUE(printer);
  EXPECT_EQ(printer->port, kPrinterPort);
  EXPECT_EQ(printer->driver, kPrinterDriver);
  // The data type follows the flag word: RAW here, and NT EMF 1.008 for Card 2, which is added
  // with 0x2000200.
  EXPECT_EQ(printer->datatype, u"RAW");
  EXPECT_EQ(printer->printProcessor, u"winprint");
  EXPECT_EQ(printer->attributes & 0xC, 0xCu);
  EXPECT_EQ(PrinterValue(u"Card", u"Share Name"), u"ZKShare");
  registry::RegKey windows;
  // The default also shows in the user's Windows key, written as printer,winspool,port.
  ASSERT_EQ(windows.Open(HKEY_CURRENT_USER, u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows"), 0);
  std::u16string device;
  ASSERT_EQ(registry::GetString(windows.Get(), u"Device", device), 0);
  EXPECT_EQ(device, u"Card,winspool,ZKFILE:");
  // Share names compare without regard to case.
  EXPECT_EQ(lib_.IsShareNameUsed(u"zkshare", 0), 1);
  EXPECT_EQ(lib_.IsShareNameUsed(u"Other", 0), 0);

  // The same share, name, or a missing driver or port, are refused.
  EXPECT_EQ(lib_.AddPrinter(u"Card 2", kPrinterDriver, kPrinterPort, nullptr, u"ZKSHARE", nullptr, 0x2000200), 0);
  // ZKSHARE differs from ZKShare only by case, yet it is refused.
  EXPECT_EQ(LastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(lib_.AddPrinter(u"Card", kPrinterDriver, kPrinterPort, nullptr, nullptr, nullptr, 0x200), 0);
  EXPECT_EQ(LastError(), ERROR_PRINTER_ALREADY_EXISTS);
  EXPECT_EQ(lib_.AddPrinter(u"Card 2", u"None", kPrinterPort, nullptr, nullptr, nullptr, 0x200), 0);
  EXPECT_EQ(LastError(), ERROR_UNKNOWN_PRINTER_DRIVER);
  EXPECT_EQ(lib_.AddPrinter(u"Card 2", kPrinterDriver, u"NOPORT:", nullptr, nullptr, nullptr, 0x200), 0);
  EXPECT_EQ(LastError(), ERROR_UNKNOWN_PORT);
  // None of the refused calls left a Card 2 behind.
  EXPECT_FALSE(spooler::ReadPrinter(u"Card 2"));

  ASSERT_EQ(lib_.AddPrinter(u"Card 2", kPrinterDriver, kPrinterPort, nullptr, nullptr, nullptr, 0x2000200), 1);
  EXPECT_EQ(spooler::ReadPrinter(u"Card 2")->datatype, u"NT EMF 1.008");
  EXPECT_FALSE(PrinterValue(u"Card 2", u"Share Name"));

  // Another printer made the default takes the default from the first, which
  // is the default again once the other is removed.
  const auto marked = [](const char16_t* name) {
    return (spooler::ReadPrinter(name)->attributes & PRINTER_ATTRIBUTE_DEFAULT) != 0;
  };
  EXPECT_FALSE(marked(u"Card 2"));
  ASSERT_EQ(lib_.AddPrinter(u"Card 3", kPrinterDriver, kPrinterPort, nullptr, nullptr, nullptr, 0x1000204), 1);
  EXPECT_TRUE(marked(u"Card 3"));
  EXPECT_FALSE(marked(u"Card"));
  EXPECT_EQ(spooler::DefaultPrinterName(), u"Card 3");
  // Deleting the new default through the spooler hands the default back to Card.
  ASSERT_EQ(spooler::DeletePrinter(u"Card 3"), ERROR_SUCCESS);
  EXPECT_TRUE(marked(u"Card"));
  EXPECT_EQ(spooler::DefaultPrinterName(), u"Card");
}

TEST_F(SupportPrinterTest, AddPrinterWithProcessorTakesTheRecordsDataType) {
  AddMonitorWithPort(kPrinterPort);
  InstallDriver();
  PrinterSetupRecord record{};
  record.driverName = kPrinterDriver;
  record.portName = kPrinterPort;
  record.printProcessor = u"winprint";
  record.dataType = u"NT EMF 1.008";
  // The processor and data type given in the record are used as they stand.
  ASSERT_EQ(lib_.AddPrinterWithProcessor(u"Card", &record, 0, 0x200), 1);
  EXPECT_EQ(spooler::ReadPrinter(u"Card")->datatype, u"NT EMF 1.008");
  record.printProcessor = u"absent";
  // A processor name that is not installed fails the add.
  EXPECT_EQ(lib_.AddPrinterWithProcessor(u"Card 2", &record, 0, 0x200), 0);
  EXPECT_EQ(LastError(), ERROR_UNKNOWN_PRINTPROCESSOR);
}

TEST_F(SupportPrinterTest, IsPrinterBusyWhileAJobIsInProgress) {
  AddDriverDirectly(kPrinterDriver);
  PrintingOnFilePort(u"Card");
  // busy starts at -1, so every answer checked is one the call wrote.
  std::int32_t busy = -1;
  ASSERT_EQ(lib_.IsPrinterBusy(u"Card", &busy), 1);
  EXPECT_EQ(busy, 0);
  HeldJob job;
  SpoolJob(u"Card");
  ASSERT_TRUE(job.Printing());
  ASSERT_EQ(lib_.IsPrinterBusy(u"Card", &busy), 1);
  EXPECT_EQ(busy, 1);
  // A restart interrupts it; the job stays queued.
  ASSERT_EQ(lib_.StopService(u"spooler"), 1);
  ASSERT_EQ(lib_.StartService(u"spooler"), 1);
  ASSERT_EQ(lib_.IsPrinterBusy(u"Card", &busy), 1);
  EXPECT_EQ(busy, 0);
  EXPECT_EQ(spooler::PrinterJobs(u"Card").size(), 1u);
  // An unknown printer fails the call itself, not merely the busy answer.
  EXPECT_EQ(lib_.IsPrinterBusy(u"Absent", &busy), 0);
  EXPECT_EQ(LastError(), ERROR_INVALID_PRINTER_NAME);
}

// A job on a port that no installed monitor serves is never taken up:
// nothing prints it, so the printer is not busy and its driver goes.
TEST_F(SupportPrinterTest, AJobOnAPortNoMonitorServesDoesNotMakeThePrinterBusy) {
  InstallDriver();
  // No installed monitor serves nul:, so the job sits in the queue untouched.
  AddPrinterDirectly(u"Card", kPrinterDriver, u"nul:");
  SpoolJob(u"Card");
  ASSERT_EQ(spooler::PrinterJobs(u"Card").size(), 1u);
  std::int32_t busy = -1;
  ASSERT_EQ(lib_.IsPrinterBusy(u"Card", &busy), 1);
  EXPECT_EQ(busy, 0);
  const DriverRecord r = Record();
  // With nothing printing, the delete goes through and takes the printer with it.
  EXPECT_EQ(lib_.DeleteDriver(kPrinterDriver, &r, 0x30001, 0), 1);
  EXPECT_FALSE(spooler::ReadPrinter(u"Card"));
}

// A job the port refused stays queued in error until a user restarts or
// deletes it: nothing prints it, so the printer is not busy.
TEST_F(SupportPrinterTest, AJobThePortRefusedDoesNotMakeThePrinterBusy) {
  AddDriverDirectly(kPrinterDriver);
  // The FILE port's output folder is missing: the port refuses the job.
  AddMonitorWithPort(u"FILE1:");
  AddPrinterDirectly(u"Card", kPrinterDriver, u"FILE1:");
  SpoolJob(u"Card");
  // Waits until the spooler has tried the job, so the port has already refused it when busy is
  // asked.
  spooler::WaitForDespool();
  ASSERT_EQ(spooler::PrinterJobs(u"Card").size(), 1u);
  std::int32_t busy = -1;
  ASSERT_EQ(lib_.IsPrinterBusy(u"Card", &busy), 1);
  EXPECT_EQ(busy, 0);
}

// Neither a job whose printing process died (nothing will ever print it)
// nor a printed job that its printer keeps makes the printer busy.
TEST_F(SupportPrinterTest, AJobWhoseProcessDiedOrAKeptPrintedJobDoesNotMakeThePrinterBusy) {
  AddDriverDirectly(kPrinterDriver);
  PrintingOnFilePort(u"Card");
  // Paused at its first write to the port for as long as its input stays open.
  int pause[2];
  // Close-on-exec keeps the write end out of the child. The child's input then stays open only
  // while paused holds that end.
  ASSERT_EQ(::pipe2(pause, O_CLOEXEC), 0);
  auto peer = zk::test::ChildProcess::Start(ZK_SPOOL_PEER, {"Card", "card", "--pause-printing"},
                                            {.standardInput = pause[0]});
  ::close(pause[0]);
  const posix::UniqueFd paused(pause[1]);
  ASSERT_TRUE(peer);
  // The child reports its job and then the start of printing, so the job is mid-write when busy is
  // asked.
  ASSERT_EQ(peer->ReadLine(), "job 1");
  ASSERT_EQ(peer->ReadLine(), "printing 1");
  std::int32_t busy = -1;
  ASSERT_EQ(lib_.IsPrinterBusy(u"Card", &busy), 1);
  EXPECT_EQ(busy, 1);
  // Killing the child leaves the job unfinished with no process to print it. Wait makes sure the
  // child has exited before the next check.
  ASSERT_TRUE(peer->Signal(SIGKILL));
  ASSERT_TRUE(peer->Wait().has_value());
  ASSERT_EQ(lib_.IsPrinterBusy(u"Card", &busy), 1);
  EXPECT_EQ(busy, 0);

  // A printer that keeps printed jobs leaves the finished job in its queue. That job counts as
  // done, not busy.
  AddPrinterDirectly(u"Keeping", kPrinterDriver, u"FILE1:", PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS);
  SpoolJob(u"Keeping");
  spooler::WaitForDespool();
  ASSERT_EQ(spooler::PrinterJobs(u"Keeping").size(), 1u);
  ASSERT_EQ(lib_.IsPrinterBusy(u"Keeping", &busy), 1);
  EXPECT_EQ(busy, 0);
}

}  // namespace
}  // namespace zk::setup::testing
