// The sample card printed end to end as real processes: the application
// through the driver and the spooler to a TCP/IP port of the monitor, the
// monitor through the network library to the emulated printer (in this
// process, on its own loopback ports); and the same to a USB port of the
// USB monitor, through the USB library to the printer's USB front. The
// printer's network exchange is compared with a committed golden log, and
// the planes it laid on the card with the planes of the driver's spool file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "driver/settings/driver_settings.h"
#include "emulator/usb_printer.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/utf.h"
#include "product/product_build.h"
#include "spoolstream/spool_reader.h"
#include "tests/printeraccess/netlib/emulator_fixture.h"
#include "tests/portmon/monitor/installed_names.h"
#include "tests/support/child_process.h"

namespace zk::portmon::test {
namespace {

namespace fs = std::filesystem;
using namespace installed;

// The exchange without what differs from run to run (session values,
// request numbers): one "DIR CLASS.CODE note" line per message.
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

class CardPathTest : public zk::test::EmulatorTest {
 protected:
  static void Ok(const char* program, const std::vector<std::string>& arguments) {
    const auto result = zk::test::RunChild(program, arguments);
    ASSERT_TRUE(result.has_value()) << program;
    ASSERT_EQ(result->exitCode, 0) << program << " " << arguments.front() << "\n" << result->output;
  }

  // The driver, a printer on `port` and its settings; then the sample card
  // printed by the application, which ends as it says.
  static std::optional<zk::test::ChildResult> RunSampleCard(const std::string& port) {
    Ok(ZKSPOOL_PATH, {"add-driver", kDriver, "--driver-file", kDriverFile, "--copy-from", ZK_DRIVER_BUILD_DIR});
    Ok(ZKSPOOL_PATH, {"add-printer", kPrinter, "--driver", kDriver, "--attributes", "0x140"});
    Ok(ZKSPOOL_PATH, {"set-port", kPrinter, port});
    const auto devmode = (zk::sysroot::Root() / "devmode.bin").string();
    const auto value = (zk::sysroot::Root() / "private.bin").string();
    Ok(ZKDEVMODE_PATH, {kPrinter, "--raw-devmode", devmode, "--raw-private", value});
    Ok(ZKSPOOL_PATH, {"set-devmode", kPrinter, devmode});
    Ok(ZKSPOOL_PATH, {"set-data", kPrinter, text::Narrow(settings::kPrivateDevmodeValueName), "--file", value});
    return zk::test::RunChild(ZKCARDAPP_PATH, {"--printer", kPrinter});
  }
  // The sample card printed; the application's output names the spool file.
  static std::string PrintSampleCard(const std::string& port) {
    const auto printed = RunSampleCard(port);
    EXPECT_TRUE(printed.has_value());
    if (!printed) return {};
    EXPECT_EQ(printed->exitCode, 0) << printed->output;
    return printed->output;
  }

