// The re-transfer and curl-correction tabs in the main window against the
// emulated printer over USB and the network: the printer's values marked,
// a click moving the other side's mark into its row, "設定" writing the
// marks, "no correction", and the colour advisor's answers painted (or
// quietly missing).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/windows/render/dialog_render.h"
#include "statusmonitor/grid_tabs.h"
#include "statusmonitor/rights_controls.h"
#include "statusmonitor/tint_advisor.h"
#include "tests/platform/windows/picture_pixels.h"
#include "tests/statusmonitor/settings_form_fixture.h"
#include "tests/statusmonitor/tint_script.h"

namespace zk::statmon {
namespace {

namespace driver = windows::driver;
using namespace grid_tabs;

class GridTabsTest : public SettingsFormTest, public ::testing::WithParamInterface<Transport> {
 protected:
  const GridTabs& Grids() { return *form_.load()->GridPages(); }
  // The cells of a grid that show the mark.
  std::vector<int> Marked(Grid grid, int (*idOf)(int), int cells) {
    std::vector<int> marked;
    for (int cell = 0; cell < cells; ++cell) {
      const bool star = Text(idOf(cell)) == u"*";
      EXPECT_EQ(star, Grids().Bordered(grid, cell)) << cell;
      if (star) marked.push_back(cell);
    }
    return marked;
  }
  std::vector<int> FrontMarks() { return Marked(Grid::kFront, &FrontCell, kRetransferCells); }
  std::vector<int> BackMarks() { return Marked(Grid::kBack, &BackCell, kRetransferCells); }
  std::vector<int> CurlMarks() { return Marked(Grid::kCurl, &CurlCell, kCurlCells); }
};

TEST_P(GridTabsTest, AFrontClickMovesTheBackMarkIntoItsRowAndSetWritesTheMarks) {
  ScriptTintAdvisor("5 7");
  ASSERT_NO_FATAL_FAILURE(StartWith(GetParam(), {}, {{76, 5}, {77, 2}, {78, 7}}));
  ASSERT_TRUE(driver::Select(Window(), form::kTabs, form::kRetransferTab));
  EXPECT_EQ(FrontMarks(), std::vector<int>{75});
  EXPECT_EQ(BackMarks(), std::vector<int>{70});
  EXPECT_EQ(Text(kRetransferCard), u"PVC");
  // Advice entry 0 is the top left cell.
  EXPECT_EQ(Grids().Colour(Grid::kFront, 77), 5000u);
  EXPECT_EQ(Grids().Colour(Grid::kBack, 0), 5077u);

  ASSERT_TRUE(driver::Press(Window(), FrontCell(40)));
  EXPECT_EQ(FrontMarks(), std::vector<int>{40});
  EXPECT_EQ(BackMarks(), std::vector<int>{44});
  EXPECT_NE(TintAdvisorLog().find("GetTintAdvisorID 0 3 11 7 "), std::string::npos) << TintAdvisorLog();
  ASSERT_NO_FATAL_FAILURE(ApplyUntil(rights_controls::kRetransferApply, 76, 3));
  EXPECT_EQ(AtPrinter(77), 11);
  EXPECT_EQ(AtPrinter(78), 7);

  // A back click takes the front mark along.
  ASSERT_TRUE(driver::Press(Window(), BackCell(2)));
  EXPECT_EQ(FrontMarks(), std::vector<int>{1});
  ASSERT_NO_FATAL_FAILURE(ApplyUntil(rights_controls::kRetransferApply, 76, 0));
  EXPECT_EQ(AtPrinter(77), 11);
  EXPECT_EQ(AtPrinter(78), 10);
}

TEST_P(GridTabsTest, NoCorrectionIsRowTenColumnFourAndShowsAsTheOptionAlone) {
  ASSERT_NO_FATAL_FAILURE(StartWith(GetParam(), {.cardKind = 2}, {{79, 10}, {80, 4}}));
  ASSERT_TRUE(driver::Select(Window(), form::kTabs, form::kCurlTab));
  EXPECT_TRUE(Checked(kNoCorrection));
  EXPECT_TRUE(CurlMarks().empty());

  ASSERT_TRUE(driver::Press(Window(), CurlCell(7)));
  EXPECT_FALSE(Checked(kNoCorrection));
  EXPECT_EQ(CurlMarks(), std::vector<int>{7});
  ASSERT_NO_FATAL_FAILURE(ApplyUntil(rights_controls::kCurlApply, 79, 1));
  EXPECT_EQ(AtPrinter(80), 2);

  ASSERT_TRUE(driver::Press(Window(), kNoCorrection));
  EXPECT_TRUE(CurlMarks().empty());
  ASSERT_NO_FATAL_FAILURE(ApplyUntil(rights_controls::kCurlApply, 79, 10));
  EXPECT_EQ(AtPrinter(80), 4);
  if (GetParam() == Transport::kNetwork) {
    const auto last = net_->Received().back();
    EXPECT_EQ(std::vector<std::uint8_t>(last.begin() + 16, last.end()),
              (std::vector<std::uint8_t>{79, 2, 1, 10, 80, 2, 1, 4}));
  }
}

INSTANTIATE_TEST_SUITE_P(Transports, GridTabsTest, ::testing::Values(Transport::kUsb, Transport::kNetwork),
                         TransportName);

TEST_F(GridTabsTest, OnlyTheFlaggedGridsTakeNewColoursAndNoAdviceIsQuiet) {
  const struct {
    const char* script;  // null: no library
    std::uint32_t front, curl;
  } cases[] = {
      {"3 4", 0, 3000},
      {"-1 7", 0, 0},
      {"4 -2", 0, 0},
      {nullptr, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script != nullptr ? c.script : "no library");
    LibraryNames names = LibraryNames::Installed();
    if (c.script != nullptr) {
      ScriptTintAdvisor(c.script);
    } else {
      names.colourAdvisor = u"ZKNOADVISOR";
    }
    ASSERT_NO_FATAL_FAILURE(StartWith(Transport::kUsb, {}, {}, names));
    ASSERT_TRUE(driver::Select(Window(), form::kTabs, form::kRetransferTab));
    ASSERT_TRUE(driver::Select(Window(), form::kTabs, form::kCurlTab));
    EXPECT_EQ(Grids().Colour(Grid::kFront, 77), c.front);
    EXPECT_EQ(Grids().Colour(Grid::kCurl, 29), c.curl);
    EXPECT_EQ(Grids().Tints().back[0], 0u);
    EXPECT_EQ(driver::OpenDialogs().size(), 1u);  // no message
    TearDown();
    usb_.reset();
    state_ = MonitorState{};
  }
}

// Out of the box the stand-in advises: every cell shows one of the legend's
// colours, the card kind's standard setting green, and the curl cells of one
// correcting force one colour.
TEST_F(GridTabsTest, WithoutAScriptEveryCellShowsALegendColourAndTheCardsStandardIsGreen) {
  const std::uint32_t legend[] = {kTintStandard, kTintSuitable, kTintCurlRisk, kTintTransferRisk, kTintDoNotUse};
  const auto inLegend = [&](std::uint32_t colour) { return std::find(std::begin(legend), std::end(legend), colour) != std::end(legend); };
  const struct {
    std::int16_t cardKind;
    int standardCell;  // 13 x temperature + 12 - speed
  } cases[] = {{0, 13 * 3 + 12 - 2}, {1, 13 * 2 + 12 - 2}, {2, 13 * 4 + 12 - 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cardKind);
    // The card kind is the program's own setting, from its INI file.
    iniPath_ = sysroot_.Path() / "ZK710StatusMonitor.ini";
    std::ofstream(iniPath_) << "[MEDIASETTING]\nCARDTYPE=" << c.cardKind << "\n";
    ASSERT_NO_FATAL_FAILURE(StartWith(Transport::kUsb, {}, {{76, 3}, {77, 2}, {78, 2}}));
    ASSERT_TRUE(driver::Select(Window(), form::kTabs, form::kRetransferTab));
    std::vector<std::uint32_t> seen;
    for (int cell = 0; cell < kRetransferCells; ++cell) {
      const std::uint32_t front = Grids().Colour(Grid::kFront, cell);
      EXPECT_TRUE(inLegend(front)) << cell << ": " << std::hex << front;
      EXPECT_EQ(Grids().Colour(Grid::kBack, cell), front) << cell;
      EXPECT_EQ(front == kTintStandard, cell == c.standardCell) << cell;
      if (std::find(seen.begin(), seen.end(), front) == seen.end()) seen.push_back(front);
    }
    EXPECT_EQ(seen.size(), std::size(legend));
    ASSERT_TRUE(driver::Select(Window(), form::kTabs, form::kCurlTab));
    std::uint32_t byForce[10] = {};
    for (int cell = 0; cell < kCurlCells; ++cell) {
      const std::uint32_t colour = Grids().Colour(Grid::kCurl, cell);
      EXPECT_TRUE(inLegend(colour)) << cell << ": " << std::hex << colour;
      const int force = cell / 5 + (4 - cell % 5);  // hotter and slower (to the right) correct more
      if (byForce[force] == 0) byForce[force] = colour;
      EXPECT_EQ(colour, byForce[force]) << cell;
    }
    EXPECT_EQ(std::count(std::begin(byForce), std::end(byForce), kTintStandard), 1);
    TearDown();
    usb_.reset();
    state_ = MonitorState{};
  }
}

// Perceived lightness of a 0x00BBGGRR colour, 0..255.
int Lightness(std::uint32_t colour) {
  return static_cast<int>((299 * (colour & 0xFF) + 587 * ((colour >> 8) & 0xFF) + 114 * ((colour >> 16) & 0xFF)) / 1000);
}

// The pixels of `id`'s box in the window's picture whose lightness stands
// well apart from `colour`'s.
int PixelsApartFrom(HWND window, int id, std::uint32_t colour) {
  const auto layout = windows::LayoutOf(window);
  const auto picture = windows::RenderDialog(window);
  if (!layout || !picture) return -1;
  const auto item = std::find_if(layout->items.begin(), layout->items.end(), [&](const DialogItem& i) { return i.id == id; });
  if (item == layout->items.end()) return -1;
  const auto box = windows::ItemRect(*item);
  int count = 0;
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) {
      if (std::abs(Lightness(test::PixelAt(*picture, x, y)) - Lightness(colour)) > 100) ++count;
    }
  }
  return count;
}

