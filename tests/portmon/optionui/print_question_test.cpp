// A real print job whose printer asks the user, all across processes: the
// spooler stand-in despools a card through the TCP/IP or the USB monitor
// library to the emulated printer, whose door opens at the film print; the
// monitor's question goes through the manager service to the listener in its
// host program, and this process, acting as the user through the host's
// test driver, reads the dialog and answers it.
#include "emulator/network_printer.h"
#include "emulator/printer_conditions.h"
#include "platform/clock/clock.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/monitor_events.h"
#include "portmon/optionui/listener_templates.h"
#include "printeraccess/netlib/request_messages.h"
#include "tests/platform/windows/await_dialogs.h"
#include "tests/portmon/monitor/monitor_fixture.h"
#include "tests/portmon/monitor/parser_fixture.h"
#include "tests/portmon/monitor/usb_monitor_fixture.h"
#include "tests/portmon/optionui/listener_session.h"
#include "tests/printeraccess/netlib/emulator_fixture.h"
#include "tests/support/quick_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace zk::portmon::test {
namespace {

using optionui::kCancelButton;
using optionui::kIgnoreButton;
using optionui::kRetryButton;

struct Answer {
  const char* name;
  int button;
  bool printed;  // Retry: the door is shut again and the card printed
};

constexpr Answer kAnswers[] = {
    {"retry", kRetryButton, true},
    {"cancel", kCancelButton, false},
};

std::vector<std::string> JobControls() {
  std::vector<std::string> controls;
  for (const auto& line : spooler::ReadMonitorEvents()) {
    if (line.rfind("SetJobW", 0) == 0) controls.push_back(line.substr(line.find(" command=") + 9));
  }
  return controls;
}

// A one-sided card whose printer's door opens as the film print comes (and
// is shut by the next command), answered by the user with each answer.
// `start` starts the transport's emulated printer with the given setup and
// returns it; `spool` spools the card's bytes and returns the job.
template <class StartPrinter, class Spool>
void AnswerTheOpenDoor(zk::test::ListenerSession& listener, StartPrinter start, Spool spool) {
  StreamBuilder stream;
  stream.Job(16).Plane(spool::SpoolRecordType::REC_PLANE_K).EndSide().EndJob();
  const auto bytes = stream.Bytes();

  for (const Answer& answer : kAnswers) {
    SCOPED_TRACE(answer.name);
    emu::PrinterSetup setup;
    setup.conditions.push_back(
        {static_cast<std::uint8_t>(net::DeviceCommand::kPrintOnFilm), 1, emu::condition::kDoorOpen, 1});
    auto& printer = start(setup);
    spooler::ClearMonitorEvents();

    const DWORD job = spool(std::string(bytes.begin(), bytes.end()));
    const auto open = zk::test::AwaitDialogs([&] { return listener.user->OpenDialogs(); });
    ASSERT_EQ(open.size(), 1u);
    const auto& dialog = open[0];
    EXPECT_EQ(dialog.caption, product::CurrentBuild().shown.optionUiCaption);
    EXPECT_EQ(dialog.Text(optionui::kMessageText), u"プリンタドアが開いています");
    EXPECT_EQ(dialog.Text(optionui::kPrinterLineText), u"Printer : " + std::u16string(kPrinter));
    EXPECT_EQ(dialog.Text(optionui::kStatusLineText), u"Status  : 0x0102D100");
    ASSERT_NE(dialog.Control(kRetryButton), nullptr);
    ASSERT_NE(dialog.Control(kCancelButton), nullptr);
    EXPECT_TRUE(dialog.Control(kRetryButton)->enabled);
    EXPECT_EQ(dialog.Control(kIgnoreButton), nullptr);
    // Nothing is printed while the question is open.
    EXPECT_TRUE(printer.State().PrintedSides().empty());

    ASSERT_TRUE(listener.user->Press(dialog.handle, answer.button));
    spooler::WaitForDespool();
    EXPECT_TRUE(listener.user->OpenDialogs().empty());
    EXPECT_EQ(printer.State().PrintedSides().size(), answer.printed ? 1u : 0u);
    const auto jobs = spooler::PrinterJobs(kPrinter);
    EXPECT_EQ(std::find(jobs.begin(), jobs.end(), job) != jobs.end(), answer.printed);
    EXPECT_EQ(spooler::JobSpoolFile(job).has_value(), answer.printed);
    const std::vector<std::string> deleted{"DELETE", "SENT_TO_PRINTER"};
    const std::vector<std::string> finished{"SENT_TO_PRINTER"};
    EXPECT_EQ(JobControls(), answer.printed ? finished : deleted);
    printer.Stop();
  }
}

// A printed job stays in the queue, so a finished job and a deleted one differ.
constexpr DWORD kKeepPrinted = PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS;

class PrintQuestionTest : public MonitorTest {
 protected:
  void SetUp() override {
    MonitorTest::SetUp();
    PortProperty printerPort;
    printerPort.SetPortType(static_cast<std::uint32_t>(PortType::kPrinter));
    printerPort.SetIpv4(0x7F000001);
    ASSERT_EQ(AddPort(u"ZKNET1", printerPort), ERROR_SUCCESS);
    AddPrinterOn(u"ZKNET1", kKeepPrinted);
    const std::string problem = listener_.Start("print-question");
    ASSERT_TRUE(problem.empty()) << problem;
  }

  zk::test::ListenerSession listener_;
};

TEST_F(PrintQuestionTest, TheUserAnswersADoorOpenedWhilePrinting) {
  // The monitor's waits between polls pass at once; the peers answer in real time.
  zk::test::QuickClock clock;
  ScopedClock quick(clock);
  std::unique_ptr<emu::NetworkPrinter> printer;
  AnswerTheOpenDoor(
      listener_,
      [&](const emu::PrinterSetup& setup) -> emu::NetworkPrinter& {
        emu::PrinterOptions options;
        options.setup = setup;
        std::string problem;
        printer = zk::test::StartSettingsPrinter(options, problem);
        if (!printer) throw std::runtime_error("the emulator did not start: " + problem);
        return *printer;
      },
      [](const std::string& bytes) { return SpoolJob(bytes); });
}

// The USB monitor sends to a server name of its own, which the same
// listener host answers.
class UsbPrintQuestionTest : public UsbMonitorTest {
 protected:
  void SetUp() override {
    UsbMonitorTest::SetUp();
    ASSERT_EQ(AddUsbPort(u"USB001"), ERROR_SUCCESS);
    AddPrinterOn(u"USB001", kKeepPrinted);
    const std::string problem = listener_.Start("usb-print-question");
    ASSERT_TRUE(problem.empty()) << problem;
  }

  zk::test::ListenerSession listener_;
};

TEST_F(UsbPrintQuestionTest, TheUserAnswersADoorOpenedWhilePrintingOverUsb) {
  AnswerTheOpenDoor(
      listener_,
      [&](const emu::PrinterSetup& setup) -> emu::UsbPrinter& {
        StartUsbPrinter(emu::UsbOptions{.setup = setup});
        return *printer_;
      },
      [](const std::string& bytes) { return SpoolJob(bytes); });
}

}  // namespace
}  // namespace zk::portmon::test
