// The card scenarios through the real monitor library on a TCP/IP port to
// the emulated printer, with the outside libraries' stand-ins and a real
// manager service and question server answering the questions: each row's
// exchange is compared with its committed golden log, and the questions,
// port statuses, job controls and outside calls with the row's.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "emulator/network_printer.h"
#include "platform/net/net_settings.h"
#include "platform/text/utf.h"
#include "tests/portmon/monitor/card_scenario_checks.h"
#include "tests/portmon/monitor/monitor_fixture.h"
#include "tests/portmon/runtime/peer_processes.h"
#include "tests/printeraccess/netlib/emulator_fixture.h"
#include "tests/support/quick_clock.h"

namespace zk::portmon::test {
namespace {

std::string Exchange(const std::vector<emu::LogEntry>& entries) {
  std::ostringstream out;
  for (const auto& e : entries) {
    if (e.transport != emu::LogEntry::Transport::kTcp) continue;
    char head[32];
    std::snprintf(head, sizeof head, "%s %02X.%u", e.direction == emu::LogEntry::Direction::kIn ? "in " : "out",
                  unsigned{e.messageClass}, unsigned{e.code});
    out << head << (e.note.empty() ? "" : " " + e.note) << "\n";
  }
  return out.str();
}

const OutsideNames LibraryName = BuildOutsideNames(product::CurrentBuild().files.tcpIpContactlessIc,
                                                    product::CurrentBuild().files.tcpIpContactIc,
                                                    product::CurrentBuild().files.tcpIpUserHook);

class CardScenarioTest : public MonitorTest {};

TEST_F(CardScenarioTest, CardsOnTheEmulatedPrinter) {
  PortProperty printerPort;
  printerPort.SetPortType(static_cast<std::uint32_t>(PortType::kPrinter));
  printerPort.SetIpv4(0x7F000001);
  ASSERT_EQ(AddPort(u"ZKNET1", printerPort), ERROR_SUCCESS);
  AddPrinterOn(u"ZKNET1");
  auto manager = zk::test::StartManager();
  ASSERT_TRUE(manager) << "the manager service did not start";
  const std::string questionLog = (sysroot_.Path() / "questions.log").string();
  zk::test::QuickClock clock;
  ScopedClock quick(clock);

  for (const CardScenario& row : CardScenarios()) {
    SCOPED_TRACE(row.name);
    emu::PrinterOptions options;
    if (row.printer) row.printer(options.setup);
    std::string problem;
    auto printer = zk::test::StartSettingsPrinter(options, problem);
    ASSERT_TRUE(printer) << problem;

    SetOutsideScripts(row, LibraryName);
    std::remove(questionLog.c_str());
    auto server = row.listener ? zk::test::StartServing(ZK_QUESTION_SERVER_PATH,
                                                        {"--log", questionLog, "--answer",
                                                         std::to_string(row.answer), "--after", "1"},
                                                        "ready")
                               : std::nullopt;
    ASSERT_TRUE(server || !row.listener) << "the question server did not start";
    spooler::ClearMonitorEvents();

    StreamBuilder stream;
    row.card(stream);
    const auto bytes = stream.Bytes();
    PrintJob(std::string(bytes.begin(), bytes.end()));
    // The job's end closed the session; the printer logs a reply only after
    // sending it, so its last one may still be on the way into the log.
    ASSERT_TRUE(printer->WaitUntilNoSession()) << "the monitor left a session open";

    ExpectRowOutcome(row, questionLog, LibraryName, printer->State());
    ExpectGoldenExchange(std::filesystem::path(ZK_TEST_DATA_DIR) / "golden" / (std::string(row.name) + ".log"),
                         Exchange(printer->Log().Entries()));
    server.reset();
    printer->Stop();
  }
}

}  // namespace
}  // namespace zk::portmon::test
