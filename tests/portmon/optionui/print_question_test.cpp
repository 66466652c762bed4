// A real print job whose printer asks the user, all across processes: the
// spooler stand-in despools a card through the TCP/IP or the USB monitor
// library to the emulated printer, whose door opens at the film print; the
// monitor's question goes through the manager service to the listener in its
// host program, and this process, acting as the user through the host's
// test driver, reads the dialog and answers it; and once more with the host
// on an X server, the user answering through the display.
#include "emulator/network_printer.h"
#include "emulator/printer_conditions.h"
#include "platform/desktop/desktop_host.h"
#include "platform/image/png_writer.h"
#include "platform/text/utf.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/clock/clock.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/monitor_calls.h"
#include "platform/spooler/monitor_events.h"
#include "platform/windows/images.h"
#include "portmon/optionui/listener_templates.h"
#include "printeraccess/netlib/request_messages.h"
#include "tests/platform/desktop/x_server.h"
#include "tests/platform/windows/await_dialogs.h"
#include "tests/portmon/monitor/monitor_fixture.h"
#include "tests/portmon/monitor/parser_fixture.h"
#include "tests/portmon/monitor/usb_monitor_fixture.h"
#include "tests/portmon/optionui/listener_session.h"
#include "tests/printeraccess/netlib/emulator_fixture.h"
#include "tests/support/quick_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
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
    const std::string problem = listener_.Start("print-question", listenerEnvironment_);
    ASSERT_TRUE(problem.empty()) << problem;
  }

  // A card whose printer's door opens as the film print comes, and is shut
  // by the next command; the job spooled.
  DWORD SpoolDoorOpenJob(std::unique_ptr<emu::NetworkPrinter>& printer) {
    StreamBuilder stream;
    stream.Job(16).Plane(spool::SpoolRecordType::REC_PLANE_K).EndSide().EndJob();
    const auto bytes = stream.Bytes();
    emu::PrinterOptions options;
    options.setup.conditions.push_back(
        {static_cast<std::uint8_t>(net::DeviceCommand::kPrintOnFilm), 1, emu::condition::kDoorOpen, 1});
    std::string problem;
    printer = zk::test::StartSettingsPrinter(options, problem);
    EXPECT_TRUE(printer) << problem;
    spooler::ClearMonitorEvents();
    return printer ? SpoolJob(std::string(bytes.begin(), bytes.end())) : 0;
  }

  zk::test::ListenerSession listener_;
  std::vector<std::string> listenerEnvironment_;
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

// The user deletes the job from the queue while its question is up: the
// question goes off the desktop with it, the monitor's wait ends as by
// Cancel, and nothing is printed.
TEST_F(PrintQuestionTest, AJobDeletedWhileItsQuestionIsUpTakesTheQuestionWithIt) {
  zk::test::QuickClock clock;
  ScopedClock quick(clock);
  std::unique_ptr<emu::NetworkPrinter> printer;
  const DWORD job = SpoolDoorOpenJob(printer);
  ASSERT_NE(job, 0u);
  ASSERT_EQ(zk::test::AwaitDialogs([&] { return listener_.user->OpenDialogs(); }).size(), 1u);

  HANDLE user = nullptr;
  ASSERT_TRUE(OpenPrinterW(kPrinter, &user, nullptr));
  EXPECT_TRUE(SetJobW(user, job, 0, nullptr, JOB_CONTROL_DELETE));
  ClosePrinter(user);
  spooler::WaitForDespool();
  EXPECT_TRUE(listener_.user->OpenDialogs().empty());
  EXPECT_TRUE(printer->State().PrintedSides().empty());
  const auto jobs = spooler::PrinterJobs(kPrinter);
  EXPECT_EQ(std::find(jobs.begin(), jobs.end(), job), jobs.end());
  EXPECT_FALSE(spooler::JobSpoolFile(job).has_value());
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

// The same question on an X server of the test's own: the listener's host
// shows it as a real window, which looks exactly as the renderer draws the
// dialog, and the user's click on Retry through the display lets the card
// print.
class DesktopQuestionTest : public PrintQuestionTest {
 protected:
  void SetUp() override {
    if (!zk::test::FindProgram("Xvfb") || !zk::test::FindProgram("xdotool")) {
      GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/packages.txt)";
    }
    std::string problem;
    server_ = zk::test::XServer::Start(problem);
    ASSERT_TRUE(server_) << problem;
    listenerEnvironment_ = {std::string(desktop::kDesktopVariable) + "=1", "DISPLAY=" + server_->Name()};
    PrintQuestionTest::SetUp();
  }

  std::unique_ptr<zk::test::XServer> server_;
};

