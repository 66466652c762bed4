// Several programs printing to one printer at once, as an office shares a
// card printer, all as real processes: one emulated printer on the network
// and one on USB, a printer of the spooler on each, the manager service and
// the option-UI listener's host answering as the user. First one card alone
// on each printer gives the reference sides; then several sample card
// applications submit their jobs at once on both printers. The printer's
// door opens in the middle of the first card, and while its question is up
// the other jobs wait in the queue, one of which the user deletes; Retry
// lets the printer go on. Every card must come out equal to the reference,
// each printer must print its jobs one at a time in the order they were
// submitted, none twice, and the queue and the spool folder must end empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "demo/cardapp/print_job.h"
#include "emulator/network_printer.h"
#include "emulator/printer_conditions.h"
#include "emulator/usb_printer.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/monitor_events.h"
#include "platform/spooler/monitor_calls.h"
#include "platform/spooler/spooler.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/utf.h"
#include "portmon/optionui/listener_templates.h"
#include "printeraccess/netlib/request_messages.h"
#include "product/product_build.h"
#include "tests/demo/printer_setup_steps.h"
#include "tests/portmon/monitor/installed_names.h"
#include "tests/portmon/optionui/listener_session.h"
#include "tests/printeraccess/netlib/emulator_fixture.h"
#include "tests/support/child_process.h"

