// The card scenarios through the real USB monitor library on a USB port to
// the emulated printer's USB front, with the outside libraries' stand-ins of
// the USB build and a real manager service and question server: each row's
// commands are compared with its golden log under golden/usb/, and the
// questions, port statuses, job controls and outside calls with the row's,
// as the TCP/IP scenarios are.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "platform/system/identity.h"
#include "platform/text/utf.h"
#include "printeraccess/common/usb_commands.h"
#include "printeraccess/usblib/command_names.h"
#include "tests/portmon/monitor/card_scenario_checks.h"
#include "tests/portmon/monitor/usb_monitor_fixture.h"
#include "tests/portmon/runtime/peer_processes.h"

namespace zk::portmon::test {
namespace {

// Rows that only the network has: none so far.
const std::set<std::string> kNetworkOnly{};

std::string Hex(std::span<const std::uint8_t> bytes) {
  std::string text;
  for (const std::uint8_t b : bytes) {
    char hex[4];
    std::snprintf(hex, sizeof hex, " %02X", b);
    text += hex;
  }
  return text;
}

// One line a command: its log name and command block; the pages of MODE
// SELECT in full, other data out by its length.
std::string Exchange(const std::vector<emu::ReceivedUsbCommand>& commands) {
  std::string out;
  for (const auto& c : commands) {
    if (c.cdb.empty()) continue;
    out += std::string(usb::CommandNameOf(c.cdb[0])) + Hex(c.cdb);
    if (c.cdb[0] == usbcmd::kModeSelect) {
      out += " |" + Hex(c.dataOut);
    } else if (!c.dataOut.empty()) {
      out += " | " + std::to_string(c.dataOut.size()) + " bytes";
    }
    out += "\n";
  }
  return out;
}

const OutsideNames LibraryName = BuildOutsideNames(product::CurrentBuild().files.usbContactlessIc,
                                                    product::CurrentBuild().files.usbContactIc,
                                                    product::CurrentBuild().files.usbUserHook);

class UsbCardScenarioTest : public UsbMonitorTest {};

TEST_F(UsbCardScenarioTest, CardsOnTheEmulatedPrinterOverUsb) {
  ASSERT_EQ(AddUsbPort(u"USB001"), ERROR_SUCCESS);
  AddPrinterOn(u"USB001");
  auto manager = zk::test::StartManager();
  ASSERT_TRUE(manager) << "the manager service did not start";
  const std::string questionLog = (sysroot_.Path() / "questions.log").string();
  const std::string server(text::Narrow(product::CurrentBuild().usb.optionUiServer));
  // The job information names a user of its own, the same on every machine.
  system::SetUserName(u"card user");

  for (const CardScenario& row : CardScenarios()) {
    if (kNetworkOnly.contains(row.name)) continue;
    SCOPED_TRACE(row.name);
    emu::UsbOptions options{.keepReceived = true};
    if (row.printer) row.printer(options.setup);
    StartUsbPrinter(std::move(options));

    SetOutsideScripts(row, LibraryName);
    std::remove(questionLog.c_str());
    auto answering =
        row.listener ? zk::test::StartServing(ZK_QUESTION_SERVER_PATH,
                                              {"--name", server, "--log", questionLog, "--answer",
                                               std::to_string(row.answer), "--after", "1"},
                                              "ready")
                     : std::nullopt;
    ASSERT_TRUE(answering || !row.listener) << "the question server did not start";
    spooler::ClearMonitorEvents();

    StreamBuilder stream;
    row.card(stream);
    const auto bytes = stream.Bytes();
    PrintJob(std::string(bytes.begin(), bytes.end()));

    ExpectRowOutcome(row, questionLog, LibraryName, printer_->State());
    ExpectGoldenExchange(std::filesystem::path(ZK_TEST_DATA_DIR) / "golden" / "usb" / (std::string(row.name) + ".log"),
                         Exchange(printer_->Received()));
    answering.reset();
    printer_->Stop();
    printer_.reset();
  }
  system::SetUserName(std::nullopt);
}

}  // namespace
}  // namespace zk::portmon::test
