// The sample application's print setup as a user meets it: the driver's
// document sheet opened on the card's settings, changed, and the card
// printed with those choices through the graphics driver, the spooler and
// the port monitor to the emulated printer. Headless through the window
// model, and as real windows on an X server of the test's own.
#include "tests/demo/print_setup_fixture.h"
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
#include "tests/platform/desktop/x_server.h"
#include "tests/platform/windows/await_dialogs.h"
#include "tests/printeraccess/netlib/emulator_fixture.h"
#include "tests/support/child_process.h"
#include "tests/demo/demo_names.h"

namespace zk::demo {
namespace {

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

}  // namespace
}  // namespace zk::demo
