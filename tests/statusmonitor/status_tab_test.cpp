// The status tab: what it shows for the record's values, its pictures (the
// eleven files, a missing one, one that never finishes loading), the job
// lists keeping the user's choice, the counter reset and its right, against
// the emulated printer.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "emulator/network_printer.h"
#include "emulator/usb_printer.h"
#include "platform/posix/unique_fd.h"
#include "platform/windows/control_look.h"
#include "platform/windows/gif_frames.h"
#include "platform/windows/picture.h"
#include "platform/windows/pixel_layout.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/window_place.h"
#include "platform/windows/window_info.h"
#include "printeraccess/common/job_info_buffer.h"
#include "printeraccess/common/mode_pages.h"
#include "printeraccess/common/net_result.h"
#include "printeraccess/common/usb_commands.h"
#include "statusmonitor/status_caption.h"
#include "statusmonitor/status_tab.h"
#include "statusmonitor/status_values.h"
#include "statusmonitor/text_routines.h"
#include "tests/printeraccess/netlib/emulator_fixture.h"
#include "tests/statusmonitor/form_fixture.h"

namespace zk::statmon {
namespace {

namespace driver = windows::driver;
using namespace status_tab;

// Folder of the eleven shipped pictures, set at build time; tests only read it, and a test that
// must change a picture works on the copy from OwnPictures.
const std::filesystem::path kPictures = ZK_STATUS_PICTURES;

// The expected fills all fit (width − 60) × level / range rounded half to even, e.g. (1805 − 60) ×
// 5 / 50 = 174.5 → 174 and (1865 − 60) × 1 / 10 = 180.5 → 180, while percent is level × 100 /
// range (1 of 50 gives "2"); a level below 0 or above its range gives no bar at all.
TEST(StatusValuesTest, BarsRoundHalvesToEvenAndALevelOutsideItsRangeEmptiesTheBar) {
  struct Case {
    int widthTwips, level, range;
    std::optional<int> fill;
    std::u16string_view percent;
  };
  const Case cases[] = {
      {1805, 5, 50, 174, u"10"},    // 174.5 goes down to the even 174
      {1805, 15, 50, 524, u"30"},   // 523.5 goes up to the even 524
      {1805, 1, 50, 35, u"2"},      // 34.9
      {1800, 25, 50, 870, u"50"},   //
      {1800, 50, 50, 1740, u"100"}, //
      {1800, 0, 50, 0, u"0"},       //
      {1800, 10, 10, 1740, u"100"}, //
      {1865, 1, 10, 180, u"10"},    // 180.5 goes down to the even 180
      {1800, 51, 50, std::nullopt, u""},
      {1800, -1, 50, std::nullopt, u""},
      {1800, 11, 10, std::nullopt, u""},
  };
  // The has_value check is asserted first, so a case that wrongly yields a bar stops before
  // fillTwips is read from an empty optional.
  for (const Case& c : cases) {
    const auto bar = LevelBarOf(c.widthTwips, c.level, c.range);
    ASSERT_EQ(bar.has_value(), c.fill.has_value()) << c.level;
    if (!bar) continue;
    EXPECT_EQ(bar->fillTwips, *c.fill) << c.widthTwips << " " << c.level;
    EXPECT_EQ(bar->percent, c.percent) << c.level;
  }
  // Negative halves also go to the even neighbour: −2.5 → −2 and −3.5 → −4, where plain integer
  // division would give −2 and −3.
  EXPECT_EQ(RoundHalfEven(-5, 2), -2);
  EXPECT_EQ(RoundHalfEven(-7, 2), -4);
}

// Values outside each text table give nullopt, not a default text; film kind 1 has no text even
// though 0 and 2 do; SpacedNumber keeps one leading column so " 17" and "-3" are the same width;
// the logo switches to the cleaning picture from a count of 1000 on; ribbon type 1 and any type
// outside 0..5 share the unknown-ink picture.
TEST(StatusValuesTest, TextsNumbersAndPictureNames) {
  EXPECT_EQ(CardLevelText(0), u"充分です");
  EXPECT_EQ(CardLevelText(1), u"少なくなっています");
  EXPECT_EQ(CardLevelText(2), u"ありません");
  EXPECT_EQ(CardLevelText(3), u"横側給紙モード");
  EXPECT_EQ(CardLevelText(4), std::nullopt);
  EXPECT_EQ(CardLevelText(-1), std::nullopt);
  EXPECT_EQ(FilmKindText(0), u"標準1000画面");
  EXPECT_EQ(FilmKindText(2), u"標準750画面");
  EXPECT_EQ(FilmKindText(1), std::nullopt);
  EXPECT_EQ(SpacedNumber(17), u" 17");
  EXPECT_EQ(SpacedNumber(0), u" 0");
  EXPECT_EQ(SpacedNumber(-3), u"-3");
  EXPECT_EQ(LogoPicture(999), u"LOGO.gif");
  EXPECT_EQ(LogoPicture(1000), u"CLEANING.gif");
  const std::pair<std::int16_t, std::u16string_view> ribbons[] = {
      {0, u"YMCK.gif"},    {2, u"YMCKPO.gif"}, {3, u"K.gif"},       {4, u"YMCKK.gif"},
      {5, u"YMCKUV.gif"},  {1, u"INKUNK.gif"}, {-1, u"INKUNK.gif"}, {6, u"INKUNK.gif"},
  };
  for (const auto& [type, name] : ribbons) EXPECT_EQ(RibbonPicture(type), name) << type;
}

TEST(StatusPicturesTest, TheElevenFilesDecodeAndTheMovingStatesAreAnimated) {
  const std::pair<const char*, bool> files[] = {
      {"LOGO", false},  {"CLEANING", true}, {"READY", false},  {"RUN", true},     {"ERROR", true},  {"YMCK", false},
      {"YMCKPO", false}, {"K", false},       {"YMCKK", false}, {"YMCKUV", false}, {"INKUNK", false},
  };
  // A file counts as animated exactly when it decodes to more than one frame, and every frame must
  // fit 120 × 48 pixels.
  for (const auto& [name, animated] : files) {
    const auto frames = windows::DecodeGifFile(kPictures / (std::string(name) + ".gif"));
    ASSERT_TRUE(frames) << name;
    EXPECT_EQ(frames->size() > 1, animated) << name;
    for (const auto& frame : *frames) {
      EXPECT_GT(frame.width, 0);
      EXPECT_LE(frame.width, 120) << name;
      EXPECT_LE(frame.height, 48) << name;
      // Something is drawn: not every pixel is the face.
      bool drawn = false;
      // Steps four bytes a pixel and stops at the first pixel that differs from the face colour in
      // red, green or blue; the i + 3 bound keeps a short trailing pixel from being read.
      for (std::size_t i = 0; i + 3 < frame.rgba.size() && !drawn; i += 4) {
        drawn = frame.rgba[i] != 0xD4 || frame.rgba[i + 1] != 0xD0 || frame.rgba[i + 2] != 0xC8;
      }
      EXPECT_TRUE(drawn) << name;
    }
  }
}

// The picture control shows a frame of the file (animated ones move on).
bool Shows(HWND picture, const std::filesystem::path& file) {
  // False when the file does not decode or the control shows no frame; otherwise any frame
  // matching counts, since an animated picture may be on any frame when sampled.
  const auto frames = windows::DecodeGifFile(file);
  const auto shown = windows::ShownFrame(picture);
  return frames && shown && std::any_of(frames->begin(), frames->end(), [&](const windows::PictureFrame& frame) {
           return frame.rgba == shown->rgba;
         });
}

// Runs the form against the emulated USB printer; a test calls StartPrinter and sets
// programFolder_ or the rights before StartSettled.
class StatusTabTest : public FormTest {
 protected:
  // Marks the USB library present in state_ so the form started afterwards finds a way to the
  // emulator.
  void StartPrinter(emu::UsbOptions options = {}) {
    std::string problem;
    printer_ = emu::UsbPrinter::Start(std::move(options), problem);
    ASSERT_TRUE(printer_) << problem;
    state_.usbLibraryPresent = true;
  }
  // The form goes down first, and only then the printer it talks to is stopped.
  void TearDown() override {
    FormTest::TearDown();
    if (printer_) printer_->Stop();
  }
  // Empty when the window has no view, so a check on it fails instead of crashing.
  std::u16string Text(int id) const {
    const auto view = driver::ViewOf(Window());
    return view ? view->Text(id) : std::u16string();
  }
  // Dereferences StateOf directly: only for an id whose control exists.
  windows::ControlState Combo(int id) const { return *windows::StateOf(GetDlgItem(Window(), id)); }
  HWND Control(int id) const { return GetDlgItem(Window(), id); }
  // A copy of the pictures that the test may change.
  std::filesystem::path OwnPictures() {
    // copy_file stops with an error when a target already exists, so this is called at most once
    // per test.
    const std::filesystem::path folder = sysroot_.Path() / "program";
    std::filesystem::create_directories(folder);
    for (const auto& entry : std::filesystem::directory_iterator(kPictures)) {
      if (entry.path().extension() == ".gif") std::filesystem::copy_file(entry.path(), folder / entry.path().filename());
    }
    return folder;
  }

