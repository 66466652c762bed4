// Jobs despooled by the spooler stand-in to ports of the real monitor: FILE
// output, the throughput report, and what stops a job's writes.
#include "tests/portmon/monitor/monitor_fixture.h"

#include "tests/portmon/monitor/parser_fixture.h"
#include "tests/printeraccess/netlib/emulator_fixture.h"
#include "tests/support/printer_setup.h"

#include "platform/clock/fake_clock.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/monitor_calls.h"
#include "platform/spooler/printer_admin.h"
#include "platform/spooler/monitor_host_internal.h"
#include "platform/text/utf.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace zk::portmon::test {
namespace {

namespace fs = std::filesystem;


std::int64_t UtcMs(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return static_cast<std::int64_t>(::timegm(&t)) * 1000;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class DespoolTest : public MonitorTest {
 protected:
  void SetUp() override {
    MonitorTest::SetUp();
    spooler::ClearMonitorEvents();
  }

  fs::path HostFolder(std::u16string_view windowsFolder) const {
    const auto host = sysroot::HostPath(windowsFolder);
    fs::create_directories(*host);
    return *host;
  }

  static std::vector<std::string> Events() { return spooler::ReadMonitorEvents(); }

  // The printer on a printer port to an emulated printer, so that the job
  // start succeeds; null when the emulator does not start.
  std::unique_ptr<emu::NetworkPrinter> PrinterOnEmulatedPort(DWORD attributes = PRINTER_ATTRIBUTE_LOCAL) {
    std::string problem;
    auto emulated = zk::test::StartSettingsPrinter({}, problem);
    if (!emulated) {
      ADD_FAILURE() << problem;
      return nullptr;
    }
    PortProperty printerPort;
    printerPort.SetPortType(static_cast<std::uint32_t>(PortType::kPrinter));
    printerPort.SetIpv4(0x7F000001);
    EXPECT_EQ(AddPort(u"ZKPRN1", printerPort), ERROR_SUCCESS);
    AddPrinterOn(u"ZKPRN1", attributes);
    return emulated;
  }

  // A FILE port that refuses every job at its start, and the printer on it.
  void PrinterOnRefusingPort() {
    PortProperty refusing = FilePortProperty(u"C:\\Out");
    refusing.SetFileOutputAllowed(false);
    ASSERT_EQ(AddPort(u"ZKFILE1", refusing), ERROR_SUCCESS);
    AddPrinterOn(u"ZKFILE1");
  }
  static void MendPort() {
    ASSERT_EQ(MonitorXcv(u"ConfigPort", ConfigBytes(u"ZKFILE1", FilePortProperty(u"C:\\Out"))).status,
              ERROR_SUCCESS);
  }

  static bool HasEvent(const std::string& start) {
    const auto events = Events();
    return std::any_of(events.begin(), events.end(), [&](const std::string& e) { return e.starts_with(start); });
  }
};

TEST_F(DespoolTest, AFilePortJobIsWrittenToANewFileNamedByTheLocalTime) {
  FakeClock clock(FakeClock::kDefaultStartTick, UtcMs(2013, 3, 5, 9, 7, 2));
  ScopedClock scoped(clock);
  const fs::path out = HostFolder(u"C:\\Out");
  ASSERT_EQ(AddPort(u"ZKFILE1", FilePortProperty(u"C:\\Out")), ERROR_SUCCESS);
  AddPrinterOn(u"ZKFILE1");
  // A link where the first name will be: neither followed nor replaced.
  fs::create_symlink(out / "elsewhere.txt", out / "ZOZ20130305-090702.PRN");

  const std::string first(10000, 'a');
  const DWORD job = PrintJob(first);
  PrintJob("second job");

  EXPECT_FALSE(fs::exists(out / "elsewhere.txt"));
  EXPECT_EQ(ReadAll(out / "ZOZ20130305-090702-1.PRN"), first);
  // The job's data is for its owner only.
  EXPECT_EQ(fs::status(out / "ZOZ20130305-090702-1.PRN").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(ReadAll(out / "ZOZ20130305-090702-2.PRN"), "second job");
  // A printer that does not keep printed jobs loses them once sent; their
  // application can still learn they printed.
  EXPECT_FALSE(spooler::JobSpoolFile(job));
  EXPECT_TRUE(spooler::PrinterJobs(kPrinter).empty());
  EXPECT_EQ(JobStatus(job), JOB_STATUS_PRINTED);

  // What the monitor asked of the spooler, in order.
  const std::vector<std::string> expected{
      "OpenPort job=" + std::to_string(job) + " ok=1",
      "OpenPrinterW Card Printer",
      "GetJobW job=" + std::to_string(job) + " level=1",
      "StartDocPort job=" + std::to_string(job) + " ok=1",
      "WritePort job=" + std::to_string(job) + " calls=3 bytes=10000",
      "RevertToPrinterSelf",
      "SetJobW job=" + std::to_string(job) + " command=SENT_TO_PRINTER",
      "ImpersonatePrinterClient",
      "ClosePrinter",
      "EndDocPort job=" + std::to_string(job) + " ok=1",
      "ClosePort job=" + std::to_string(job) + " ok=1",
  };
  const auto events = Events();
  auto at = events.begin();
  for (const auto& line : expected) {
    at = std::find(at, events.end(), line);
    ASSERT_NE(at, events.end()) << "missing in order: " << line;
  }
}

TEST_F(DespoolTest, TheThroughputReportShowsSizeAndElapsedTime) {
  FakeClock clock(FakeClock::kDefaultStartTick, UtcMs(2013, 3, 5, 9, 7, 2));
  ScopedClock scoped(clock);
  HostFolder(u"C:\\Out");
  PortProperty p = FilePortProperty(u"C:\\Out");
  p.SetThroughputReport(true);
  ASSERT_EQ(AddPort(u"ZKFILE1", p), ERROR_SUCCESS);
  AddPrinterOn(u"ZKFILE1");
  spooler::SetDespoolOptions({.chunkSize = spooler::kDespoolChunkSize,
                              .beforeWrite = [&](DWORD, std::uint64_t offset) {
                                if (offset == 0) clock.Advance(3'723'004);
                              }});
  PrintJob(std::string(5000, 'x'));
  const std::string text =
      "PrinterName : Card Printer\\nDocumentName : Card\\nJobSize : 5000\\nTime : 3723004 "
      "milliseconds(01:02:03:004)\\n";
  EXPECT_TRUE(HasEvent("OutputDebugStringW " + text));
  // Shown to the active session only, without waiting.
  EXPECT_TRUE(HasEvent("WTSSendMessageW session=1 style=4096 timeout=4294967295 wait=0 title=QL-ZOZ Print Throuput text=" + text));
  EXPECT_FALSE(HasEvent("WTSSendMessageW session=0"));
}

TEST_F(DespoolTest, AJobDeletedMeanwhileStopsItsWritesAndStillEndsTheDocument) {
  const fs::path out = HostFolder(u"C:\\Out");
  ASSERT_EQ(AddPort(u"ZKFILE1", FilePortProperty(u"C:\\Out")), ERROR_SUCCESS);
  AddPrinterOn(u"ZKFILE1");
  spooler::SetDespoolOptions({.chunkSize = 1000, .beforeWrite = [](DWORD job, std::uint64_t offset) {
                                if (offset != 2000) return;
                                HANDLE printer = nullptr;
                                ASSERT_TRUE(OpenPrinterW(kPrinter, &printer, nullptr));
                                EXPECT_TRUE(SetJobW(printer, job, 0, nullptr, JOB_CONTROL_DELETE));
                                ClosePrinter(printer);
                              }});
  const DWORD job = PrintJob(std::string(5000, 'y'));
  std::vector<fs::path> files(fs::directory_iterator(out), fs::directory_iterator{});
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(ReadAll(files[0]), std::string(2000, 'y'));
  EXPECT_TRUE(HasEvent("Despool job=" + std::to_string(job) + " deleted"));
  EXPECT_TRUE(HasEvent("WritePort job=" + std::to_string(job) + " calls=2 bytes=2000"));
  EXPECT_TRUE(HasEvent("EndDocPort job=" + std::to_string(job) + " ok=1"));
  // The port's end of document reports it sent all the same: a deleted job
  // stays deleted.
  EXPECT_TRUE(HasEvent("SetJobW job=" + std::to_string(job) + " command=SENT_TO_PRINTER"));
  EXPECT_EQ(JobStatus(job), JOB_STATUS_DELETED);
  EXPECT_TRUE(spooler::PrinterJobs(kPrinter).empty());
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(kPrinter, &printer, nullptr));
  EXPECT_FALSE(SetJobW(printer, job, 0, nullptr, JOB_CONTROL_SENT_TO_PRINTER));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  ClosePrinter(printer);
  EXPECT_EQ(JobStatus(job), JOB_STATUS_DELETED);
}

TEST_F(DespoolTest, AJobRecordReplacedButStillSpooledKeepsPrinting) {
  const fs::path out = HostFolder(u"C:\\Out");
  ASSERT_EQ(AddPort(u"ZKFILE1", FilePortProperty(u"C:\\Out")), ERROR_SUCCESS);
  AddPrinterOn(u"ZKFILE1");
  spooler::SetDespoolOptions({.chunkSize = 1000, .beforeWrite = [](DWORD job, std::uint64_t offset) {
                                if (offset != 2000) return;
                                // Stored the way the spooler stores a record: a copy renamed over it.
                                const auto spool = spooler::JobSpoolFile(job);
                                ASSERT_TRUE(spool);
                                const fs::path record = fs::path(*spool).replace_extension(".SHD");
                                const fs::path copy = fs::path(record) += ".new";
                                fs::copy_file(record, copy);
                                fs::rename(copy, record);
                              }});
  PrintJob(std::string(5000, 'z'));
  std::vector<fs::path> files(fs::directory_iterator(out), fs::directory_iterator{});
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(ReadAll(files[0]), std::string(5000, 'z'));
}

TEST_F(DespoolTest, AFailingWritePortStopsTheJobAndEndDocPortStillRuns) {
  // A printer port starts its job on the printer: an emulated one here, so
  // that the start succeeds and the write is what fails.
  const auto emulated = PrinterOnEmulatedPort(PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS);
  ASSERT_TRUE(emulated);
  spooler::SetDespoolOptions({.chunkSize = 100});
  // Not a job-start record first: the parser refuses the very first write.
  const DWORD job = PrintJob(std::string(1000, '\x7f'));
  EXPECT_TRUE(HasEvent("StartDocPort job=" + std::to_string(job) + " ok=1"));
  EXPECT_TRUE(HasEvent("WritePort job=" + std::to_string(job) + " ok=0 error=13 at=0"));
  EXPECT_TRUE(HasEvent("WritePort job=" + std::to_string(job) + " calls=0 bytes=0"));
  // The document still ends, and the job is not reported as sent.
  EXPECT_TRUE(HasEvent("EndDocPort job=" + std::to_string(job) + " ok=0 error=13"));
  EXPECT_FALSE(HasEvent("SetJobW job=" + std::to_string(job) + " command=SENT_TO_PRINTER"));
  // Not printed: it waits in error for a user to restart or delete it.
  EXPECT_TRUE(spooler::JobSpoolFile(job));
  EXPECT_EQ(JobStatus(job), JOB_STATUS_ERROR);
}

// A job the monitor cannot print ends as failed: the spooler sees the
// failed write or document end, the job is not reported as sent, nothing is
// printed and the card's temporary files are gone.
TEST_F(DespoolTest, AJobThatCannotBePrintedFailsVisiblyAndLeavesNoFiles) {
  using T = spool::SpoolRecordType;
  const auto emulated = PrinterOnEmulatedPort();
  ASSERT_TRUE(emulated);
  spooler::SetDespoolOptions({.chunkSize = 4096});
  const auto plane = [](StreamBuilder b) { return b.Plane(T::REC_PLANE_K).EndSide().EndJob().Bytes(); };
  auto cutInsidePlane = plane(StreamBuilder().Job(16));
  cutInsidePlane.resize(cutInsidePlane.size() / 2);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> stream;
    const char* writeFailure;  // the refused write, or null when every write went through
  };
  const Case cases[] = {
      {"4294967295 copies", plane(StreamBuilder().Job(16, 0xFFFFFFFFu)), "ok=0 error=13 at=0"},
      {"a plane of 687,905 bytes",
       StreamBuilder().Job(16).Unchecked(T::REC_PLANE_K, 687'905).EndSide().EndJob().Bytes(), "ok=0 error=13 at=0"},
      {"a stream cut inside a plane", cutInsidePlane, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    spooler::ClearMonitorEvents();
    const DWORD job = PrintJob(std::string(c.stream.begin(), c.stream.end()));
    const std::string id = std::to_string(job);
    if (c.writeFailure != nullptr) {
      EXPECT_TRUE(HasEvent("WritePort job=" + id + " " + c.writeFailure));
    } else {
      EXPECT_FALSE(HasEvent("WritePort job=" + id + " ok=0"));
    }
    EXPECT_TRUE(HasEvent("EndDocPort job=" + id + " ok=0 error=13"));
    EXPECT_FALSE(HasEvent("SetJobW job=" + id + " command=SENT_TO_PRINTER"));
    EXPECT_EQ(JobStatus(job), JOB_STATUS_ERROR);
    EXPECT_TRUE(emulated->State().PrintedSides().empty());
    std::vector<std::string> cardFiles;
    for (const auto& e : fs::recursive_directory_iterator(sysroot_.Path())) {
      const std::string name = e.path().filename().string();
      if (name.ends_with(".TMP")) cardFiles.push_back(name);
    }
    EXPECT_EQ(cardFiles, std::vector<std::string>{});
  }
}

TEST_F(DespoolTest, FileOutputSwitchedOffFailsTheStartAndLeavesNothingOpen) {
  PortProperty p = FilePortProperty(u"C:\\Out");
  p.SetFileOutputAllowed(false);
  ASSERT_EQ(AddPort(u"ZKFILE1", p), ERROR_SUCCESS);
  AddPrinterOn(u"ZKFILE1");
  const DWORD job = PrintJob("data");
  EXPECT_TRUE(HasEvent("StartDocPort job=" + std::to_string(job) + " ok=0"));
  EXPECT_TRUE(HasEvent("ClosePrinter"));
  EXPECT_FALSE(HasEvent("EndDocPort"));
  EXPECT_TRUE(HasEvent("ClosePort job=" + std::to_string(job) + " ok=1"));
}

// A job its port refuses at the start is not lost: it stays queued in error
// until a user deletes it or restarts it, and the port takes the next job.
TEST_F(DespoolTest, AJobThePortRefusesAtTheStartStaysQueuedInErrorUntilRestartedOrDeleted) {
  const fs::path out = HostFolder(u"C:\\Out");
  PrinterOnRefusingPort();
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(kPrinter, &printer, nullptr));

  const DWORD refused = PrintJob("refused job");
  const DWORD deleted = PrintJob("deleted job");
  for (const DWORD job : {refused, deleted}) {
    EXPECT_TRUE(HasEvent("StartDocPort job=" + std::to_string(job) + " ok=0"));
    EXPECT_EQ(JobStatus(job), JOB_STATUS_ERROR);
    EXPECT_TRUE(spooler::JobSpoolFile(job));
  }
  EXPECT_EQ(spooler::PrinterJobs(kPrinter), (std::vector<DWORD>{refused, deleted}));

  EXPECT_TRUE(SetJobW(printer, deleted, 0, nullptr, JOB_CONTROL_DELETE));
  EXPECT_FALSE(spooler::JobSpoolFile(deleted));
  EXPECT_EQ(spooler::PrinterJobs(kPrinter), std::vector<DWORD>{refused});

  // Restarted while the port still refuses: tried again, in error again.
  spooler::ClearMonitorEvents();
  EXPECT_TRUE(SetJobW(printer, refused, 0, nullptr, JOB_CONTROL_RESTART));
  spooler::WaitForDespool();
  EXPECT_TRUE(HasEvent("StartDocPort job=" + std::to_string(refused) + " ok=0"));
  EXPECT_EQ(JobStatus(refused), JOB_STATUS_ERROR);

  // The port mended: the next job prints at once, the one in error waits.
  MendPort();
  const DWORD next = PrintJob("next job");
  EXPECT_FALSE(spooler::JobSpoolFile(next));
  EXPECT_EQ(Outputs(out), std::vector<std::string>{"next job"});
  EXPECT_EQ(JobStatus(refused), JOB_STATUS_ERROR);

  EXPECT_TRUE(SetJobW(printer, refused, 0, nullptr, JOB_CONTROL_RESTART));
  spooler::WaitForDespool();
  EXPECT_EQ(Outputs(out), (std::vector<std::string>{"next job", "refused job"}));
  EXPECT_TRUE(spooler::PrinterJobs(kPrinter).empty());
  ClosePrinter(printer);
}

// A job restarted while its printer's port is gone from its monitor cannot
// go anywhere: it stays in error, so a later restart can still take it.
TEST_F(DespoolTest, AJobRestartedWithItsPortGoneStaysInError) {
  const fs::path out = HostFolder(u"C:\\Out");
  PrinterOnRefusingPort();
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(kPrinter, &printer, nullptr));
  const DWORD job = PrintJob("orphaned job");
  ASSERT_EQ(JobStatus(job), JOB_STATUS_ERROR);

  // The spooler keeps a port its printer uses (one who may not administer
  // is told that instead): the port goes behind its back, through the
  // monitor alone.
  spooler::SetCallerIsAdministrator(false);
  EXPECT_EQ(MonitorXcv(u"DeletePort", NameInput(u"ZKFILE1", 236), 0, MAXIMUM_ALLOWED).status, ERROR_ACCESS_DENIED);
  spooler::SetCallerIsAdministrator(true);
  ASSERT_EQ(MonitorXcv(u"DeletePort", NameInput(u"ZKFILE1", 236)).status, ERROR_BUSY);
  const auto monitor = spooler::detail::LoadMonitor(kMonitorName);
  ASSERT_TRUE(monitor);
  HANDLE xcv = nullptr;
  ASSERT_TRUE(monitor->table.pfnXcvOpenPort(monitor->handle, nullptr, SERVER_ACCESS_ADMINISTER, &xcv));
  auto input = NameInput(u"ZKFILE1", 236);
  DWORD needed = 0;
  ASSERT_EQ(monitor->table.pfnXcvDataPort(xcv, u"DeletePort", input.data(), static_cast<DWORD>(input.size()), nullptr,
                                          0, &needed),
            ERROR_SUCCESS);
  monitor->table.pfnXcvClosePort(xcv);
  spooler::ClearMonitorEvents();
  EXPECT_TRUE(SetJobW(printer, job, 0, nullptr, JOB_CONTROL_RESTART));
  spooler::WaitForDespool();
  EXPECT_FALSE(HasEvent("OpenPort"));
  EXPECT_EQ(JobStatus(job), JOB_STATUS_ERROR);

  // The port back and mended: the job restarts and prints.
  ASSERT_EQ(AddPort(u"ZKFILE1", FilePortProperty(u"C:\\Out")), ERROR_SUCCESS);
  EXPECT_TRUE(SetJobW(printer, job, 0, nullptr, JOB_CONTROL_RESTART));
  spooler::WaitForDespool();
  EXPECT_EQ(Outputs(out), std::vector<std::string>{"orphaned job"});
  EXPECT_TRUE(spooler::PrinterJobs(kPrinter).empty());
  ClosePrinter(printer);
}

// Nor is a job whose spool file the spooler cannot read: it stays queued in
// error, and prints once restarted with its file readable again.
TEST_F(DespoolTest, AJobWhoseSpoolFileCannotBeReadStaysQueuedInError) {
  const fs::path out = HostFolder(u"C:\\Out");
  PrinterOnRefusingPort();
  const DWORD job = PrintJob("kept job");
  ASSERT_EQ(JobStatus(job), JOB_STATUS_ERROR);
  MendPort();
  // A folder in place of the spool file opens, but cannot be read.
  const fs::path spool = spooler::JobSpoolFile(job).value_or("");
  const fs::path aside = fs::path(spool) += ".aside";
  fs::rename(spool, aside);
  fs::create_directory(spool);
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(kPrinter, &printer, nullptr));

  EXPECT_TRUE(SetJobW(printer, job, 0, nullptr, JOB_CONTROL_RESTART));
  spooler::WaitForDespool();
  EXPECT_TRUE(HasEvent("StartDocPort job=" + std::to_string(job) + " ok=1"));
  EXPECT_TRUE(HasEvent("Despool job=" + std::to_string(job) + " unreadable"));
  EXPECT_EQ(JobStatus(job), JOB_STATUS_ERROR);

  fs::remove(spool);
  fs::rename(aside, spool);
  EXPECT_TRUE(SetJobW(printer, job, 0, nullptr, JOB_CONTROL_RESTART));
  spooler::WaitForDespool();
  // The port's file of the unread attempt stays empty.
  EXPECT_EQ(Outputs(out), (std::vector<std::string>{"", "kept job"}));
  EXPECT_EQ(JobStatus(job), JOB_STATUS_PRINTED);  // out of the queue, printed
  EXPECT_TRUE(spooler::PrinterJobs(kPrinter).empty());
  ClosePrinter(printer);
}

// A clock whose sleeps on one chosen thread last until the test opens its
// gate: a test then knows that thread waits for a lock, without a real delay.
class GatedClock final : public Clock {
 public:
  std::uint64_t TickMs() override { return tick_.load(); }
  std::int64_t WallMs() override { return real_.WallMs(); }
  void Sleep(std::uint32_t ms) override {
    std::unique_lock lock(mutex_);
    if (std::this_thread::get_id() == gated_) {
      sleeping_ = true;
      changed_.notify_all();
      changed_.wait(lock, [&] { return open_; });
    }
    tick_ += ms;
  }
  int Poll(std::span<pollfd> fds, std::optional<std::uint64_t> deadline) override {
    if (!deadline) return real_.Poll(fds, std::nullopt);
    return real_.Poll(fds, real_.TickMs() + (*deadline > TickMs() ? *deadline - TickMs() : 0));
  }

