// The sample application's print setup as a user meets it: the driver's
// document sheet opened on the card's settings, changed, and the card
// printed with those choices through the graphics driver, the spooler and
// the port monitor to the emulated printer. Headless through the window
// model, and as real windows on an X server of the test's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <set>
#include <thread>
#include <atomic>

#include "demo/cardapp/print_job.h"
#include "demo/cardapp/print_setup.h"
#include "driver/settings/devmode_codec.h"
#include "driver/settings/driver_settings.h"
#include "driver/ui/page_controls.h"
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
#include "statusmonitor/main_form.h"
#include "statusmonitor/main_form_ids.h"
#include "statusmonitor/net_status_read.h"
#include "statusmonitor/status_tab.h"
#include "statusmonitor/status_values.h"
#include "platform/windows/gif_frames.h"
#include "platform/windows/picture.h"
#include "printeraccess/common/printer_items.h"
#include "tests/platform/desktop/x_server.h"
#include "tests/platform/windows/await_dialogs.h"
#include "tests/printeraccess/netlib/emulator_fixture.h"
#include "tests/support/child_process.h"
#include "tests/demo/demo_names.h"

namespace zk::demo {
namespace {

namespace driver = windows::driver;
using spool::SpoolRecordType;

const std::string kMonitor = text::Narrow(product::CurrentBuild().tcpIp.monitorName);
const std::string kMonitorFile =
    "C:\\Windows\\System32\\" + text::Narrow(product::CurrentBuild().files.tcpIpMonitor) + ".DLL";

constexpr int kPrintTab = 1;
constexpr int kEncodeTab = 2;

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
    outcome_ = std::async(std::launch::async,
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

  cardapp::CardSettings settings_;
  std::future<cardapp::SetupOutcome> outcome_;
};

TEST_F(PrintSetupTest, WhatTheUserChoosesInTheSheetIsWhatThePrinterPrints) {
  Install();
  OpenSetup();
  const auto open = test::AwaitDialogs(&driver::OpenDialogs);
  ASSERT_EQ(open.size(), 1u);
  const HWND sheet = open[0].handle;
  // Both sides (as the card asks), the front in YMCK instead of YMCK+UV, the
  // back in resin K only; the magnetic stripe encoded, high coercivity.
  ASSERT_TRUE(driver::Select(sheet, kSheetTabId, kPrintTab));
  const HWND print = driver::ShownPage(sheet);
  EXPECT_EQ(driver::ViewOf(print)->Control(ui::print::kBothSides)->state.checked, true);
  ASSERT_TRUE(driver::Select(print, ui::print::kFront.mode, 2));  // "3. YMCK"
  ASSERT_TRUE(driver::Select(print, ui::print::kBack.mode, 1));   // "2. K"
  ASSERT_TRUE(driver::Select(sheet, kSheetTabId, kEncodeTab));
  const HWND encode = driver::ShownPage(sheet);
  EXPECT_EQ(driver::ViewOf(encode)->Control(ui::encode::kMagnetic)->state.checked, true);
  ASSERT_TRUE(driver::Select(encode, ui::encode::kCoercivity, 1));  // "Hi-Co"
  ASSERT_TRUE(driver::Press(sheet, IDOK));
  ASSERT_EQ(outcome_.get(), cardapp::SetupOutcome::kChosen);

  const auto records = PrintChosen();
  const auto planes = SpooledPlanes(records);
  ASSERT_EQ(planes.size(), 2u);
  EXPECT_EQ(planes[0], (std::set<SpoolRecordType>{SpoolRecordType::REC_PLANE_Y, SpoolRecordType::REC_PLANE_M,
                                                  SpoolRecordType::REC_PLANE_C, SpoolRecordType::REC_PLANE_K}));
  EXPECT_EQ(planes[1], std::set<SpoolRecordType>{SpoolRecordType::REC_PLANE_K});
  EXPECT_TRUE(std::any_of(records.begin(), records.end(),
                          [](const auto& r) { return r.first == SpoolRecordType::REC_MAG_TRACK1; }));

  ASSERT_TRUE(printer_->WaitUntilNoSession());
  const auto sides = printer_->State().PrintedSides();
  ASSERT_EQ(sides.size(), 2u);
  EXPECT_TRUE(sides[1].secondSide);  // one card, both sides
  EXPECT_EQ(PlaneBits(sides[0]), (std::set<std::uint8_t>{1, 2, 4, 8}));
  EXPECT_EQ(PlaneBits(sides[1]), std::set<std::uint8_t>{8});
  EXPECT_FALSE(printer_->State().CardTracks().empty());
}

TEST_F(PrintSetupTest, CancelKeepsTheCardsOwnSettings) {
  Install();
  OpenSetup();
  const auto before = settings_.devmode;
  const auto open = test::AwaitDialogs(&driver::OpenDialogs);
  ASSERT_EQ(open.size(), 1u);
  ASSERT_TRUE(driver::Press(open[0].handle, IDCANCEL));
  EXPECT_EQ(outcome_.get(), cardapp::SetupOutcome::kCancelled);
  EXPECT_EQ(settings_.devmode, before);
}

// The same on an X server: the sheet is a real window; a click on the Print
// tab and on "Print on both sides" through the display print each page on
// a card of its own, one side each.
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

TEST_F(DesktopPrintSetupTest, AClickOnThePrintTabAndOnTheSidesReachesThePrintedCard) {
  Install();
  OpenSetup();
  const auto open = test::AwaitDialogs(&driver::OpenDialogs);
  ASSERT_EQ(open.size(), 1u);
  const HWND sheet = open[0].handle;
  const auto window = server_->FindWindow(text::Narrow(open[0].caption));
  ASSERT_TRUE(window);

  // The Print tab, where the renderer draws it.
  const auto layout = windows::LayoutOf(sheet);
  ASSERT_TRUE(layout);
  const auto tabs = std::find_if(layout->items.begin(), layout->items.end(),
                                 [](const DialogItem& item) { return item.id == kSheetTabId; });
  ASSERT_NE(tabs, layout->items.end());
  const auto strip = windows::ItemRect(*tabs);
  const std::vector<std::u16string> titles = driver::ViewOf(sheet)->Control(kSheetTabId)->state.items;
  int tabX = strip.left;
  while (tabX < strip.right && windows::TabAt(sheet, titles, *tabs, windows::TopOrigin(), tabX, strip.top + 5) != kPrintTab) {
    ++tabX;
  }
  ASSERT_LT(tabX, strip.right);
  ASSERT_TRUE(server_->Click(*window, tabX + 3, strip.top + 5));
  HWND print = nullptr;
  ASSERT_TRUE(test::Await([&] {
    const auto view = driver::ViewOf(sheet);
    print = driver::ShownPage(sheet);
    return view && view->pages.size() == 2 && print == view->pages[1];
  })) << "the click on the tab did not show the Print page";

  // "Print on both sides", inside the page where the renderer put it.
  const auto parts = windows::ShownParts(sheet);
  const auto part = std::find_if(parts.begin(), parts.end(), [&](const auto& p) { return p.first == print; });
  ASSERT_NE(part, parts.end());
  const auto pageLayout = windows::LayoutOf(print);
  ASSERT_TRUE(pageLayout);
  const auto both = std::find_if(pageLayout->items.begin(), pageLayout->items.end(),
                                 [](const DialogItem& item) { return item.id == ui::print::kBothSides; });
  ASSERT_NE(both, pageLayout->items.end());
  const auto box = windows::ItemRect(*both, part->second);
  ASSERT_TRUE(server_->Click(*window, (box.left + box.right) / 2, (box.top + box.bottom) / 2));
  ASSERT_TRUE(test::Await([&] { return IsDlgButtonChecked(print, ui::print::kBothSides) != BST_CHECKED; }))
      << "the click on the display did not reach the check box";
  ASSERT_TRUE(driver::Press(sheet, IDOK));
  ASSERT_EQ(outcome_.get(), cardapp::SetupOutcome::kChosen);

  // One side per card: the back page becomes a card of its own.
  PrintChosen();
  ASSERT_TRUE(printer_->WaitUntilNoSession());
  const auto sides = printer_->State().PrintedSides();
  ASSERT_EQ(sides.size(), 2u);
  EXPECT_FALSE(sides[0].secondSide);
  EXPECT_FALSE(sides[1].secondSide);
  EXPECT_EQ(sides[1].card, 2u);
}

// The application itself, as a person starts it on the desktop: its print
// setup is a real window, and Enter there (OK) prints the card.
TEST_F(DesktopPrintSetupTest, TheApplicationsPrintSetupIsARealWindow) {
  Install();
  test::ChildOptions options;
  options.environment = {"DISPLAY=" + server_->Name(), std::string(desktop::kDesktopVariable) + "=1"};
  auto app = test::ChildProcess::Start(ZKCARDAPP_PATH, {"--printer", kPrinter, "--setup"}, options);
  ASSERT_TRUE(app);
  const auto window = server_->FindWindow("Properties");
  ASSERT_TRUE(window) << "the print setup did not show on the display";
  ASSERT_TRUE(server_->Click(*window, 8, 8));
  ASSERT_TRUE(server_->XdoTool({"key", "Return"}));
  const auto result = app->Wait();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->exitCode, 0) << result->output;
  EXPECT_NE(result->output.find("spool file: "), std::string::npos) << result->output;
  ASSERT_TRUE(printer_->WaitUntilNoSession());
  EXPECT_EQ(printer_->State().PrintedSides().size(), 2u);
}

// The demo's end: after the printed card, the status monitor's window is a
// real window on the display, and its status tab shows the emulated
// printer's counter and ribbon as the printer reports them, drawn as the
// renderer draws the tab.
TEST_F(DesktopPrintSetupTest, AfterThePrintedCardTheStatusMonitorsRealWindowShowsItsCounterAndRibbon) {
  Install();
  auto card = cardapp::ReadCardSettings(text::Widen(kPrinter));
  ASSERT_TRUE(card);
  settings_ = std::move(*card);
  PrintChosen();
  ASSERT_TRUE(printer_->WaitUntilNoSession());
  ASSERT_EQ(printer_->State().Counters()[1], 1u);
  // What the printer reports, decoded as the status monitor decodes it.
  const std::uint8_t asked[] = {printer::status::kRibbonKind, printer::status::kRibbonRemaining,
                                printer::status::kCounterSinceReset};
  statmon::SettingsRecord reported;
  statmon::ApplyStatusReply(printer_->State().ReadItems(emu::ItemClass::kStatus, asked, emu::SettingSet::kCurrent),
                            reported);
  ASSERT_EQ(reported.cardCount, 1);

  statmon::MonitorState state;
  state.netLibraryPresent = true;
  std::atomic<HWND> shown{nullptr};
  std::promise<bool> loaded;
  std::thread ui([&] {
    statmon::MainForm form(state, {statmon::StartMode::kNormal, {}, ZK_STATUS_PICTURES, true, {}});
    const bool ok = form.Load();
    shown = form.Window();
    loaded.set_value(ok);
    if (ok) form.Run();
  });
  const bool started = loaded.get_future().get();
  const HWND window = shown.load();
  const auto end = [&] {
    PostMessageW(window, WM_ENDSESSION, 1, 0);
    ui.join();
  };
  if (!started) {
    ui.join();
    FAIL() << "the status monitor did not start";
  }
  const auto text = [&](int id) {
    const auto view = driver::ViewOf(window);
    return view ? view->Text(id) : std::u16string();
  };
  EXPECT_TRUE(test::Await([&] { return text(statmon::status_tab::kCardCount) == u" 1"; }));
  EXPECT_EQ(text(statmon::status_tab::kPrintsLeft), statmon::SpacedNumber(reported.ribbonRemaining));
  EXPECT_EQ(driver::ViewOf(window)->Control(statmon::form::kStatusPrinters)->state.items,
            std::vector<std::u16string>{u"NET:ZK-710"});
  const auto ribbon = windows::DecodeGifFile(std::filesystem::path(ZK_STATUS_PICTURES) /
                                             std::u16string(statmon::RibbonPicture(reported.ribbonType)));
  const auto ribbonShown = windows::ShownFrame(GetDlgItem(window, statmon::status_tab::kRibbon));
  ASSERT_TRUE(ribbon && ribbonShown);
  EXPECT_EQ(ribbonShown->rgba, ribbon->front().rgba);

  // The display shows the tab as the renderer draws it.
  const auto xwindow = server_->FindWindow("ZK-710ステータスモニタ");
  ASSERT_TRUE(xwindow) << "the status monitor's window did not show on the display";
  EXPECT_TRUE(test::Await([&] {
    const auto shot = server_->Screenshot(*xwindow);
    const auto drawn = windows::RenderDialog(window);
    return shot && drawn && shot->width == drawn->width && shot->rgb == drawn->rgb;
  })) << "the display does not show the status tab as drawn";
  end();
}

}  // namespace
}  // namespace zk::demo