INT_PTR Shown(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

// The picture the renderer draws of a Retry/Cancel question showing `seen`'s
// texts, made in this process from the listener's own template.
std::optional<windows::RenderedWindow> RenderQuestion(const windows::driver::DialogView& seen) {
  // Its icon is the listener's own, as this program's.
  windows::SetProgramImages(&optionui::ListenerImage);
  const DialogTemplate* form = optionui::FindTemplate(*optionui::TemplateForKind(1));
  HWND dialog = CreateDialogIndirectParamW(nullptr, form, nullptr, &Shown, 0);
  if (dialog == nullptr) return std::nullopt;
  for (int id : {optionui::kMessageText, optionui::kPrinterLineText, optionui::kStatusLineText}) {
    SetDlgItemTextW(dialog, id, seen.Text(id).c_str());
  }
  ShowWindow(dialog, SW_SHOW);
  auto picture = windows::RenderDialog(dialog);
  DestroyWindow(dialog);
  windows::SetProgramImages(nullptr);
  return picture;
}

TEST_F(DesktopQuestionTest, TheQuestionIsARealWindowAndRetryClickedOnTheDisplayPrints) {
  zk::test::QuickClock clock;
  ScopedClock quick(clock);
  std::unique_ptr<emu::NetworkPrinter> printer;
  const DWORD job = SpoolDoorOpenJob(printer);
  ASSERT_TRUE(printer);
  const auto open = zk::test::AwaitDialogs([&] { return listener_.user->OpenDialogs(); });
  ASSERT_EQ(open.size(), 1u);
  const auto expected = RenderQuestion(open[0]);
  ASSERT_TRUE(expected);

  const auto window = server_->FindWindow(text::Narrow(product::CurrentBuild().shown.optionUiCaption));
  ASSERT_TRUE(window);
  // Pixel for pixel what the renderer draws, once the host has painted it.
  std::optional<windows::RenderedWindow> shot;
  const bool same = zk::test::Await([&] {
    shot = server_->Screenshot(*window);
    return shot && shot->width == expected->width && shot->height == expected->height && shot->rgb == expected->rgb;
  });
  if (!same && shot) {
    const auto folder = sysroot_.Path();
    png::WritePngFile(folder / "shown.png", {shot->width, shot->height, png::PixelFormat::kRgb, shot->rgb});
    png::WritePngFile(folder / "drawn.png", {expected->width, expected->height, png::PixelFormat::kRgb, expected->rgb});
  }
  ASSERT_TRUE(same) << "the window differs from the renderer's picture; see " << sysroot_.Path();

  const auto* form = optionui::FindTemplate(*optionui::TemplateForKind(1));
  const auto retry = std::find_if(form->items.begin(), form->items.end(),
                                  [](const DialogItem& item) { return item.id == kRetryButton; });
  ASSERT_NE(retry, form->items.end());
  const auto box = windows::ItemRect(*retry);
  ASSERT_TRUE(server_->Click(*window, (box.left + box.right) / 2, (box.top + box.bottom) / 2));
  ASSERT_TRUE(zk::test::Await([&] { return listener_.user->OpenDialogs().empty(); }))
      << "the click on the display did not answer the question";
  spooler::WaitForDespool();
  EXPECT_EQ(printer->State().PrintedSides().size(), 1u);
  EXPECT_EQ(JobControls(), std::vector<std::string>{"SENT_TO_PRINTER"});
  const auto jobs = spooler::PrinterJobs(kPrinter);
  EXPECT_NE(std::find(jobs.begin(), jobs.end(), job), jobs.end());
  printer->Stop();
}

}  // namespace
}  // namespace zk::portmon::test