  void GateThisThread() {
    std::lock_guard lock(mutex_);
    gated_ = std::this_thread::get_id();
  }
  // Waits until the gated thread sleeps or `done` holds (told through Notify).
  bool AwaitSleepOr(const std::function<bool()>& done) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return sleeping_ || done(); });
  }
  void Notify() {
    std::lock_guard lock(mutex_);
    changed_.notify_all();
  }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  SystemClock real_;
  std::atomic<std::uint64_t> tick_{FakeClock::kDefaultStartTick};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread::id gated_;
  bool sleeping_ = false;
  bool open_ = false;
};

// A user deletes the job while the despooler puts it in error: whichever
// comes second waits for the first, so the job ends deleted, its record gone
// with its spool file. The deletion runs on a thread of its own: the job's
// lock is a file lock per open file, which threads contend for as
// processes do.
TEST_F(DespoolTest, AJobDeletedWhileItIsPutInErrorStaysDeleted) {
  GatedClock clock;
  ScopedClock scoped(clock);
  PrinterOnRefusingPort();
  std::optional<std::thread> deleter;
  std::atomic<bool> deleted{false};
  std::atomic<bool> finished{false};
  spooler::SetDespoolOptions({.whileMarkingError = [&](DWORD job) {
    deleter.emplace([&, job] {
      clock.GateThisThread();
      HANDLE printer = nullptr;
      if (OpenPrinterW(kPrinter, &printer, nullptr)) {
        deleted = SetJobW(printer, job, 0, nullptr, JOB_CONTROL_DELETE) != FALSE;
        ClosePrinter(printer);
      }
      finished = true;
      clock.Notify();
    });
    // Either the deletion went through at once, or it waits for the store.
    EXPECT_TRUE(clock.AwaitSleepOr([&] { return finished.load(); }));
  }});
  const DWORD job = PrintJob("refused job");
  clock.Open();
  ASSERT_TRUE(deleter);
  deleter->join();

  EXPECT_TRUE(deleted);
  EXPECT_EQ(JobStatus(job), JOB_STATUS_DELETED);
  EXPECT_TRUE(spooler::PrinterJobs(kPrinter).empty());
  const fs::path spoolFolder = *sysroot::HostPath(sysroot::SpoolDirectory());
  EXPECT_TRUE(fs::is_empty(spoolFolder));
}

TEST_F(DespoolTest, APrinterCanOnlyBeBoundToAKnownPort) {
  spooler::PrinterSetup setup;
  setup.name = kPrinter;
  ASSERT_EQ(zk::test::AddPrinterAndDriver(setup), ERROR_SUCCESS);
  EXPECT_EQ(spooler::SetPrinterPort(kPrinter, u"NOPORT"), ERROR_UNKNOWN_PORT);
  EXPECT_EQ(spooler::SetPrinterPort(u"No Printer", u"NOPORT"), ERROR_INVALID_PRINTER_NAME);
}

}  // namespace
}  // namespace zk::portmon::test
