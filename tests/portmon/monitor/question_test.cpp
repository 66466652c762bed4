// Questions end to end: the monitor asks through the runtime and a real
// manager service process the scripted question server in its own process,
// against the printer emulator where the printer is looked at.
#include "emulator/network_printer.h"
#include "platform/clock/fake_clock.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/monitor_calls.h"
#include "platform/spooler/monitor_events.h"
#include "platform/spooler/printer_admin.h"
#include "platform/spooler/spooler.h"
#include "platform/win32/errors.h"
#include "portmon/monitor/net_commands.h"
#include "portmon/monitor/printer_job.h"
#include "portmon/monitor/user_question.h"
#include "product/product_build.h"
#include "tests/portmon/runtime/peer_processes.h"
#include "tests/printeraccess/netlib/emulator_fixture.h"
#include "tests/support/printer_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>

namespace zk::portmon {
namespace {

// Drives ReportError and StartPrinterJob end to end and checks each outcome three ways. The test
// processes run are a manager service and a scripted question server. The checks are the answer
// returned, the show/poll/withdraw lines the server writes to its log, and the SetPortW/SetJobW
// calls the spooler records. The fixture's port_ record is the monitor state each test hands in.
// SetUp points it at the loopback address with job 7, and TearDown clears its handle before
// closing any connection. Tests whose question never gets an answer run ReportError on an async
// thread and use AwaitLogged to act only once the server has polled.
constexpr std::uint32_t kQuestionLoopback = 0x7F000001;
constexpr DWORD kJobId = 7;
// Casts a raw 32-bit code to ResultCode, so tests can pass codes without a named enumerator.
ResultCode QuestionCode(std::uint32_t code) { return static_cast<ResultCode>(code); }

class QuestionTest : public test::EmulatorTest {
 protected:
  void SetUp() override {
    port_.name = u"NET1:";
    port_.printerName = u"Desk printer";
    port_.jobId = kJobId;
    // SetJobW records the call before it checks the handle.
    port_.printer = reinterpret_cast<HANDLE>(0x5A5A);
    port_.property.SetIpv4(kQuestionLoopback);
    port_.printerAddress = kQuestionLoopback;
    // The log sits inside the test's sysroot, so each test reads only its own server's lines.
    log_ = (sysroot_.Path() / "questions.log").string();
    // Clearing here lets PortAndJobEvents see only calls made during this test.
    spooler::ClearMonitorEvents();
  }
  void TearDown() override {
    // The handle is either the non-printer value 0x5A5A from SetUp or one the test has already
    // closed, so it is dropped before the connection is closed.
    port_.printer = nullptr;
    CloseConnection(port_.connection);
  }

  void StartManager() {
    auto manager = test::StartManager();
    // A fatal assertion in a helper returns only from the helper; the calling test goes on with
    // manager_ empty.
    ASSERT_TRUE(manager) << "the manager service did not start";
    manager_.emplace(std::move(*manager));
  }
  // The scripted server: `answer` after `polls` polls, or never.
  // `silent`: the first polls are closed without a reply.
  void StartServer(std::optional<int> answer, int polls = 1, int silent = 0) {
    // --silent is always passed, and --answer/--after only with an answer, so
    // StartServer(std::nullopt) gives a server that never answers. For example,
    // StartServer(kAnswerCancel, 50, 49) gives --silent 49 --answer <cancel> --after 50.
    std::vector<std::string> arguments{"--log", log_, "--silent", std::to_string(silent)};
    if (answer) {
      arguments.insert(arguments.end(), {"--answer", std::to_string(*answer), "--after", std::to_string(polls)});
    }
    auto server = test::StartServing(ZK_QUESTION_SERVER_PATH, arguments, "ready");
    ASSERT_TRUE(server) << "the question server did not start";
    server_.emplace(std::move(*server));
  }

