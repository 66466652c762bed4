// The sample application's print setup around the driver's document sheet:
// the printer on the emulator with its driver and user interface installed,
// the setup run as the application runs it, the card printed with the
// settings chosen; and the same with the sheet as a real window on an X
// server of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <set>

#include "demo/cardapp/print_job.h"
#include "demo/cardapp/print_setup.h"
#include "driver/settings/devmode_codec.h"
#include "driver/settings/driver_settings.h"
#include "platform/desktop/desktop_host.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/monitor_host.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/utf.h"
#include "platform/windows/property_sheet.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/ui_driver.h"
#include "product/product_build.h"
#include "spoolstream/spool_reader.h"
#include "tests/platform/desktop/x_server.h"
#include "tests/platform/windows/await_dialogs.h"
#include "tests/printeraccess/netlib/emulator_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/modal_task.h"
#include "tests/demo/demo_names.h"

namespace zk::demo {

namespace driver = windows::driver;
using spool::SpoolRecordType;

inline const std::string kMonitor = text::Narrow(product::CurrentBuild().tcpIp.monitorName);
inline const std::string kMonitorFile =
    "C:\\Windows\\System32\\" + text::Narrow(product::CurrentBuild().files.tcpIpMonitor) + ".DLL";

inline constexpr int kPrintTab = 1;
inline constexpr int kEncodeTab = 2;

class PrintSetupTest : public test::EmulatorTest {
 protected:
  static void Ok(const char* program, const std::vector<std::string>& arguments) {
    const auto result = test::RunChild(program, arguments);
    ASSERT_TRUE(result.has_value()) << program;
    ASSERT_EQ(result->exitCode, 0) << program << " " << arguments.front() << "\n" << result->output;
  }

  // The printer on the emulator, its driver with its user interface.
  void Install() {
    emu::PrinterOptions options;
    options.setup.ribbonKind = emu::ribbon::kYmckUv;
    StartPrinter(options);
    const std::string graphics = text::Narrow(product::CurrentBuild().files.graphicsDriver) + ".DLL";
    const std::string ui = text::Narrow(product::CurrentBuild().files.driverUi) + ".DLL";
    Ok(ZKSPOOL_PATH, {"add-driver", kDriver, "--driver-file", graphics, "--config-file", ui, "--copy-from",
                      ZK_DRIVER_BUILD_DIR});
    Ok(ZKSPOOL_PATH, {"add-monitor", kMonitor, "--library", kMonitorFile});
    Ok(ZKSPOOL_PATH, {"add-port", kMonitor, "ZKNET1", "--type", "printer", "--address", "127.0.0.1"});
    Ok(ZKSPOOL_PATH, {"add-printer", kPrinter, "--driver", kDriver, "--attributes", "0x140"});
    Ok(ZKSPOOL_PATH, {"set-port", kPrinter, "ZKNET1"});
  }

  // The print setup on a thread of its own, as the application runs it.
  void OpenSetup() {
    auto card = cardapp::ReadCardSettings(text::Widen(kPrinter));
    ASSERT_TRUE(card);
    settings_ = std::move(*card);
    outcome_ = test::ModalTask<cardapp::SetupOutcome>(
        [this] { return cardapp::ChoosePrintSettings(nullptr, text::Widen(kPrinter), settings_); });
  }

  // The card printed with the settings chosen; the spooled job's records.
  std::vector<std::pair<SpoolRecordType, std::size_t>> PrintChosen() {
    const DWORD job = cardapp::PrintCards(text::Widen(kPrinter), settings_, 1, cardapp::StripeData::kText);
    const auto file = spooler::JobSpoolFile(job);
    EXPECT_TRUE(file);
    std::vector<std::uint8_t> stream;
    if (file) {
      std::ifstream in(*file, std::ios::binary);
      stream.assign(std::istreambuf_iterator<char>(in), {});
    }
    spooler::WaitForDespool();
    stream_ = stream;
    std::vector<std::pair<SpoolRecordType, std::size_t>> records;
    EXPECT_FALSE(spool::ReadSpoolStream(stream, [&](const spool::SpoolRecordView& record) {
      records.emplace_back(record.header.type, record.payload.size());
    }));
    return records;
  }

  // The plane records of each side, in stream order.
  static std::vector<std::set<SpoolRecordType>> SpooledPlanes(
      const std::vector<std::pair<SpoolRecordType, std::size_t>>& records) {
    std::vector<std::set<SpoolRecordType>> sides(1);
    for (const auto& [type, size] : records) {
      if (type == SpoolRecordType::REC_END_OF_SIDE) sides.emplace_back();
      if (size == spool::kPlaneBytes) sides.back().insert(type);
    }
    if (sides.back().empty()) sides.pop_back();
    return sides;
  }

  static std::set<std::uint8_t> PlaneBits(const emu::PrintedSide& side) {
    std::set<std::uint8_t> bits;
    for (const auto& [bit, data] : side.planes) bits.insert(bit);
    return bits;
  }

  // The print setup open on the Print page.
  HWND OpenPrintPage() {
    OpenSetup();
    const auto open = test::AwaitDialogs(&driver::OpenDialogs);
    EXPECT_EQ(open.size(), 1u);
    if (open.empty()) return nullptr;
    sheet_ = open[0].handle;
    EXPECT_TRUE(driver::Select(sheet_, kSheetTabId, kPrintTab));
    return driver::ShownPage(sheet_);
  }
  // The printer installed and its print setup open on the Print page.
  HWND ShowPrintPage() {
    Install();
    return OpenPrintPage();
  }
  // Presses `button` of the Print page; the dialog titled `caption` it opened.
  static HWND OpenDialog(HWND print, int button, std::u16string_view caption) {
    EXPECT_TRUE(driver::Press(print, button));
    const auto shown = test::AwaitDialogs([&] {
      auto dialogs = driver::OpenDialogs();
      std::erase_if(dialogs, [&](const auto& d) { return d.caption != caption || !d.enabled; });
      return dialogs;
    });
    return shown.empty() ? nullptr : shown.front().handle;
  }
  // Switches `check` of the Print page on first.
  static HWND OpenDialog(HWND print, int check, int button, std::u16string_view caption) {
    if (!driver::ViewOf(print)->Control(check)->state.checked) {
      EXPECT_TRUE(driver::Press(print, check));
    }
    return OpenDialog(print, button, caption);
  }

  cardapp::CardSettings settings_;
  test::ModalTask<cardapp::SetupOutcome> outcome_;
  std::vector<std::uint8_t> stream_;  // the last job's spool stream
  HWND sheet_ = nullptr;               // the sheet OpenPrintPage opened
};

// The sheet as a real window on an X server of the test's own.
class DesktopPrintSetupTest : public PrintSetupTest {
 protected:
  void SetUp() override {
    if (!test::FindProgram("Xvfb") || !test::FindProgram("xdotool")) {
      GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/packages.txt)";
    }
    std::string problem;
    server_ = test::XServer::Start(problem);
    ASSERT_TRUE(server_) << problem;
    ASSERT_EQ(setenv("DISPLAY", server_->Name().c_str(), 1), 0);
    host_ = desktop::DesktopHost::Start(problem);
    ASSERT_TRUE(host_) << problem;
  }
  void TearDown() override {
    host_.reset();
    unsetenv("DISPLAY");
  }

  std::unique_ptr<test::XServer> server_;
  std::unique_ptr<desktop::DesktopHost> host_;
};

}  // namespace zk::demo