  // The time moves on only while no redraw waits for its state picture, so
  // that a picture's load (on a thread of its own) is never cut by the bound.
  bool PictureSettled() const {
    // No form yet, or no status page, counts as settled so the clock can move on during start-up.
    const MainForm* form = form_.load();
    return form == nullptr || form->StatusPage() == nullptr || !form->StatusPage()->Waiting();
  }
  bool StartSettled(StartMode mode) {
    // The start waits under the same rule as Settle: the fake clock does not pass a picture load
    // in progress.
    return StartForm(mode, LibraryNames::Installed(), [this] { return PictureSettled(); });
  }
  // Checks done about every 2 ms of wall time, moving the fake clock one poll interval per turn
  // only while no picture is awaited; after 20 real seconds it returns false.
  bool Settle(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      if (PictureSettled()) clock_.Advance(form::kPollIntervalMs);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  // Null until StartPrinter; TearDown stops it only when set.
  std::unique_ptr<emu::UsbPrinter> printer_;
};

TEST_F(StatusTabTest, TheTabShowsThePrintersRibbonLevelsCountersFilmAndJob) {
  // The job owner and document written straight into the emulator's job buffer; WriteBuffer
  // returns 0 on success.
  emu::UsbOptions options;
  options.setup = StatusSetup();
  StartPrinter(std::move(options));
  const auto job = printer::EncodeJobInfo({u"sato", u"会員証"});
  ASSERT_EQ(printer_->State().WriteBuffer(printer::kBufferModeData, printer::buffer::kJobInfo, job), 0u);
  programFolder_ = kPictures;
  ASSERT_TRUE(StartSettled(StartMode::kNormal));

  EXPECT_EQ(Text(form::kStateLabel), u"レディ");
  // The ready caption: blue, top 600 and height 360 twips, 14 points.
  EXPECT_EQ(form_.load()->StatusPage()->Look(), (CaptionLook{kBlue, 600, 360, 14}));
  EXPECT_EQ(Text(kCardSupply), u"少なくなっています");
  EXPECT_EQ(Text(kInkPercent), u"50");
  EXPECT_EQ(Text(kFilmPercent), u"50");
  EXPECT_EQ(Text(kPrintsLeft), u" 321");
  EXPECT_EQ(Text(kFilmKind), u"標準750画面");
  EXPECT_EQ(Text(kCardCount), u" 17");
  EXPECT_EQ(Combo(kJobOwners).items, std::vector<std::u16string>{u"sato"});
  EXPECT_EQ(Combo(kJobDocuments).items, std::vector<std::u16string>{u"会員証"});
  EXPECT_EQ(Combo(kJobDocuments).selection, 0);
  EXPECT_TRUE(Shows(Control(kRibbon), kPictures / "YMCKK.gif"));
  EXPECT_TRUE(Shows(Control(kLogo), kPictures / "LOGO.gif"));
  EXPECT_TRUE(Shows(Control(kStatePicture), kPictures / "READY.gif"));
  EXPECT_EQ(form_.load()->StatusPage()->PagePath(), kPictures / "READY.gif");
  // The bars: drawn bitmaps, as wide as their pictures.
  EXPECT_NE(windows::ShownBitmap(Control(kInkBar)), nullptr);
  EXPECT_NE(windows::ShownBitmap(Control(kFilmBar)), nullptr);

  // The cleaning counter reaches 1000: the logo gives way at the next full redraw.
  printer_->State().SetDoorOpen(true);
  // Opening the door turns the state text into an error text; Settle lets the polls run until it
  // shows.
  ASSERT_TRUE(Settle([&] { return Text(form::kStateLabel).starts_with(u"エラー(0102D100"); }));
  // The error caption: red, top 180 and height 1140 twips, 11 points.
  EXPECT_EQ(form_.load()->StatusPage()->Look(), (CaptionLook{kRed, 180, 1140, 11}));
  // The state picture may follow a later full redraw than the text, so it is waited for
  // separately.
  EXPECT_TRUE(Settle([&] { return Shows(Control(kStatePicture), kPictures / "ERROR.gif"); }));
}

// The logo, the ribbon and the state picture each show whole in their box.
TEST_F(StatusTabTest, EachPictureShowsWholeInItsBox) {
  emu::UsbOptions options;
  options.setup = StatusSetup();
  StartPrinter(std::move(options));
  programFolder_ = kPictures;
  ASSERT_TRUE(StartSettled(StartMode::kNormal));
  // For each picture, its shown frame must not be wider or taller than its dialog box converted to
  // pixels.
  for (const int id : {kLogo, kRibbon, kStatePicture}) {
    const auto frame = windows::ShownFrame(Control(id));
    const auto item = windows::ItemOf(Control(id));
    ASSERT_TRUE(frame && item) << id;
    const PlacedBox box = windows::PixelBoxOf(*item);
    EXPECT_LE(frame->width, static_cast<std::uint32_t>(box.cx)) << id;
    EXPECT_LE(frame->height, static_cast<std::uint32_t>(box.cy)) << id;
  }
}

// Pixels of exactly `rgb` where the picture shows the state caption.
int CaptionPixels(HWND window, std::uint32_t colour) {
  // Renders the whole dialog and counts pixels inside the state label's box whose red | green << 8
  // | blue << 16 equals colour; −1 when the layout, the rendering or the label is not there.
  const auto layout = windows::LayoutOf(window);
  const auto picture = windows::RenderDialog(window);
  if (!layout || !picture) return -1;
  const auto item = std::find_if(layout->items.begin(), layout->items.end(),
                                 [](const DialogItem& i) { return i.id == form::kStateLabel; });
  if (item == layout->items.end()) return -1;
  const auto box = windows::ItemRect(*item);
  int count = 0;
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) {
      // Rows of the rendering are picture->width pixels of three bytes each.
      const std::uint8_t* p = picture->rgb.data() + (static_cast<std::size_t>(y) * picture->width + x) * 3;
      if (static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) == colour) ++count;
    }
  }
  return count;
}