  std::vector<std::string> ServerLog() const {
    // The log is reread on every call; a missing file gives an empty vector, because the stream
    // fails and getline never yields a line.
    std::ifstream in(log_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  std::size_t Count(const std::string& prefix) const {
    std::size_t n = 0;
    // rfind(prefix, 0) == 0 is a starts-with test, so Count("poll") counts only lines opening with
    // "poll".
    for (const auto& line : ServerLog()) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
  // Waits (bounded in real time, for a broken test) until the server has
  // logged `count` lines beginning with `prefix`.
  bool AwaitLogged(const std::string& prefix, std::size_t count) const {
    // Uses the real steady clock, not the fake one, so a hung monitor fails the test after 30
    // seconds instead of spinning forever.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Count(prefix) < count) {
      if (std::chrono::steady_clock::now() > limit) return false;
      std::this_thread::yield();
    }
    return true;
  }

  // A document of the port's printer, spooling in this process, as the
  // port's job; its printer handle (the job is 0 when it did not start).
  HANDLE SpoolPortsJob() {
    HANDLE printer = nullptr;
    // On failure port_ is left untouched and nullptr is returned.
    if (!OpenPrinterW(port_.printerName.c_str(), &printer, nullptr)) return nullptr;
    std::u16string document = u"card";
    // document must outlive the StartDocPrinterW call, since info points into it.
    DOC_INFO_1W info{document.data(), nullptr, nullptr};
    // Putting the real handle and job into port_ makes a DELETE from ReportError act on a job the
    // spooler actually holds.
    port_.printer = printer;
    port_.jobId = StartDocPrinterW(printer, 1, reinterpret_cast<BYTE*>(&info));
    return printer;
  }

  std::vector<std::string> PortAndJobEvents() const {
    std::vector<std::string> events;
    for (const auto& line : spooler::ReadMonitorEvents()) {
      // Keeps only SetPortW and SetJobW lines, in the order they were recorded.
      if (line.rfind("SetPortW", 0) == 0 || line.rfind("SetJobW", 0) == 0) events.push_back(line);
    }
    return events;
  }

  PortRecord port_;
  std::string log_;
  std::optional<test::ChildProcess> manager_;
  std::optional<test::ChildProcess> server_;
};

std::string SetPort(int status, int severity) {
  // SetPort(6, 1) gives "SetPortW port=NET1: status=6 text=(null) severity=1".
  return "SetPortW port=NET1: status=" + std::to_string(status) + " text=(null) severity=" + std::to_string(severity);
}

TEST_F(QuestionTest, ShowPollsAndTheAnswerCancelDeletesTheJob) {
  StartManager();
  for (const int answer : {optui::kAnswerRetry, optui::kAnswerCancel, optui::kAnswerIgnore}) {
    // Each answer comes after two polls, so the log holds a show line and two poll lines.
    StartServer(answer, 2);
    spooler::ClearMonitorEvents();
    // The log is removed before asking, so earlier rounds' lines do not reach the three-line
    // check.
    std::remove(log_.c_str());
    FakeClock clock;
    ScopedClock scoped(clock);
    FailingStep step;
    EXPECT_EQ(ReportError(port_, JobPhase::kPrinting, QuestionCode(0xFEBD4E00), step), answer);

    const auto lines = ServerLog();
    ASSERT_EQ(lines.size(), 3u) << answer;
    EXPECT_EQ(lines[0],
              "show kind=-1 ip=7F000001 usb=-1/-1 printer=Printer : Desk printer status=Status  : 0x0142B200 "
              "message=インクリボンが終了しました");
    EXPECT_EQ(lines[1].substr(0, 12), "poll kind=-1");
    EXPECT_EQ(lines[2].substr(0, 12), "poll kind=-1");
    // The port status is set for the question and reset after it; only Cancel adds a DELETE of job
    // 7.
    std::vector<std::string> expected{SetPort(6, 1), SetPort(0, 3)};
    if (answer == optui::kAnswerCancel) expected.push_back("SetJobW job=7 command=DELETE");
    EXPECT_EQ(PortAndJobEvents(), expected) << answer;
    // Destroys this round's server process handle before the next round starts a new server.
    server_.reset();
  }
}

TEST_F(QuestionTest, CancelDeletesTheSpooledJobRetryAndIgnoreKeepIt) {
  spooler::PrinterSetup setup;
  setup.name = port_.printerName;
  ASSERT_EQ(zk::test::AddPrinterAndDriver(setup), ERROR_SUCCESS);
  StartManager();
  // An answer the listener cannot have offered counts as Cancel.
  struct Case {
    int sent;
    int answer;
  };
  for (const auto [sent, answer] : {Case{optui::kAnswerRetry, optui::kAnswerRetry},
                                    Case{optui::kAnswerCancel, optui::kAnswerCancel},
                                    Case{optui::kAnswerIgnore, optui::kAnswerIgnore}, Case{7, optui::kAnswerCancel}}) {
    // With the default polls of 1, the sent value is answered at the first poll; 7 is not one of
    // the offered answers.
    StartServer(sent);
    HANDLE printer = SpoolPortsJob();
    const DWORD job = port_.jobId;
    ASSERT_NE(job, 0u);
    FakeClock clock;
    ScopedClock scoped(clock);
    FailingStep step;
    EXPECT_EQ(ReportError(port_, JobPhase::kPrinting, QuestionCode(0xFEBD4E00), step), answer);
    // A job deleted while it spools goes once its document ends.
    EndDocPrinter(printer);
    const auto jobs = spooler::PrinterJobs(port_.printerName);
    // The job stays listed, with its spool file, only when the answer was not Cancel.
    EXPECT_EQ(std::find(jobs.begin(), jobs.end(), job) != jobs.end(), answer != optui::kAnswerCancel) << answer;
    EXPECT_EQ(spooler::JobSpoolFile(job).has_value(), answer != optui::kAnswerCancel) << answer;
    ClosePrinter(printer);
    server_.reset();
  }
}

TEST_F(QuestionTest, AJobDeletedWhileItsQuestionIsUpEndsItsWaitAsCancelAndWithdrawsIt) {
  spooler::PrinterSetup setup;
  setup.name = port_.printerName;
  ASSERT_EQ(zk::test::AddPrinterAndDriver(setup), ERROR_SUCCESS);
  StartManager();
  // The question can then end only by the job's deletion; the bounded wait below guards against a
  // hang.
  StartServer(std::nullopt);  // nobody answers
  FakeClock clock;
  ScopedClock scoped(clock);
  HANDLE printer = SpoolPortsJob();
  ASSERT_NE(port_.jobId, 0u);
  const DWORD job = port_.jobId;
  FailingStep step;
  auto asked = std::async(std::launch::async, [&] {
    return ReportError(port_, JobPhase::kPrinting, QuestionCode(0xFEFC6F00), step);
  });
  // Two logged polls show that the question is up and being waited on before the job is deleted.
  ASSERT_TRUE(AwaitLogged("poll", 2));
  // The user deletes the job from the queue.
  HANDLE user = nullptr;
  ASSERT_TRUE(OpenPrinterW(port_.printerName.c_str(), &user, nullptr));
  // A second handle acts as the user, apart from the one the job was spooled on.
  EXPECT_TRUE(SetJobW(user, job, 0, nullptr, JOB_CONTROL_DELETE));
  ClosePrinter(user);
  const bool ended = asked.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  if (!ended) server_.reset();  // a broken monitor still ends, unanswered
  ASSERT_TRUE(ended);
  EXPECT_EQ(asked.get(), optui::kAnswerCancel);
  // Ending through the job's deletion does not count as an unanswered question.
  EXPECT_EQ(step.unanswered, 0u);
  const auto lines = ServerLog();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().substr(0, 8), "withdraw");
  EndDocPrinter(printer);
  ClosePrinter(printer);
  // Once the document ends, the deleted job leaves the queue empty.
  EXPECT_TRUE(spooler::PrinterJobs(port_.printerName).empty());
}

TEST_F(QuestionTest, NoListenerAnswersRetryAtOnceThenCancelsTheStep) {
  // No manager service at all: the third unanswered question is Cancel.
  FailingStep step;
  // The step's count of unanswered questions carries across iterations, so only the third call
  // gives Cancel.
  for (unsigned i = 1; i <= 3; ++i) {
    spooler::ClearMonitorEvents();
    const std::int32_t answer = ReportError(port_, JobPhase::kCardFeed, QuestionCode(0xFEFD2F00), step);
    // The card-feed phase sets status 7, where the printing phase set 6; job 7 is kJobId from
    // SetUp, deleted through the recorded SetJobW.
    std::vector<std::string> expected{SetPort(7, 1), SetPort(0, 3)};
    if (i < 3) {
      EXPECT_EQ(answer, optui::kAnswerRetry) << i;
    } else {
      EXPECT_EQ(answer, optui::kAnswerCancel) << i;
      expected.push_back("SetJobW job=7 command=DELETE");
    }
    EXPECT_EQ(PortAndJobEvents(), expected) << i;
  }
}

TEST_F(QuestionTest, AWatchedQuestionIsWithdrawnOnceThePrinterClearsItsCondition) {
  emu::PrinterOptions options;
  StartPrinter(options);
  ASSERT_EQ(ConnectPrinter(&port_.connection, kQuestionLoopback, &port_.printerRecord, u"u", u"d"), 0);
  printer_->State().SetErrorSense(0x02D100);  // door open: kind 2 at job start
  // Confirms that the emulator reports the same code ReportError is given, before the question is
  // asked.
  ASSERT_EQ(CmdTestUnitReady(port_.connection), QuestionCode(0xFEFD2F00));
  StartManager();
  StartServer(std::nullopt);

  FakeClock clock;
  ScopedClock scoped(clock);
  FailingStep step;
  auto asked = std::async(std::launch::async,
                          [&] { return ReportError(port_, JobPhase::kJobStart, QuestionCode(0xFEFD2F00), step); });
  // After three polls the question is known to be watching the printer; clearing the sense then
  // lets it withdraw itself.
  ASSERT_TRUE(AwaitLogged("poll", 3));
  printer_->State().SetErrorSense(0);
  ASSERT_EQ(asked.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(asked.get(), optui::kAnswerRetry);
  EXPECT_EQ(step.unanswered, 0u);
  const auto lines = ServerLog();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front().substr(0, 11), "show kind=2");
  EXPECT_EQ(lines.back().substr(0, 15), "withdraw kind=2");
  EXPECT_EQ(PortAndJobEvents(), (std::vector<std::string>{SetPort(7, 1), SetPort(0, 3)}));
}

TEST_F(QuestionTest, AListenerThatGoesAwayEndsTheQuestionAfterItsBound) {
  StartManager();
  StartServer(std::nullopt);
  FakeClock clock;
  ScopedClock scoped(clock);
  FailingStep step;
  auto asked =
      std::async(std::launch::async, [&] { return ReportError(port_, JobPhase::kPrinting, QuestionCode(0xFEFC6F00), step); });
  ASSERT_TRUE(AwaitLogged("poll", 1));
  // Ending the server process leaves the monitor polling a listener that is gone.
  server_.reset();
  ASSERT_EQ(asked.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_EQ(asked.get(), optui::kAnswerRetry);
  // One unanswered question is counted and Retry is returned.
  EXPECT_EQ(step.unanswered, 1u);
}

TEST_F(QuestionTest, FiftyPollRoundsWithoutTheListenerEndTheQuestionUnanswered) {
  StartManager();
  struct Case {
    int silent;  // polls the listener leaves without a reply
    std::int32_t answer;
    unsigned unanswered;
    std::size_t polls;
  };
  // 49 rounds without a reply and an answer at the 50th: the user's Cancel
  // counts. 50 rounds without one: the question ends as an unanswered Retry.
  for (const auto [silent, answer, unanswered, polls] :
       {Case{49, optui::kAnswerCancel, 0, 50}, Case{50, optui::kAnswerRetry, 1, 50}}) {
    // Case 49 gives 49 silent polls and Cancel at poll 50. Case 50 would answer at poll 51, but
    // the monitor stops after 50, so Retry comes back unanswered.
    StartServer(optui::kAnswerCancel, silent + 1, silent);
    std::remove(log_.c_str());
    FakeClock clock;
    ScopedClock scoped(clock);
    FailingStep step;
    EXPECT_EQ(ReportError(port_, JobPhase::kPrinting, QuestionCode(0xFEBD4E00), step), answer) << silent;
    EXPECT_EQ(step.unanswered, unanswered) << silent;
    EXPECT_EQ(Count("poll"), polls) << silent;
    server_.reset();
  }
}

TEST_F(QuestionTest, ARefusedIdentityIsAskedAboutAndIgnoreOrCancelDecides) {
  emu::PrinterOptions options;
  options.setup.identity = product::CurrentBuild().monitorSettings.refusedIdentity;
  StartPrinter(options);
  StartManager();
  for (const int answer : {optui::kAnswerIgnore, optui::kAnswerCancel}) {
    StartServer(answer, 1);
    std::remove(log_.c_str());
    const BOOL started = StartPrinterJob(port_);
    // Ignore lets the job start despite the refused identity; Cancel refuses it.
    EXPECT_EQ(started, answer == optui::kAnswerIgnore ? TRUE : FALSE);
    const auto lines = ServerLog();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find("status=Status  : 0x10002000 message=プリンタが見つかりません"), std::string::npos)
        << lines.front();
    if (started) EndPrinterJob(port_);
    // Either way no connection is left open, once EndPrinterJob has run for a started job.
    EXPECT_EQ(port_.connection, nullptr);
    server_.reset();
  }
}

TEST_F(QuestionTest, AFailedConnectIsAskedAtJobStartAndRetryReconnects) {
  emu::PrinterOptions options;
  // Refuses only the first session open, so the reconnect after Retry succeeds and two sessions
  // are opened.
  options.faults.push_back({{emu::FaultTrigger::On::kSessionOpen, 0, 0}, 1, emu::FaultAction::kRefuse, 0, {}});
  StartPrinter(options);
  StartManager();
  StartServer(optui::kAnswerRetry, 1);
  ASSERT_TRUE(StartPrinterJob(port_));
  EXPECT_EQ(printer_->SessionsOpened(), 2u);
  const auto lines = ServerLog();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front().substr(0, 11), "show kind=2");
  EXPECT_NE(lines.front().find("プリンタはビジー状態です"), std::string::npos);
  EndPrinterJob(port_);
}

TEST_F(QuestionTest, AJobStartGivesUpAfterItsReconnects) {
  emu::PrinterOptions options;
  options.acceptSessions = false;
  StartPrinter(options);
  StartManager();
  StartServer(optui::kAnswerRetry, 1);
  EXPECT_FALSE(StartPrinterJob(port_));
  // Three reconnects: four connects, each asked about; the last question
  // offers Cancel only, since no Retry follows it.
  EXPECT_EQ(printer_->SessionsOpened(), 4u);
  std::vector<std::string> kinds;
  for (const auto& line : ServerLog()) {
    // Characters 5 to 10 of "show kind=2 ..." are "kind=2".
    if (line.rfind("show", 0) == 0) kinds.push_back(line.substr(5, 6));
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"kind=2", "kind=2", "kind=2", "kind=0"}));
  EXPECT_EQ(port_.connection, nullptr);
}

}  // namespace
}  // namespace zk::portmon