TEST_F(GridTabsTest, TheMarkShowsOnDarkAndOnLightCells) {
  const struct {
    const char* name;
    const char* script;  // null: no library, every cell stays black
  } cases[] = {
      {"black without advice", nullptr},
      {"dark advice", "0 7"},       // entries 0..128: the darkest reds
      {"light advice", "16777 7"},  // near 0xFFFF28: a light cyan
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LibraryNames names = LibraryNames::Installed();
    if (c.script != nullptr) {
      ScriptTintAdvisor(c.script);
    } else {
      names.colourAdvisor = u"ZKNOADVISOR";
    }
    ASSERT_NO_FATAL_FAILURE(StartWith(Transport::kUsb, {}, {{76, 5}, {77, 2}, {78, 7}}, names));
    ASSERT_TRUE(driver::Select(Window(), form::kTabs, form::kRetransferTab));
    ASSERT_EQ(FrontMarks(), std::vector<int>{75});
    // The marked cell's border and star stand out; a cell beside it is plain.
    EXPECT_GT(PixelsApartFrom(Window(), FrontCell(75), Grids().Colour(Grid::kFront, 75)), 20);
    EXPECT_EQ(PixelsApartFrom(Window(), FrontCell(74), Grids().Colour(Grid::kFront, 74)), 0);
    TearDown();
    usb_.reset();
    state_ = MonitorState{};
  }
}

TEST_F(GridTabsTest, WithNoPrinterEveryCellIsRedAndUnmarked) {
  ASSERT_NO_FATAL_FAILURE(StartWithoutPrinter());
  ASSERT_TRUE(driver::Select(Window(), form::kTabs, form::kRetransferTab));
  for (int cell = 0; cell < kRetransferCells; ++cell) {
    EXPECT_EQ(Grids().Colour(Grid::kFront, cell), kRed);
    EXPECT_EQ(Grids().Colour(Grid::kBack, cell), kRed);
  }
  EXPECT_TRUE(FrontMarks().empty());
  EXPECT_EQ(Text(kRetransferCard), u"");
  ASSERT_TRUE(driver::Select(Window(), form::kTabs, form::kCurlTab));
  EXPECT_TRUE(CurlMarks().empty());
  EXPECT_FALSE(Checked(kNoCorrection));
  ASSERT_TRUE(driver::Press(Window(), rights_controls::kCurlApply));
  const auto box = AwaitBox(u"プリンタが接続されていません。");
  ASSERT_TRUE(box);
  ASSERT_TRUE(driver::Press(box->handle, IDOK));
}

}  // namespace
}  // namespace zk::statmon