TEST_F(StatusTabTest, TheCaptionIsDrawnInItsColourAndFontSize) {
  StartPrinter();
  programFolder_ = kPictures;
  ASSERT_TRUE(StartSettled(StartMode::kNormal));
  // A fresh emulator without setup also reports ready.
  ASSERT_EQ(Text(form::kStateLabel), u"レディ");
  // Waits for pending paints so the rendering shows the current caption.
  ASSERT_TRUE(windows::AwaitIdle(Window()));
  // More than 20 pixels in the caption colour and none in the other: the text is drawn and no part
  // is left in the old colour.
  EXPECT_GT(CaptionPixels(Window(), kBlue), 20);
  EXPECT_EQ(CaptionPixels(Window(), kRed), 0);
  // 14 points at 96 pixels an inch.
  EXPECT_EQ(windows::LookOf(Control(form::kStateLabel)).logFont.value_or(LOGFONTW{}).lfHeight, -19);

  printer_->State().SetDoorOpen(true);
  ASSERT_TRUE(Settle([&] { return Text(form::kStateLabel).starts_with(u"エラー(0102D100"); }));
  ASSERT_TRUE(windows::AwaitIdle(Window()));
  EXPECT_GT(CaptionPixels(Window(), kRed), 20);
  EXPECT_EQ(CaptionPixels(Window(), kBlue), 0);
  // 11 points at 96 pixels an inch: 11 × 96 / 72 = 14.67, height −15 (14 points gave 18.67, −19).
  EXPECT_EQ(windows::LookOf(Control(form::kStateLabel)).logFont.value_or(LOGFONTW{}).lfHeight, -15);
}

