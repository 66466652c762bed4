// The queue at a port: jobs of several processes (spool_peer) and of one
// process take turns at a port of the real monitor, in submission order; a
// waiting job is listed and deletable; a process that dies frees the port;
// ports print side by side.
#include "tests/portmon/monitor/monitor_fixture.h"

#include "tests/portmon/monitor/parser_fixture.h"
#include "tests/printeraccess/netlib/emulator_fixture.h"
#include "tests/portmon/monitor/spool_peer_process.h"
#include "tests/support/child_process.h"
#include "tests/support/printer_setup.h"

#include "platform/spooler/jobs.h"
#include "platform/spooler/monitor_calls.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>

namespace zk::portmon::test {
namespace {

namespace fs = std::filesystem;
using zk::test::ChildProcess;

// A bound for a broken test, not a delay: a hook waits at most this long.
constexpr auto kBrokenTestLimit = std::chrono::seconds(30);

class JobQueueTest : public MonitorTest {
 protected:
  void SetUp() override {
    MonitorTest::SetUp();
    spooler::ClearMonitorEvents();
  }

  fs::path FilePrinter(std::u16string_view printer, std::u16string_view port, std::u16string_view folder) {
    const auto host = sysroot::HostPath(folder);
    fs::create_directories(*host);
    if (ports_.insert(std::u16string(port)).second) {
      EXPECT_EQ(AddPort(port, FilePortProperty(folder)), ERROR_SUCCESS);
    }
    spooler::PrinterSetup setup;
    setup.name = std::u16string(printer);
    EXPECT_EQ(zk::test::AddPrinterAndDriver(setup), ERROR_SUCCESS);
    EXPECT_EQ(spooler::SetPrinterPort(printer, port), ERROR_SUCCESS);
    return *host;
  }
  std::set<std::u16string> ports_;

  // Job 1 printing and job 2 waiting behind it, each spooled by a process of
  // its own and paused there.
  static void PrintingAndWaiting(std::optional<Peer>& printing, std::optional<Peer>& waiting) {
    printing.emplace(kPrinter, "first", std::vector<std::string>{"--pause-printing"});
    ASSERT_EQ(printing->Line(), "job 1");
    ASSERT_EQ(printing->Line(), "printing 1");
    waiting.emplace(kPrinter, "second", std::vector<std::string>{"--pause-waiting"});
    ASSERT_EQ(waiting->Line(), "job 2");
    ASSERT_EQ(waiting->Line(), "waiting 2");
  }

  static bool Control(DWORD job, DWORD command) {
    HANDLE printer = nullptr;
    if (!OpenPrinterW(kPrinter, &printer, nullptr)) return false;
    const BOOL done = SetJobW(printer, job, 0, nullptr, command);
    ClosePrinter(printer);
    return done != FALSE;
  }

  // The statuses of the printer's jobs as EnumJobsW lists them, oldest first.
  static std::vector<DWORD> ListedStatuses() {
    HANDLE printer = nullptr;
    if (!OpenPrinterW(kPrinter, &printer, nullptr)) return {};
    std::vector<BYTE> jobs(8192);
    DWORD needed = 0;
    DWORD returned = 0;
    std::vector<DWORD> statuses;
    if (EnumJobsW(printer, 0, 100, 1, jobs.data(), static_cast<DWORD>(jobs.size()), &needed, &returned)) {
      for (DWORD i = 0; i < returned; ++i) statuses.push_back(reinterpret_cast<const JOB_INFO_1W*>(jobs.data())[i].Status);
    }
    ClosePrinter(printer);
    return statuses;
  }