  // The planes of both printed sides are those of the spool file the
  // application's output names; one card out, with its stripe.
  static void ExpectSpooledCardPrinted(const std::string& output, const emu::PrinterState& printer) {
    const std::string marker = "spool file: ";
    const auto at = output.find(marker);
    ASSERT_NE(at, std::string::npos) << output;
    const fs::path spoolFile = output.substr(at + marker.size(), output.find('\n', at) - at - marker.size());

    // The planes of each side as the driver wrote them: record type to bytes.
    std::vector<std::map<spool::SpoolRecordType, std::vector<std::uint8_t>>> spooled(1);
    const auto stream = ReadBytes(spoolFile);
    ASSERT_FALSE(spool::ReadSpoolStream(stream, [&](const spool::SpoolRecordView& record) {
      if (record.header.type == spool::SpoolRecordType::REC_END_OF_SIDE) spooled.emplace_back();
      if (record.payload.size() == spool::kPlaneBytes) {
        spooled.back()[record.header.type].assign(record.payload.begin(), record.payload.end());
      }
    }));
    ASSERT_GE(spooled.size(), 2u);

    const std::map<std::uint8_t, spool::SpoolRecordType> kPlaneOfBit{
        {1, spool::SpoolRecordType::REC_PLANE_Y},     {2, spool::SpoolRecordType::REC_PLANE_M},
        {4, spool::SpoolRecordType::REC_PLANE_C},     {8, spool::SpoolRecordType::REC_PLANE_K},
        {64, spool::SpoolRecordType::REC_PLANE_OVERLAY}, {32, spool::SpoolRecordType::REC_PLANE_MASK}};
    const auto sides = printer.PrintedSides();
    ASSERT_EQ(sides.size(), 2u);
    for (std::size_t s = 0; s < 2; ++s) {
      SCOPED_TRACE(s);
      std::map<spool::SpoolRecordType, std::vector<std::uint8_t>> received;
      for (const auto& [bit, data] : sides[s].planes) received[kPlaneOfBit.at(bit)] = data;
      EXPECT_TRUE(received == spooled[s]) << "planes on side " << s + 1 << " differ from the spool file's";
    }
    EXPECT_EQ(printer.Counters()[0], 1u);  // one card out
    EXPECT_FALSE(printer.CardTracks().empty());
  }
};

TEST_F(CardPathTest, TheSampleCardIsPrintedOnTheEmulatedPrinter) {
  emu::PrinterOptions options;
  options.setup.ribbonKind = emu::ribbon::kYmckUv;  // the overlay panel the card needs
  StartPrinter(options);
  Ok(ZKSPOOL_PATH, {"add-monitor", kMonitor, "--library", kMonitorFile});
  Ok(ZKSPOOL_PATH, {"add-port", kMonitor, "ZKNET1", "--type", "printer", "--address", "127.0.0.1"});
  const std::string output = PrintSampleCard("ZKNET1");
  ExpectSpooledCardPrinted(output, printer_->State());
  // The printer logs a reply only after sending it: the exchange is whole
  // once the printing process's session has ended.
  ASSERT_TRUE(printer_->WaitUntilNoSession());

  const std::string golden = std::string(ZK_TEST_DATA_DIR) + "/golden/sample_card.log";
  const std::string exchange = Exchange(printer_->Log().Entries());
  if (std::getenv("ZK_UPDATE_GOLDEN") != nullptr) std::ofstream(golden) << exchange;
  std::ifstream in(golden);
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(exchange, expected.str());
}

// A ribbon the card's settings do not fit, and nobody to answer: after its
// unanswered questions the monitor deletes the job, and the application says
// so instead of calling it printed, though the port's end of the document
// reports the job sent.
TEST_F(CardPathTest, AJobItsMonitorCancelsIsToldDeletedNotPrinted) {
  emu::PrinterOptions options;
  options.setup.ribbonKind = emu::ribbon::kYmck;  // no overlay panel for the card's overlay
  StartPrinter(options);
  Ok(ZKSPOOL_PATH, {"add-monitor", kMonitor, "--library", kMonitorFile});
  Ok(ZKSPOOL_PATH, {"add-port", kMonitor, "ZKNET1", "--type", "printer", "--address", "127.0.0.1"});
  const auto printed = RunSampleCard("ZKNET1");
  ASSERT_TRUE(printed);
  EXPECT_EQ(printed->exitCode, 3) << printed->output;
  EXPECT_NE(printed->output.find("not printed \"Member card\" on " + std::string(kPrinter) + ": job 1 deleted\n"),
            std::string::npos)
      << printed->output;
  EXPECT_EQ(printed->output.find("\nprinted "), std::string::npos) << printed->output;
  EXPECT_TRUE(printer_->State().PrintedSides().empty());
}

TEST_F(CardPathTest, TheSampleCardIsPrintedOnTheEmulatedPrinterOverUsb) {
  const std::string monitor = text::Narrow(product::CurrentBuild().usb.monitorName);
  const std::string library =
      "C:\\Windows\\System32\\" + text::Narrow(product::CurrentBuild().files.usbMonitor) + ".DLL";
  emu::UsbOptions options;
  options.setup.ribbonKind = emu::ribbon::kYmckUv;
  std::string problem;
  auto usb = emu::UsbPrinter::Start(std::move(options), problem);
  ASSERT_TRUE(usb) << problem;
  Ok(ZKSPOOL_PATH, {"add-monitor", monitor, "--library", library});
  Ok(ZKSPOOL_PATH, {"add-port", monitor, "USB001", "--type", "printer", "--usb", "0/0"});
  const std::string output = PrintSampleCard("USB001");
  ExpectSpooledCardPrinted(output, usb->State());
  usb->Stop();
}

}  // namespace
}  // namespace zk::portmon::test