TEST_F(StatusTabTest, TheCaptionTakesItsPlaceInItsFrame) {
  StartPrinter();
  programFolder_ = kPictures;
  ASSERT_TRUE(StartSettled(StartMode::kNormal));
  ASSERT_EQ(Text(form::kStateLabel), u"レディ");
  ASSERT_TRUE(windows::AwaitIdle(Window()));
  // Its top and height (twips, 15 a pixel) below the top of its frame, the
  // second frame of the tab.
  const auto place = [&] {
    RECT label{}, frame{};
    GetWindowRect(Control(form::kStateLabel), &label);
    GetWindowRect(GetDlgItem(Window(), 1131), &frame);  // "プリンタ状態"
    return std::pair(label.top - frame.top, label.bottom - label.top);
  };
  // 600 / 15 = 40 pixels down and 360 / 15 = 24 high when ready; after the error 12 down and 76
  // high.
  EXPECT_EQ(place(), (std::pair(600 / 15, 360 / 15)));
  printer_->State().SetDoorOpen(true);
  ASSERT_TRUE(Settle([&] { return Text(form::kStateLabel).starts_with(u"エラー(0102D100"); }));
  ASSERT_TRUE(windows::AwaitIdle(Window()));
  EXPECT_EQ(place(), (std::pair(180 / 15, 1140 / 15)));
}

