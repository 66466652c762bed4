// Cards printed through the real monitor library on a TCP/IP port to the
// emulated printer: each row a job stream and a printer set-up; the
// printer's exchange is compared with the row's committed golden log.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "emulator/network_printer.h"
#include "platform/spooler/jobs.h"
#include "tests/portmon/monitor/monitor_fixture.h"
#include "tests/portmon/monitor/parser_fixture.h"
#include "tests/printeraccess/netlib/emulator_fixture.h"

namespace zk::portmon::test {
namespace {

using spool::SpoolRecordType;
using T = SpoolRecordType;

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

spool::JobParameters Job(std::uint8_t sideMode, std::uint8_t magnetic = 0, std::uint32_t flags = 0,
                         std::uint32_t copies = 1) {
  spool::JobParameters p;
  p.copies = copies;
  p.sideMode = sideMode;
  p.magneticOption = magnetic;
  p.flags = flags;
  return p;
}

struct Row {
  const char* name;  // also the golden file's name
  std::function<void(StreamBuilder&)> card;
  std::uint8_t ribbon = emu::ribbon::kYmckUv;
  std::size_t sidesPrinted;
};

class CardScenarioTest : public MonitorTest {};

TEST_F(CardScenarioTest, CardsOnTheEmulatedPrinter) {
  const std::uint32_t mode0 = spool::EncodeOverlayParameter({0, 0});
  const std::uint32_t mode1 = spool::EncodeOverlayParameter({1, 0});
  const std::vector<Row> rows{
      {"black_only_one_side",
       [](StreamBuilder& b) { b.Job(Job(16)).Plane(T::REC_PLANE_K).EndSide().EndJob(); }, emu::ribbon::kYmck, 1},
      {"two_sides_one_pass_overlay",
       [&](StreamBuilder& b) {
         b.Job(Job(32)).Plane(T::REC_PLANE_K, 0).Overlay(0x10, mode0).EndSide().Plane(T::REC_PLANE_K).EndSide().EndJob();
       }, emu::ribbon::kYmckUv, 2},
      {"empty_front_turned",
       [](StreamBuilder& b) { b.Job(Job(32)).EndSide().Plane(T::REC_PLANE_K).EndSide().EndJob(); }, emu::ribbon::kYmck, 1},
      {"magnetic_only_no_printing",
       [](StreamBuilder& b) { b.Job(Job(0, 1)).Data(T::REC_MAG_TRACK2, "12345").EndSide().EndJob(); },
       emu::ribbon::kYmck, 0},
      {"front_only_of_two",
       [](StreamBuilder& b) { b.Job(Job(32)).Plane(T::REC_PLANE_K).EndSide().EndJob(); }, emu::ribbon::kYmck, 2},
      {"overlay_conflict_two_passes",
       [&](StreamBuilder& b) {
         b.Job(Job(16)).Plane(T::REC_PLANE_K).Overlay(0x10, mode0).EndSide().EndJob();
       }, emu::ribbon::kYmckUv, 1},
      {"overlay_conflict_erased",
       [&](StreamBuilder& b) {
         b.Job(Job(16)).Plane(T::REC_PLANE_K).Overlay(0x10, mode1).EndSide().EndJob();
       }, emu::ribbon::kYmckUv, 1},
      {"security_sequence",
       [](StreamBuilder& b) {
         b.Job(Job(16)).Plane(T::REC_PLANE_Y).Plane(T::REC_PLANE_M).Plane(T::REC_PLANE_C)
             .Plane(T::REC_PLANE_SECURITY).EndSide().EndJob();
       }, emu::ribbon::kYmck, 1},
      {"three_copies",
       [](StreamBuilder& b) { b.Job(Job(16, 0, 0, 3)).Plane(T::REC_PLANE_K).EndSide().EndJob(); },
       emu::ribbon::kYmck, 3},
  };
  PortProperty printerPort;
  printerPort.SetPortType(static_cast<std::uint32_t>(PortType::kPrinter));
  printerPort.SetIpv4(0x7F000001);
  ASSERT_EQ(AddPort(u"ZKNET1", printerPort), ERROR_SUCCESS);
  AddPrinterOn(u"ZKNET1");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    emu::PrinterOptions options;
    options.setup.ribbonKind = row.ribbon;
    std::string problem;
    auto printer = zk::test::StartSettingsPrinter(options, problem);
    ASSERT_TRUE(printer) << problem;

    StreamBuilder stream;
    row.card(stream);
    const auto bytes = stream.Bytes();
    PrintJob(std::string(bytes.begin(), bytes.end()));

    EXPECT_EQ(printer->State().PrintedSides().size(), row.sidesPrinted);
    const std::string golden = std::string(ZK_TEST_DATA_DIR) + "/golden/" + row.name + ".log";
    const std::string exchange = Exchange(printer->Log().Entries());
    if (std::getenv("ZK_UPDATE_GOLDEN") != nullptr) std::ofstream(golden) << exchange;
    std::ifstream in(golden);
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(exchange, expected.str());
    printer->Stop();
  }
}

}  // namespace
}  // namespace zk::portmon::test