  // Where the event log has each line, in order; fails on one missing or out of order.
  static void ExpectInOrder(const std::vector<std::string>& lines) {
    const auto events = spooler::ReadMonitorEvents();
    auto at = events.begin();
    for (const auto& line : lines) {
      const auto found = std::find_if(events.begin(), events.end(), [&](const std::string& e) {
        return e.starts_with(line);
      });
      ASSERT_NE(found, events.end()) << "missing: " << line;
      EXPECT_TRUE(found >= at) << "out of order: " << line;
      at = found;
    }
  }
};

TEST_F(JobQueueTest, JobsOfSeveralProcessesPrintOneAtATimeInSubmissionOrder) {
  const fs::path out = FilePrinter(kPrinter, u"ZKFILE1", u"C:\\Out");
  std::optional<Peer> first, second;
  ASSERT_NO_FATAL_FAILURE(PrintingAndWaiting(first, second));
  Peer third(kPrinter, "third");
  ASSERT_EQ(third.Line(), "job 3");
  ASSERT_EQ(third.Line(), "waiting 3");

  // Queued behind the printing one, listed as the system lists waiting jobs.
  EXPECT_EQ(spooler::PrinterJobs(kPrinter), (std::vector<DWORD>{1, 2, 3}));
  EXPECT_EQ(JobStatus(1), JOB_STATUS_PRINTING);
  EXPECT_EQ(JobStatus(2), 0u);
  EXPECT_EQ(JobStatus(3), 0u);

  // The port free, the third job still lets the second go first.
  first->Go();
  EXPECT_EQ(first->Rest(), "done 1\n");
  EXPECT_EQ(third.Line(), "waiting 3");
  second->Go();
  EXPECT_EQ(second->Rest(), "printing 2\ndone 2\n");
  EXPECT_EQ(third.Rest(), "printing 3\ndone 3\n");

  EXPECT_EQ(Outputs(out), (std::vector<std::string>{"first", "second", "third"}));
  ExpectInOrder({"StartDocPort job=1 ok=1", "ClosePort job=1", "OpenPort job=2", "ClosePort job=2", "OpenPort job=3"});
  EXPECT_TRUE(spooler::PrinterJobs(kPrinter).empty());
}

TEST_F(JobQueueTest, AWaitingJobDeletedFromAnotherProcessNeverPrints) {
  const fs::path out = FilePrinter(kPrinter, u"ZKFILE1", u"C:\\Out");
  Peer first(kPrinter, "first", {"--pause-printing"});
  ASSERT_EQ(first.Line(), "job 1");
  ASSERT_EQ(first.Line(), "printing 1");
  Peer second(kPrinter, "second");
  ASSERT_EQ(second.Line(), "job 2");
  ASSERT_EQ(second.Line(), "waiting 2");

  EXPECT_TRUE(Control(2, JOB_CONTROL_DELETE));
  EXPECT_EQ(spooler::PrinterJobs(kPrinter), std::vector<DWORD>{1});
  first.Go();
  EXPECT_EQ(first.Rest(), "done 1\n");
  EXPECT_EQ(second.Rest(), "done 2\n");
  EXPECT_EQ(Outputs(out), std::vector<std::string>{"first"});
  EXPECT_TRUE(spooler::PrinterJobs(kPrinter).empty());
}

// A process killed while its job prints, and one killed while its job
// waits: neither holds the port, and their jobs stay queued in error, where
// a restart prints them.
TEST_F(JobQueueTest, AProcessThatDiesFreesThePortAndItsJobStaysInError) {
  const fs::path out = FilePrinter(kPrinter, u"ZKFILE1", u"C:\\Out");
  std::optional<Peer> printing, waiting;
  ASSERT_NO_FATAL_FAILURE(PrintingAndWaiting(printing, waiting));
  Peer last(kPrinter, "third");
  ASSERT_EQ(last.Line(), "job 3");
  ASSERT_EQ(last.Line(), "waiting 3");

  waiting->Kill();
  printing->Kill();
  EXPECT_EQ(last.Rest(), "printing 3\ndone 3\n");
  for (const DWORD job : {1u, 2u}) {
    EXPECT_EQ(JobStatus(job), JOB_STATUS_ERROR) << job;
    EXPECT_TRUE(spooler::JobSpoolFile(job).has_value()) << job;
  }
  // The killed print's file stays as far as it got: nothing was written.
  EXPECT_EQ(Outputs(out), (std::vector<std::string>{"", "third"}));

  EXPECT_TRUE(Control(1, JOB_CONTROL_RESTART));
  EXPECT_TRUE(Control(2, JOB_CONTROL_RESTART));
  spooler::WaitForDespool();
  EXPECT_EQ(Outputs(out), (std::vector<std::string>{"", "first", "second", "third"}));
  EXPECT_TRUE(spooler::PrinterJobs(kPrinter).empty());
}

// A job whose process died reads as what it is at once, in the printer's
// list and on its own, without waiting for another job to want the port;
// a restart prints it.
TEST_F(JobQueueTest, AJobWhoseProcessDiedReadsInErrorBeforeAnotherJobComes) {
  const fs::path out = FilePrinter(kPrinter, u"ZKFILE1", u"C:\\Out");
  std::optional<Peer> printing, waiting;
  ASSERT_NO_FATAL_FAILURE(PrintingAndWaiting(printing, waiting));
  EXPECT_EQ(ListedStatuses(), (std::vector<DWORD>{JOB_STATUS_PRINTING, 0}));

  waiting->Kill();
  printing->Kill();
  EXPECT_EQ(ListedStatuses(), (std::vector<DWORD>{JOB_STATUS_ERROR, JOB_STATUS_ERROR}));
  EXPECT_EQ(JobStatus(2), JOB_STATUS_ERROR);
  EXPECT_TRUE(Control(1, JOB_CONTROL_RESTART));
  EXPECT_TRUE(Control(2, JOB_CONTROL_RESTART));
  spooler::WaitForDespool();
  EXPECT_EQ(Outputs(out), (std::vector<std::string>{"", "first", "second"}));
  EXPECT_TRUE(spooler::PrinterJobs(kPrinter).empty());
}

// An application that dies while it spools its job never ends the document:
// the job reads as in error, not as spooling for ever, so it is not taken
// for a job being printed and the user can delete it.
TEST_F(JobQueueTest, AJobWhoseProcessDiedWhileSpoolingReadsInError) {
  FilePrinter(kPrinter, u"ZKFILE1", u"C:\\Out");
  Peer spooling(kPrinter, "never ended", {"--pause-spooling"});
  ASSERT_EQ(spooling.Line(), "job 1");
  EXPECT_EQ(ListedStatuses(), (std::vector<DWORD>{JOB_STATUS_SPOOLING}));
  spooling.Kill();
  EXPECT_EQ(ListedStatuses(), (std::vector<DWORD>{JOB_STATUS_ERROR}));
  EXPECT_TRUE(Control(1, JOB_CONTROL_DELETE));
  EXPECT_TRUE(spooler::PrinterJobs(kPrinter).empty());
}

// Printed jobs that their printer keeps stay listed as printed; they are
// neither in the way of the next job nor taken for jobs that lost their
// process.
TEST_F(JobQueueTest, KeptPrintedJobsStayPrintedBehindTheNextJob) {
  const auto host = sysroot::HostPath(u"C:\\Out");
  fs::create_directories(*host);
  ASSERT_EQ(AddPort(u"ZKFILE1", FilePortProperty(u"C:\\Out")), ERROR_SUCCESS);
  AddPrinterOn(u"ZKFILE1", PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS);
  const DWORD first = PrintJob("first");
  const DWORD second = PrintJob("second");
  EXPECT_EQ(Outputs(*host), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(JobStatus(first), JOB_STATUS_PRINTED);
  EXPECT_EQ(JobStatus(second), JOB_STATUS_PRINTED);
}

// Hooks that hold a job at its first write until other jobs have reached a
// point, and note the order in which jobs write.
class Rendezvous {
 public:
  void Reached(const std::string& point) {
    std::lock_guard lock(mutex_);
    points_.push_back(point);
    changed_.notify_all();
  }
  // Waits until every point was reached; false when that takes past the bound.
  bool Await(const std::vector<std::string>& points) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kBrokenTestLimit, [&] {
      return std::ranges::all_of(points, [&](const std::string& p) { return std::ranges::count(points_, p) > 0; });
    });
  }
  std::vector<std::string> Points() {
    std::lock_guard lock(mutex_);
    return points_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> points_;
};

TEST_F(JobQueueTest, PrintersOnOnePortTakeTurnsWhileOtherPortsPrintSideBySide) {
  const fs::path shared = FilePrinter(kPrinter, u"ZKFILE1", u"C:\\Out1");
  FilePrinter(u"Second Printer", u"ZKFILE1", u"C:\\Out1");
  const fs::path other = FilePrinter(u"Third Printer", u"ZKFILE2", u"C:\\Out2");
  Rendezvous seen;
  spooler::SetDespoolOptions({
      .beforeWrite =
          [&](DWORD job, std::uint64_t offset) {
            if (offset != 0) return;
            seen.Reached("write " + std::to_string(job));
            // The first job holds its port until the others showed what they do meanwhile.
            if (job == 1) {
              EXPECT_TRUE(seen.Await({"write 3", "wait 2"}));
            }
          },
      .beforeQueueWait = [&](DWORD job) { seen.Reached("wait " + std::to_string(job)); },
  });
  EXPECT_EQ(SpoolJob("one"), 1u);
  HANDLE printer = nullptr;
  for (const auto& [name, text] : {std::pair{u"Second Printer", "two"}, std::pair{u"Third Printer", "three"}}) {
    ASSERT_TRUE(OpenPrinterW(name, &printer, nullptr));
    std::u16string document = u"Card";
    DOC_INFO_1W info{document.data(), nullptr, nullptr};
    ASSERT_NE(StartDocPrinterW(printer, 1, reinterpret_cast<BYTE*>(&info)), 0u);
    std::string data = text;
    DWORD written = 0;
    ASSERT_TRUE(WritePrinter(printer, data.data(), static_cast<DWORD>(data.size()), &written));
    ASSERT_TRUE(EndDocPrinter(printer));
    ClosePrinter(printer);
  }
  spooler::WaitForDespool();

  std::vector<std::string> writes;
  for (const auto& point : seen.Points()) {
    if (point.starts_with("write")) writes.push_back(point);
  }
  // The third wrote while the first held the shared port; the second only after.
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_EQ(writes.back(), "write 2");
  EXPECT_EQ(Outputs(shared), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(Outputs(other), std::vector<std::string>{"three"});
}

// Two jobs despooled by one process to a printer port: each keeps its own id
// in every call, the second starts only after the first was reported sent,
// and nobody is asked anything.
TEST_F(JobQueueTest, TwoJobsOfOneProcessOnAPrinterPortKeepTheirOwnIds) {
  std::string problem;
  const auto emulated = zk::test::StartSettingsPrinter({}, problem);
  ASSERT_TRUE(emulated) << problem;
  PortProperty printerPort;
  printerPort.SetPortType(static_cast<std::uint32_t>(PortType::kPrinter));
  printerPort.SetIpv4(0x7F000001);
  ASSERT_EQ(AddPort(u"ZKPRN1", printerPort), ERROR_SUCCESS);
  AddPrinterOn(u"ZKPRN1");
  Rendezvous seen;
  spooler::SetDespoolOptions({
      .beforeWrite =
          [&](DWORD job, std::uint64_t offset) {
            if (offset != 0) return;
            seen.Reached("write " + std::to_string(job));
            if (job == 1) {
              EXPECT_TRUE(seen.Await({"wait 2"}));
            }
          },
      .beforeQueueWait = [&](DWORD job) { seen.Reached("wait " + std::to_string(job)); },
  });
  using T = spool::SpoolRecordType;
  const auto card = StreamBuilder().Job(16).Plane(T::REC_PLANE_K).EndSide().EndJob().Bytes();
  const std::string bytes(card.begin(), card.end());
  EXPECT_EQ(SpoolJob(bytes), 1u);
  EXPECT_EQ(SpoolJob(bytes), 2u);
  spooler::WaitForDespool();

  EXPECT_EQ(emulated->State().PrintedSides().size(), 2u);
  ExpectInOrder({"OpenPort job=1", "StartDocPort job=1 ok=1", "SetJobW job=1 command=SENT_TO_PRINTER",
                 "EndDocPort job=1 ok=1", "ClosePort job=1", "OpenPort job=2", "StartDocPort job=2 ok=1",
                 "SetJobW job=2 command=SENT_TO_PRINTER", "EndDocPort job=2 ok=1"});
  const auto events = spooler::ReadMonitorEvents();
  for (const char* line : {"SetJobW job=1 command=SENT_TO_PRINTER", "SetJobW job=2 command=SENT_TO_PRINTER"}) {
    EXPECT_EQ(std::ranges::count(events, std::string(line)), 1) << line;
  }
  EXPECT_EQ(std::ranges::count_if(events, [](const std::string& e) { return e.starts_with("SetPortW"); }), 0);
}

}  // namespace
}  // namespace zk::portmon::test