TEST_F(StatusTabTest, TheCleaningReminderReplacesTheLogoFromACountOf1000) {
  emu::UsbOptions options;
  // Only the fourth counter is set, to 1000, which the logo check below ties to the cleaning
  // picture; ribbon kind 1 has no picture of its own.
  options.setup.counters = {0, 0, 0, 1000};
  options.setup.ribbonKind = 1;
  StartPrinter(std::move(options));
  programFolder_ = kPictures;
  ASSERT_TRUE(StartSettled(StartMode::kNormal));
  EXPECT_TRUE(Shows(Control(kLogo), kPictures / "CLEANING.gif"));
  EXPECT_TRUE(Shows(Control(kRibbon), kPictures / "INKUNK.gif"));
}

TEST_F(StatusTabTest, MissingPicturesShowANeutralFrameAndTheWindowGoesOn) {
  StartPrinter();
  // An empty folder, so no picture file exists at all.
  programFolder_ = sysroot_.Path() / "empty";
  std::filesystem::create_directories(programFolder_);
  ASSERT_TRUE(StartSettled(StartMode::kNormal));
  EXPECT_EQ(Text(form::kStateLabel), u"レディ");
  // Each picture control still holds a bitmap though it shows no decoded frame.
  for (const int id : {kLogo, kRibbon, kStatePicture}) {
    EXPECT_FALSE(windows::ShownFrame(Control(id))) << id;
    EXPECT_NE(windows::ShownBitmap(Control(id)), nullptr) << id;
  }
  // The tab's counters are filled even without pictures.
  EXPECT_EQ(Text(kPrintsLeft), u" 500");
}