namespace zk::demo {
namespace {

namespace fs = std::filesystem;
using namespace portmon::test::installed;
using Clock = std::chrono::steady_clock;

// Programs on each printer, and the jobs each of them submits one after
// another: more jobs than programs, so that one program's jobs queue behind
// another's and behind each other.
constexpr int kPrograms = 4;
constexpr int kJobsEach = 2;
// A bound for a broken run on a slow machine, never a delay.
constexpr auto kLimit = std::chrono::seconds(240);

struct SharedPrinter {
  std::string name;
  std::string port;
  emu::PrinterState* state = nullptr;
  fs::path images;
  std::vector<DWORD> jobs;  // as the programs submitted them
  DWORD first = 0;    // the job at the printer when its door opened
  DWORD deleted = 0;  // a job the user deleted while it waited behind it
};

std::vector<std::uint8_t> Image(const fs::path& images, unsigned card, int side) {
  char name[64];
  std::snprintf(name, sizeof name, "card-%04u-side-%d.png", card, side);
  return ReadBytes(images / name);
}

// The job ids of the monitor events "CALL job=N ..." (that hold `holding`)
// in the order they came.
std::vector<DWORD> EventJobs(const std::vector<std::string>& events, const std::string& call,
                             const std::string& holding = "") {
  static const std::regex kJob(R"( job=(\d+))");
  std::vector<DWORD> jobs;
  for (const std::string& line : events) {
    std::smatch match;
    if (line.rfind(call + " ", 0) == 0 && line.find(holding) != std::string::npos &&
        std::regex_search(line, match, kJob)) {
      jobs.push_back(static_cast<DWORD>(std::stoul(match[1].str())));
    }
  }
  return jobs;
}

std::vector<DWORD> Only(const std::vector<DWORD>& jobs, const std::vector<DWORD>& of) {
  std::vector<DWORD> kept;
  std::copy_if(jobs.begin(), jobs.end(), std::back_inserter(kept),
               [&](DWORD job) { return std::find(of.begin(), of.end(), job) != of.end(); });
  return kept;
}

DWORD JobStatus(const std::string& printer, DWORD job) {
  HANDLE handle = nullptr;
  std::u16string name = text::Widen(printer);
  if (!OpenPrinterW(name.data(), &handle, nullptr)) return 0xFFFFFFFF;
  DWORD needed = 0;
  GetJobW(handle, job, 1, nullptr, 0, &needed);
  std::vector<BYTE> info(std::max<DWORD>(needed, sizeof(JOB_INFO_1W)));
  const bool read = needed != 0 && GetJobW(handle, job, 1, info.data(), needed, &needed);
  ClosePrinter(handle);
  return read ? reinterpret_cast<const JOB_INFO_1W*>(info.data())->Status : 0xFFFFFFFF;
}

bool DeleteJob(const std::string& printer, DWORD job) {
  HANDLE handle = nullptr;
  std::u16string name = text::Widen(printer);
  if (!OpenPrinterW(name.data(), &handle, nullptr)) return false;
  const bool deleted = SetJobW(handle, job, 0, nullptr, JOB_CONTROL_DELETE);
  ClosePrinter(handle);
  return deleted;
}

class SharedPrinterTest : public test::TempSysrootTest {
 protected:
  // The open questions of the listener once there are `count` of them.
  std::vector<windows::driver::DialogView> AwaitQuestions(std::size_t count) {
    const auto limit = Clock::now() + kLimit;
    std::vector<windows::driver::DialogView> open;
    while ((open = listener_.user->OpenDialogs()).size() < count && Clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return open;
  }

  test::ListenerSession listener_;
};

TEST_F(SharedPrinterTest, JobsOfSeveralProgramsPrintOneAtATimeInTheirOrderAsRightCards) {
  emu::PrinterOptions netOptions;
  netOptions.setup.ribbonKind = emu::ribbon::kYmckUv;  // the overlay panel the card needs
  std::string problem;
  auto net = test::StartSettingsPrinter(netOptions, problem);
  ASSERT_TRUE(net) << problem;
  emu::UsbOptions usbOptions;
  usbOptions.setup.ribbonKind = emu::ribbon::kYmckUv;
  auto usb = emu::UsbPrinter::Start(std::move(usbOptions), problem);
  ASSERT_TRUE(usb) << problem;
  ASSERT_EQ(listener_.Start("shared-printer"), "");

  Ok(ZKSPOOL_PATH, {"add-driver", kDriver, "--driver-file", kDriverFile, "--copy-from", ZK_DRIVER_BUILD_DIR});
  Ok(ZKSPOOL_PATH, {"add-monitor", kMonitor, "--library", kMonitorFile});
  Ok(ZKSPOOL_PATH, {"add-monitor", kUsbMonitor, "--library", kUsbMonitorFile});
  Ok(ZKSPOOL_PATH, {"add-port", kMonitor, "ZKNET1", "--type", "printer", "--address", "127.0.0.1"});
  Ok(ZKSPOOL_PATH, {"add-port", kUsbMonitor, "USB001", "--type", "printer", "--usb", "0/0"});
  std::vector<SharedPrinter> printers{
      {"ZK-710 Office", "ZKNET1", &net->State(), sysroot::Root() / "printed-net"},
      {"ZK-710 Desk", "USB001", &usb->State(), sysroot::Root() / "printed-usb"},
  };
  for (const SharedPrinter& printer : printers) {
    AddPrinter(printer.name, printer.port);
    printer.state->SetImageFolder(printer.images);
  }
  if (HasFatalFailure()) return;

  // The reference: one card alone on each printer.
  for (const SharedPrinter& printer : printers) {
    SCOPED_TRACE(printer.name);
    Ok(ZKCARDAPP_PATH, {"--printer", printer.name});
    ASSERT_EQ(CardsPrinted(printer.images), 1u);
  }
  const std::map<std::string, std::array<std::vector<std::uint8_t>, 2>> reference{
      {printers[0].name, {Image(printers[0].images, 1, 1), Image(printers[0].images, 1, 2)}},
      {printers[1].name, {Image(printers[1].images, 1, 1), Image(printers[1].images, 1, 2)}},
  };
  for (const auto& [name, sides] : reference) {
    ASSERT_FALSE(sides[0].empty() || sides[1].empty()) << name;
  }

  // The door opens at the second film print to come: in the middle of the
  // next card, and shut again by the command after it.
  for (const SharedPrinter& printer : printers) {
    printer.state->ScriptCondition(
        {static_cast<std::uint8_t>(net::DeviceCommand::kPrintOnFilm), 2, emu::condition::kDoorOpen, 1});
  }
  spooler::ClearMonitorEvents();

  // Every program at once, on both printers.
  struct Program {
    SharedPrinter* printer;
    test::ChildProcess process;
    std::vector<DWORD> jobs = {};
  };
  std::vector<Program> programs;
  for (int i = 0; i < kPrograms; ++i) {
    for (SharedPrinter& printer : printers) {
      auto process = test::ChildProcess::Start(
          ZKCARDAPP_PATH, {"--printer", printer.name, "--jobs", std::to_string(kJobsEach)});
      ASSERT_TRUE(process) << printer.name;
      programs.push_back({&printer, std::move(*process)});
    }
  }
  // Each program tells each job as it is spooled.
  static const std::regex kSpooled(R"(^spooled ".*" on (.*): job (\d+)$)");
  for (Program& program : programs) {
    for (int j = 0; j < kJobsEach; ++j) {
      const auto line = program.process.ReadLine(kLimit);
      ASSERT_TRUE(line) << "a program did not spool its job " << j + 1;
      std::smatch match;
      ASSERT_TRUE(std::regex_match(*line, match, kSpooled)) << *line;
      EXPECT_EQ(match[1].str(), program.printer->name);
      program.printer->jobs.push_back(static_cast<DWORD>(std::stoul(match[2].str())));
      program.jobs.push_back(program.printer->jobs.back());
      ASSERT_TRUE(program.process.ReadLine(kLimit));  // its spool file
    }
  }

  // The first card of each printer waits on its question; every other job
  // of that printer waits in the queue.
  const auto questions = AwaitQuestions(printers.size());
  ASSERT_EQ(questions.size(), printers.size());
  for (SharedPrinter& printer : printers) {
    SCOPED_TRACE(printer.name);
    std::sort(printer.jobs.begin(), printer.jobs.end());
    ASSERT_EQ(printer.jobs.size(), static_cast<std::size_t>(kPrograms * kJobsEach));
    EXPECT_EQ(spooler::PrinterJobs(text::Widen(printer.name)), printer.jobs);
    std::vector<DWORD> printing;
    for (const DWORD job : printer.jobs) {
      const DWORD status = JobStatus(printer.name, job);
      if ((status & JOB_STATUS_PRINTING) != 0) {
        printing.push_back(job);
      } else {
        EXPECT_EQ(status, 0u) << "job " << job << " is not waiting";
      }
    }
    ASSERT_EQ(printing.size(), 1u);
    printer.first = printing[0];
    // The user deletes a job that waits behind it.
    printer.deleted = printer.jobs[printer.jobs.size() / 2] == printing[0] ? printer.jobs.back()
                                                                          : printer.jobs[printer.jobs.size() / 2];
    ASSERT_TRUE(DeleteJob(printer.name, printer.deleted)) << printer.deleted;
  }
  for (const auto& question : questions) {
    EXPECT_EQ(question.Text(optionui::kMessageText), u"プリンタドアが開いています");
    ASSERT_TRUE(listener_.user->Press(question.handle, optionui::kRetryButton));
  }

  // Each program tells what became of each of its jobs: the one the user
  // deleted was not printed, and its program says so.
  for (Program& program : programs) {
    const auto ended = program.process.Wait(kLimit);
    ASSERT_TRUE(ended) << program.printer->name;
    bool lost = false;
    for (const DWORD job : program.jobs) {
      const bool deleted = job == program.printer->deleted;
      lost = lost || deleted;
      const std::string told = (deleted ? "not printed \"" : "printed \"") + text::Narrow(cardapp::kDocumentName) +
                               "\" on " + program.printer->name + ": job " + std::to_string(job) +
                               (deleted ? " deleted\n" : "\n");
      EXPECT_NE(ended->output.find(told), std::string::npos) << told << " in\n" << ended->output;
    }
    EXPECT_EQ(ended->exitCode, lost ? 3 : 0) << ended->output;
  }
  EXPECT_TRUE(listener_.user->OpenDialogs().empty()) << "a question more than the door's was asked";

  const auto events = spooler::ReadMonitorEvents();
  for (const SharedPrinter& printer : printers) {
    SCOPED_TRACE(printer.name);
    // One at a time, each once, in the order they were submitted: the job
    // spooled first took the printer, the others waited behind it and
    // follow in the order of their ids; the deleted one never printed.
    std::vector<DWORD> expected{printer.first};
    for (const DWORD job : printer.jobs) {
      if (job != printer.first && job != printer.deleted) expected.push_back(job);
    }
    EXPECT_EQ(Only(EventJobs(events, "StartDocPort"), printer.jobs), expected);
    EXPECT_EQ(Only(EventJobs(events, "EndDocPort"), printer.jobs), expected);
    EXPECT_EQ(Only(EventJobs(events, "SetJobW", " command=SENT_TO_PRINTER"), printer.jobs), expected);
    // Deleted by the user alone: the monitor cancelled nothing.
    EXPECT_EQ(Only(EventJobs(events, "SetJobW", " command=DELETE"), printer.jobs), std::vector<DWORD>{printer.deleted});
    EXPECT_TRUE(spooler::PrinterJobs(text::Widen(printer.name)).empty());

    // Every card as the reference, side by side.
    const auto& sides = reference.at(printer.name);
    ASSERT_EQ(CardsPrinted(printer.images), 1 + expected.size());
    for (unsigned card = 2; card <= 1 + expected.size(); ++card) {
      EXPECT_TRUE(Image(printer.images, card, 1) == sides[0]) << "card " << card << " front";
      EXPECT_TRUE(Image(printer.images, card, 2) == sides[1]) << "card " << card << " back";
    }
  }
  // No job went in error or was left by its process.
  for (const std::string& line : events) {
    EXPECT_FALSE(line.rfind("Despool ", 0) == 0 && !line.ends_with(" deleted")) << line;
  }
  const auto spool = sysroot::HostPath(sysroot::SpoolDirectory());
  ASSERT_TRUE(spool);
  EXPECT_TRUE(fs::is_empty(*spool)) << "the spool folder is not empty";
}

// An application that dies while its job's question is up (ended by the
// user, or crashed) takes the question off the desktop with it: no dialog
// stays behind whose answer nobody waits for.
TEST_F(SharedPrinterTest, TheQuestionOfAnApplicationThatDiedLeavesTheDesktop) {
  emu::PrinterOptions options;
  options.setup.ribbonKind = emu::ribbon::kYmckUv;
  std::string problem;
  auto net = test::StartSettingsPrinter(options, problem);
  ASSERT_TRUE(net) << problem;
  ASSERT_EQ(listener_.Start("died-with-question"), "");
  Ok(ZKSPOOL_PATH, {"add-driver", kDriver, "--driver-file", kDriverFile, "--copy-from", ZK_DRIVER_BUILD_DIR});
  Ok(ZKSPOOL_PATH, {"add-monitor", kMonitor, "--library", kMonitorFile});
  Ok(ZKSPOOL_PATH, {"add-port", kMonitor, "ZKNET1", "--type", "printer", "--address", "127.0.0.1"});
  const SharedPrinter printer{"ZK-710 Office", "ZKNET1", &net->State(), sysroot::Root() / "printed-net"};
  AddPrinter(printer.name, printer.port);
  if (HasFatalFailure()) return;
  printer.state->ScriptCondition(
      {static_cast<std::uint8_t>(net::DeviceCommand::kPrintOnFilm), 1, emu::condition::kDoorOpen, 1});

  auto program = test::ChildProcess::Start(ZKCARDAPP_PATH, {"--printer", printer.name});
  ASSERT_TRUE(program);
  ASSERT_EQ(AwaitQuestions(1).size(), 1u);
  ASSERT_TRUE(program->Signal(SIGKILL));
  ASSERT_TRUE(program->Wait(kLimit));
  // Within the listener's next look at the askers (a bound for a broken
  // run, not a delay).
  const auto limit = Clock::now() + kLimit;
  while (!listener_.user->OpenDialogs().empty() && Clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(listener_.user->OpenDialogs().empty()) << "the dead application's question stayed";
}

}  // namespace
}  // namespace zk::demo
