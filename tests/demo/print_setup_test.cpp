// The sample application's print setup as a user meets it: the driver's
// document sheet opened on the card's settings, changed, and the card
// printed with those choices through the graphics driver, the spooler and
// the port monitor to the emulated printer. Headless through the window
// model, and as real windows on an X server of the test's own.
#include "tests/demo/print_setup_fixture.h"

#include <atomic>
#include <filesystem>
#include <thread>

#include "driver/ui/area_rules.h"
#include "driver/ui/lut_rules.h"
#include "driver/ui/page_controls.h"
#include "driver/ui/print_dialogs.h"
#include "platform/windows/common_dialogs.h"
#include "platform/windows/gif_frames.h"
#include "platform/windows/picture.h"
#include "printeraccess/common/printer_items.h"
#include "printeraccess/netlib/request_messages.h"
#include "statusmonitor/main_form.h"
#include "statusmonitor/main_form_ids.h"
#include "statusmonitor/net_status_read.h"
#include "statusmonitor/status_tab.h"
#include "statusmonitor/status_values.h"
#include "statusmonitor/text_routines.h"
#include "tests/driver/ui/preview_pixels.h"
#include "tests/support/ui_user.h"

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

// A printing area and a look-up table chosen in the Print page's dialogs
// reach the printed card: the table turns all cyan into one level, and the
// area keeps the front's rectangle free of ink.
TEST_F(PrintSetupTest, AnAreaAndALookUpTableChosenInTheDialogsShowOnThePrintedCard) {
  constexpr std::uint8_t kCyanLevel = 77;
  std::string table;
  for (int curve = 0; curve < 4; ++curve) {  // yellow, magenta, cyan, black
    for (int input = 0; input < 256; ++input) table += std::to_string(curve == 2 ? kCyanLevel : input) + ",";
  }
  const auto tableFile = *sysroot::HostPath(u"C:\\Luts\\cyan.csv");
  std::filesystem::create_directories(tableFile.parent_path());
  std::ofstream(tableFile, std::ios::binary) << table;

  const HWND print = ShowPrintPage();
  ASSERT_NE(print, nullptr);
  ASSERT_TRUE(driver::Select(print, ui::print::kFront.mode, 2));  // "3. YMCK"

  // 10.00, 5.00 mm, 20.00 × 10.00 mm, no YMCK ink on the front: in dots
  // 118, 59, 236 × 118.
  const HWND area = OpenDialog(print, ui::print::kAreaEnabled, ui::print::kAreaSettings, u"Printing area");
  ASSERT_NE(area, nullptr);
  ASSERT_TRUE(driver::Type(area, ui::kAreaX, u"10.00"));
  ASSERT_TRUE(driver::Type(area, ui::kAreaY, u"5.00"));
  ASSERT_TRUE(driver::Type(area, ui::kAreaWidth, u"20.00"));
  ASSERT_TRUE(driver::Type(area, ui::kAreaHeight, u"10.00"));
  ASSERT_TRUE(driver::Select(area, ui::area::kInk, 1));  // "2. YMCK"
  ASSERT_TRUE(driver::Press(area, ui::area::kAdd));
  ASSERT_TRUE(driver::Press(area, IDOK));
  ASSERT_TRUE(windows::AwaitIdle(print));

  const HWND lut = OpenDialog(print, ui::print::kLutEnabled, ui::print::kLutSettings, u"Look up table");
  ASSERT_NE(lut, nullptr);
  ASSERT_TRUE(driver::Type(lut, ui::kLutNameEdit, u"Cyan"));
  {
    test::UiUser user;
    user.Expect(u"Open", [](const driver::DialogView& d) {
      EXPECT_TRUE(driver::Type(d.handle, kFileNameField, u"C:\\Luts\\cyan.csv"));
      EXPECT_TRUE(driver::Press(d.handle, IDOK));
    });
    ASSERT_TRUE(driver::Press(lut, ui::kLutSelectButton));
    ASSERT_TRUE(user.AnswerAll());
    ASSERT_TRUE(windows::AwaitIdle(lut));
  }
  ASSERT_TRUE(driver::Press(lut, ui::lut::kAdd));
  const int row = static_cast<int>(driver::ViewOf(lut)->Control(ui::lut::kList)->state.cells.size()) - 1;
  ASSERT_TRUE(driver::CheckRow(lut, ui::lut::kList, row));
  ASSERT_TRUE(driver::Press(lut, IDOK));
  ASSERT_TRUE(windows::AwaitIdle(print));

  ASSERT_TRUE(driver::Press(sheet_, IDOK));
  ASSERT_EQ(outcome_.get(), cardapp::SetupOutcome::kChosen);
  PrintChosen();
  ASSERT_TRUE(printer_->WaitUntilNoSession());
  const auto sides = printer_->State().PrintedSides();
  ASSERT_FALSE(sides.empty());
  EXPECT_FALSE(sides[0].secondSide);
  ASSERT_EQ(sides[0].planes.count(net::kPlaneCyan), 1u);
  const auto& cyan = sides[0].planes.at(net::kPlaneCyan);
  ASSERT_EQ(cyan.size(), spool::kPlaneBytes);
  std::size_t inside = 0, outside = 0, other = 0;
  for (std::size_t y = 0; y < spool::kPlaneRows; ++y) {
    for (std::size_t x = 0; x < spool::kPlaneRowBytes; ++x) {
      const std::uint8_t dot = cyan[y * spool::kPlaneRowBytes + x];
      const bool inArea = x >= 118 && x < 118 + 236 && y >= 59 && y < 59 + 118;
      if (inArea && dot == 0) ++inside;
      else if (!inArea && dot == kCyanLevel) ++outside;
      else ++other;
    }
  }
  EXPECT_EQ(inside, 236u * 118u);
  EXPECT_EQ(other, 0u);
  EXPECT_EQ(outside, spool::kPlaneBytes - 236u * 118u);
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
  const driver::ControlView tabView = *driver::ViewOf(sheet)->Control(kSheetTabId);
  int tabX = strip.left;
  while (tabX < strip.right &&
         windows::TabHitAt(sheet, tabView, *tabs, windows::TopOrigin(), tabX, strip.top + 5).tab != kPrintTab) {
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

// The colour dialog as a real window: its brightness slider dragged on the
// display, and the preview the display shows is bitmap 200 through the
// printed colour adjustment at the slider's new place.
TEST_F(DesktopPrintSetupTest, DraggingAColourSliderChangesThePreviewOnTheDisplay) {
  const HWND print = ShowPrintPage();
  ASSERT_NE(print, nullptr);
  const HWND dialog = OpenDialog(print, ui::print::kColorEnabled, ui::print::kColorSettings, u"Color");
  ASSERT_NE(dialog, nullptr);
  const auto window = server_->FindWindow("Color");
  ASSERT_TRUE(window) << "the colour dialog did not show on the display";
  const auto layout = windows::LayoutOf(dialog);
  ASSERT_TRUE(layout);
  const auto slider = *std::find_if(layout->items.begin(), layout->items.end(),
                                    [](const DialogItem& i) { return i.id == ui::color::kBrightness; });
  const auto state = [&] { return driver::ViewOf(dialog)->Control(ui::color::kBrightness)->state; };
  const auto box = ui::test::PreviewBox(dialog);
  const auto shownPreview = [&] {
    const auto shot = server_->Screenshot(*window);
    return shot ? ui::test::PreviewShown(*shot, box) : std::vector<std::uint8_t>{};
  };
  const auto adjusted = [](LONG brightness) {
    return ui::test::PreviewExpected({1, brightness, 0, {10, 10, 10}, {0, 0, 0}});
  };
  ASSERT_EQ(state().position, 0);
  EXPECT_TRUE(test::Await([&] { return shownPreview() == adjusted(0); }))
      << "the display does not show the neutral preview";

  const auto thumb = windows::TrackbarThumb(state(), slider, windows::TopOrigin());
  auto target = state();
  target.position = 60;
  const auto there = windows::TrackbarThumb(target, slider, windows::TopOrigin());
  const int y = (thumb.top + thumb.bottom) / 2;
  const std::string id = std::to_string(*window);
  ASSERT_TRUE(server_->XdoTool({"mousemove", "--sync", "--window", id, std::to_string((thumb.left + thumb.right) / 2),
                                std::to_string(y), "mousedown", "1", "mousemove", "--sync", "--window", id,
                                std::to_string((there.left + there.right) / 2), std::to_string(y), "mouseup", "1"}));
  ASSERT_TRUE(test::Await([&] { return state().position > 40; })) << state().position;
  // The field beside the slider shows the value once the dialog has heard
  // of the move, a moment after the slider has it.
  LONG moved = 0;
  EXPECT_TRUE(test::Await([&] {
    moved = state().position;
    return driver::ViewOf(dialog)->Text(ui::color::kBrightnessText) == text::Widen(std::to_string(moved));
  })) << text::Narrow(driver::ViewOf(dialog)->Text(ui::color::kBrightnessText)) << " for " << moved;
  EXPECT_TRUE(test::Await([&] { return shownPreview() == adjusted(moved); }))
      << "the display's preview did not follow the slider to " << moved;
  EXPECT_NE(adjusted(moved), adjusted(0));

  ASSERT_TRUE(driver::Press(dialog, IDCANCEL));
  ASSERT_TRUE(windows::AwaitIdle(print));
  ASSERT_TRUE(driver::Press(sheet_, IDCANCEL));
  EXPECT_EQ(outcome_.get(), cardapp::SetupOutcome::kCancelled);
}

// The application asked for the desktop where there is no display: it says
// so and ends with its failure code, printing nothing, rather than wait for
// an answer from a sheet no one can see.
TEST_F(PrintSetupTest, AskedForTheDesktopOnNoDisplayTheApplicationSaysSoAndPrintsNothing) {
  Install();
  const auto said = test::RunChildKeepingError(
      ZKCARDAPP_PATH, {"--printer", kPrinter, "--setup"}, std::filesystem::path(sysroot::Root()) / "stderr.txt",
      {.environment = {std::string(desktop::kDesktopVariable) + "=1", "DISPLAY", "WAYLAND_DISPLAY", "ZK_UI_DRIVER"}},
      std::chrono::seconds(15));
  ASSERT_TRUE(said) << "the application did not end";
  EXPECT_EQ(said->exitCode, 1) << said->output << said->error;
  EXPECT_EQ(said->output, "");
  EXPECT_NE(said->error.find("asks for the display (DISPLAY is not set)"), std::string::npos) << said->error;
  EXPECT_TRUE(printer_->State().PrintedSides().empty());
}

// The application itself, as a person starts it on the desktop: its print
// setup is a real window, and Enter there (OK) prints the card.
TEST_F(DesktopPrintSetupTest, TheApplicationsPrintSetupIsARealWindow) {
  Install();
  test::ChildOptions options;
  options.environment = {"DISPLAY=" + server_->Name(), std::string(desktop::kDesktopVariable) + "=1"};
  options.endsWithTest = true;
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
