// The card scenarios through the real monitor library on a TCP/IP port to
// the emulated printer, with the outside libraries' stand-ins and a real
// manager service and question server answering the questions: each row's
// exchange is compared with its committed golden log, and the questions,
// port statuses, job controls and outside calls with the row's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "emulator/network_printer.h"
#include "printeraccess/netlib/magnetic_tracks.h"
#include "platform/net/net_settings.h"
#include "platform/spooler/monitor_events.h"
#include "platform/text/utf.h"
#include "tests/portmon/monitor/card_scenarios.h"
#include "tests/portmon/monitor/monitor_fixture.h"
#include "tests/portmon/runtime/peer_processes.h"
#include "tests/printeraccess/netlib/emulator_fixture.h"
#include "tests/support/quick_clock.h"
#include "tools/outsidelibs/outside_script.h"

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

std::string LibraryName(Outside library) {
  const auto& files = product::CurrentBuild().files;
  switch (library) {
    case Outside::kContactlessIc: return text::Narrow(files.tcpIpContactlessIc);
    case Outside::kContactIc: return text::Narrow(files.tcpIpContactIc);
    case Outside::kUserHook: return text::Narrow(files.tcpIpUserHook);
  }
  return {};
}

std::vector<std::string> Lines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// "SetPortW port=P status=S text=T severity=V" -> "S/V"; "SetJobW job=J command=C" -> "C".
std::string Field(const std::string& line, const std::string& name) {
  const auto at = line.find(" " + name + "=");
  if (at == std::string::npos) return {};
  const auto start = at + name.size() + 2;
  return line.substr(start, line.find(' ', start) - start);
}

class CardScenarioTest : public MonitorTest {
 protected:
  void ExpectOutsideCalls(const CardScenario& row) {
    std::vector<OutsideCall> calls;
    for (const Outside library : {Outside::kContactlessIc, Outside::kContactIc, Outside::kUserHook}) {
      for (auto& line : Lines(outside::LogFile(LibraryName(library)))) calls.push_back({library, std::move(line)});
    }
    EXPECT_EQ(calls, row.outsideCalls);
  }
};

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
    auto printer = emu::NetworkPrinter::Start(options, problem);
    ASSERT_TRUE(printer) << problem;
    net::NetSettings settings;
    settings.printerTcpPort = printer->TcpPort();
    settings.printerUdpPort = printer->UdpPort();
    settings.localUdpPort = zk::test::FreeUdpPort();
    ASSERT_TRUE(net::SetNetSettings(settings));

    std::filesystem::remove_all(outside::StateFolder());
    std::filesystem::create_directories(outside::StateFolder());
    for (const auto& [library, answers] : row.scripts) std::ofstream(outside::ScriptFile(LibraryName(library))) << answers;
    std::remove(questionLog.c_str());
    auto server = zk::test::StartServing(
        ZK_QUESTION_SERVER_PATH, {"--log", questionLog, "--answer", std::to_string(row.answer), "--after", "1"}, "ready");
    ASSERT_TRUE(server) << "the question server did not start";
    spooler::ClearMonitorEvents();

    StreamBuilder stream;
    row.card(stream);
    const auto bytes = stream.Bytes();
    PrintJob(std::string(bytes.begin(), bytes.end()));

    EXPECT_EQ(printer->State().PrintedSides().size(), row.sidesPrinted);
    std::vector<std::string> questions;
    for (const auto& line : Lines(questionLog)) {
      if (line.rfind("show ", 0) != 0) continue;
      questions.push_back("kind=" + Field(line, "kind") + line.substr(line.find(" status=")));
    }
    EXPECT_EQ(questions, row.questions);
    std::vector<std::string> statuses, controls;
    for (const auto& line : spooler::ReadMonitorEvents()) {
      if (line.rfind("SetPortW", 0) == 0) statuses.push_back(Field(line, "status") + "/" + Field(line, "severity"));
      if (line.rfind("SetJobW", 0) == 0) controls.push_back(Field(line, "command"));
    }
    EXPECT_EQ(statuses, row.portStatuses);
    EXPECT_EQ(controls, row.jobControls);
    ExpectOutsideCalls(row);
    std::vector<std::string> tracks;
    for (const auto& track : printer->State().CardTracks()) {
      const net::TrackCode* code = net::FindTrackCode(track.code);
      tracks.push_back(std::to_string(code != nullptr ? code->track : 0) + ":" + track.characters);
    }
    std::sort(tracks.begin(), tracks.end());
    EXPECT_EQ(tracks, row.tracks);
    if (row.check) row.check(printer->State());

    const std::string golden = std::string(ZK_TEST_DATA_DIR) + "/golden/" + row.name + ".log";
    const std::string exchange = Exchange(printer->Log().Entries());
    if (std::getenv("ZK_UPDATE_GOLDEN") != nullptr) std::ofstream(golden) << exchange;
    std::ifstream in(golden);
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(exchange, expected.str());
    server.reset();
    printer->Stop();
  }
}

}  // namespace
}  // namespace zk::portmon::test