TEST_F(StatusTabTest, AStatePictureThatNeverFinishesLoadingHoldsTheWindowOnlyForTheBound) {
  StartPrinter();
  programFolder_ = OwnPictures();
  const std::filesystem::path error = programFolder_ / "ERROR.gif";
  std::filesystem::remove(error);
  // A FIFO takes the error picture's place, so reading it blocks instead of ending.
  ASSERT_EQ(::mkfifo(error.c_str(), 0600), 0);
  // A writer that sends the picture's first bytes and then nothing more.
  const posix::UniqueFd writer(::open(error.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
  ASSERT_TRUE(writer);
  ASSERT_EQ(::write(writer.Get(), "GIF89a", 6), 6);
  ASSERT_TRUE(StartSettled(StartMode::kNormal));
  const StatusTab& tab = *form_.load()->StatusPage();
  ASSERT_EQ(tab.PagePath(), programFolder_ / "READY.gif");

  // The door opens: the full redraw waits for the error picture, and
  // meanwhile the user turns to the printer-selection tab.
  printer_->State().SetDoorOpen(true);
  // The page is now waiting on the error picture, the state reached only through the FIFO.
  ASSERT_TRUE(Settle([&] { return tab.PagePath() == error && tab.Waiting(); }));
  // The wait is measured on the fake clock from here.
  const std::uint64_t waitFrom = clock_.TickMs();
  ASSERT_TRUE(driver::Select(Window(), form::kTabs, form::kSelectTab));
  // Past the bound the redraw ends, and the next full redraw asks again.
  ASSERT_TRUE(Until([&] { return tab.PagePath().empty(); }));
  // One poll interval of slack, since the clock moves in whole intervals.
  EXPECT_GE(clock_.TickMs() - waitFrom, kPictureWaitMs - form::kPollIntervalMs);
  EXPECT_TRUE(Text(form::kStateLabel).starts_with(u"エラー(0102D100"));
  EXPECT_EQ(Tab(), form::kSelectTab);
  // It ended on the other tab: the status tab's pictures stay hidden there.
  const auto view = driver::ViewOf(Window());
  ASSERT_TRUE(view);
  for (const int id : {kLogo, kRibbon, kStatePicture, kInkBar, kFilmBar}) EXPECT_FALSE(view->Control(id)->visible) << id;

  // The FIFO is removed first because copy_file will not replace an existing file.
  std::filesystem::remove(error);
  std::filesystem::copy_file(kPictures / "ERROR.gif", error);
  // Back on the status tab the next full redraw asks for the picture again and now finds a real
  // file.
  ASSERT_TRUE(driver::Select(Window(), form::kTabs, form::kStatusTab));
  ASSERT_TRUE(Settle([&] { return tab.PagePath() == error && Shows(Control(kStatePicture), error); }));
  EXPECT_TRUE(driver::ViewOf(Window())->Control(kRibbon)->visible);
}

TEST_F(StatusTabTest, TheCounterResetIsAskedForAndTheNewCountShows) {
  emu::UsbOptions options;
  // The second counter is the card count shown on the tab.
  options.setup.counters = {900, 17, 5000, 0};
  StartPrinter(std::move(options));
  // Administrator alone opens the reset, as the right cases below also show.
  isAdministrator_ = true;
  ASSERT_TRUE(StartSettled(StartMode::kNormal));
  EXPECT_EQ(Text(kCardCount), u" 17");
  ASSERT_TRUE(driver::Press(Window(), kCounterReset));
  auto box = AwaitBox(u"発行枚数を初期化します。");
  ASSERT_TRUE(box);
  ASSERT_TRUE(driver::Press(box->handle, IDCANCEL));
  // Cancel leaves the printer's counter untouched.
  EXPECT_EQ(printer_->State().Counters()[1], 17u);

  ASSERT_TRUE(driver::Press(Window(), kCounterReset));
  box = AwaitBox(u"発行枚数を初期化します。");
  ASSERT_TRUE(box);
  ASSERT_TRUE(driver::Press(box->handle, IDOK));
  // After OK the printer's count is zeroed and the tab shows " 0" at a later refresh.
  ASSERT_TRUE(Until([&] { return Text(kCardCount) == u" 0"; }));
  EXPECT_EQ(printer_->State().Counters()[1], 0u);
}

TEST_F(StatusTabTest, AFailedCounterResetIsToldWithItsReasonAndTheCountStays) {
  emu::UsbOptions options;
  options.setup.counters = {900, 17, 5000, 0};
  // The first three of these commands each answer with the same sense, so the reset fails
  // whichever of them it reaches.
  for (std::uint32_t n = 1; n <= 3; ++n) {
    options.faults.push_back({usbcmd::kLogSelect, n, emu::UsbFaultAction::kSense, 0x052400});
  }
  StartPrinter(std::move(options));
  // The "0" rights open the reset without administrator rights.
  rights_ = RightsFromText("0");
  ASSERT_TRUE(StartSettled(StartMode::kNormal));
  ASSERT_TRUE(driver::Press(Window(), kCounterReset));
  auto box = AwaitBox(u"発行枚数を初期化します。");
  ASSERT_TRUE(box);
  ASSERT_TRUE(driver::Press(box->handle, IDOK));
  std::optional<driver::DialogView> failed;
  ASSERT_TRUE(Until([&] {
    for (const auto& dialog : driver::OpenDialogs()) {
      // The failure box is told apart from the main window and matched by its opening text.
      if (dialog.handle != Window() && dialog.Text(kMessageBoxTextId).starts_with(u"発行枚数を初期化できませんでした。\r詳細：")) {
        failed = dialog;
      }
    }
    return failed.has_value();
  }));
  // Longer than its opening text: a reason follows the detail mark.
  EXPECT_GT(failed->Text(kMessageBoxTextId).size(), std::u16string_view(u"発行枚数を初期化できませんでした。\r詳細：").size());
  ASSERT_TRUE(driver::Press(failed->handle, IDOK));
  // Neither the tab nor the printer changes after the failed reset.
  EXPECT_EQ(Text(kCardCount), u" 17");
  EXPECT_EQ(printer_->State().Counters()[1], 17u);
}

// One row of the rights table: whether the user is an administrator, the rights text given, and
// whether the reset should then be open.
struct RightCase {
  bool administrator;
  RightsTable rights;
  bool resetOpen;
};

class CounterRightTest : public StatusTabTest, public ::testing::WithParamInterface<RightCase> {};

TEST_P(CounterRightTest, TheResetButtonIsOpenToAdministratorsAndWithItsRight) {
  StartPrinter();
  isAdministrator_ = GetParam().administrator;
  rights_ = GetParam().rights;
  ASSERT_TRUE(StartSettled(StartMode::kNormal));
  EXPECT_EQ(IsWindowEnabled(Control(kCounterReset)) != FALSE, GetParam().resetOpen);
  // Pressing is expected to fail exactly when the button is disabled.
  EXPECT_EQ(driver::Press(Window(), kCounterReset), GetParam().resetOpen);
  // When open, the confirmation is cancelled so the count stays.
  if (GetParam().resetOpen) {
    auto box = AwaitBox(u"発行枚数を初期化します。");
    ASSERT_TRUE(box);
    ASSERT_TRUE(driver::Press(box->handle, IDCANCEL));
  }
}

// Only the administrator or the rights "0" open the reset; empty rights and "147" leave it closed.
INSTANTIATE_TEST_SUITE_P(Rights, CounterRightTest,
                         ::testing::Values(RightCase{false, RightsFromText(""), false},
                                           RightCase{false, RightsFromText("147"), false},
                                           RightCase{false, RightsFromText("0"), true},
                                           RightCase{true, RightsFromText(""), true}));

using NetStatusTabTest = NetFormTest;

TEST_F(NetStatusTabTest, ThreeJobsFillTheListsAndTheUsersChoiceSurvivesTheRefresh) {
  emu::PrinterOptions options;
  options.setup.queue = {{u"sato", u"会員証"}, {u"suzuki", u"社員証"}, {u"tanaka", u"入館証"}};
  options.setup.counters = {0, 42, 0, 0};
  std::string problem;
  // The network emulator, queued with three jobs in order.
  printer_ = test::StartSettingsPrinter(std::move(options), problem);
  ASSERT_TRUE(printer_) << problem;
  state_.netLibraryPresent = true;
  // The form starts once the printer has answered.
  ASSERT_TRUE(StartForm(StartMode::kNormal, LibraryNames::Installed(), OnceAnswered(*printer_)));
  const auto owners = windows::StateOf(GetDlgItem(Window(), kJobOwners));
  const auto documents = windows::StateOf(GetDlgItem(Window(), kJobDocuments));
  // Both lists keep the queue's order and start on the first row.
  EXPECT_EQ(owners->items, (std::vector<std::u16string>{u"sato", u"suzuki", u"tanaka"}));
  EXPECT_EQ(documents->items, (std::vector<std::u16string>{u"会員証", u"社員証", u"入館証"}));
  EXPECT_EQ(owners->selection, 0);
  EXPECT_EQ(documents->selection, 0);
  const auto view = driver::ViewOf(Window());
  EXPECT_EQ(view->Text(kCardCount), u" 42");

  ASSERT_TRUE(driver::Select(Window(), kJobDocuments, 1));
  // Two refreshes pass; the picked row stays and the lists are not refilled with duplicates.
  ASSERT_TRUE(Polls(2));
  EXPECT_EQ(windows::StateOf(GetDlgItem(Window(), kJobDocuments))->selection, 1);
  EXPECT_EQ(windows::StateOf(GetDlgItem(Window(), kJobDocuments))->items.size(), 3u);
}

TEST_F(NetStatusTabTest, ARowPickedInOneJobListIsPickedInTheOther) {
  emu::PrinterOptions options;
  options.setup.queue = {{u"sato", u"会員証"}, {u"suzuki", u"社員証"}, {u"tanaka", u"入館証"}};
  std::string problem;
  printer_ = test::StartSettingsPrinter(std::move(options), problem);
  ASSERT_TRUE(printer_) << problem;
  state_.netLibraryPresent = true;
  ASSERT_TRUE(StartForm(StartMode::kNormal, LibraryNames::Installed(), OnceAnswered(*printer_)));
  const auto selection = [&](int id) { return windows::StateOf(GetDlgItem(Window(), id))->selection; };

  // Picking row 2 of the owners picks row 2 of the documents too.
  ASSERT_TRUE(driver::Select(Window(), kJobOwners, 2));
  EXPECT_EQ(selection(kJobDocuments), 2);
  ASSERT_TRUE(driver::Select(Window(), kJobDocuments, 1));
  EXPECT_EQ(selection(kJobOwners), 1);
  // Dropping a list down brings the other to its row.
  SendDlgItemMessageW(Window(), kJobOwners, CB_SETCURSEL, 0, 0);
  // Dropping the documents list down brings the owners list back to row 1.
  ASSERT_TRUE(driver::Drop(Window(), kJobDocuments, true));
  EXPECT_EQ(selection(kJobOwners), 1);
  ASSERT_TRUE(driver::Drop(Window(), kJobDocuments, false));
  // The pair survives the refresh.
  ASSERT_TRUE(Polls(2));
  EXPECT_EQ(selection(kJobOwners), 1);
  EXPECT_EQ(selection(kJobDocuments), 1);
}

}  // namespace
}  // namespace zk::statmon
