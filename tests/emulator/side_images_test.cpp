// The printer model on its own, as every front drives it: planes received,
// printed on the film, transferred to a card; each side printed is written
// as a PNG of the card as it looks.
#include <gtest/gtest.h>

#include <png.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "spoolstream/spool_record.h"
#include "emulator/printer_state.h"
#include "emulator/side_images.h"
#include "printeraccess/netlib/request_messages.h"
#include "tests/support/temp_sysroot.h"

namespace zk::emu {
namespace {

using net::DeviceCommand;

struct Png {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgb;
};

std::optional<Png> ReadRgbPng(const std::filesystem::path& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return std::nullopt;
  image.format = PNG_FORMAT_RGB;
  Png png{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  if (png_image_finish_read(&image, nullptr, png.rgb.data(), 0, nullptr) == 0) return std::nullopt;
  return png;
}

DeviceRequest Command(DeviceCommand id, std::uint8_t option = 0, std::uint8_t parameter = 0) {
  return DeviceRequest{static_cast<std::uint8_t>(id), option, parameter, {}, {}};
}

class SideImagesTest : public test::TempSysrootTest {};

TEST_F(SideImagesTest, EachSidePrintedBecomesAnImageOfTheCard) {
  PrinterState state;
  const auto folder = sysroot_.Path() / "sides";
  state.SetImageFolder(folder);
  // Full yellow on the first side; black on the second, cyan received but
  // not printed on the film.
  state.ReceivePlane(net::kPlaneYellow, false, std::vector<std::uint8_t>(spool::kPlaneBytes, 255));
  state.ReceivePlane(net::kPlaneBlack, true, std::vector<std::uint8_t>(spool::kPlaneBytes, 255));
  state.ReceivePlane(net::kPlaneCyan, true, std::vector<std::uint8_t>(spool::kPlaneBytes, 255));
  ASSERT_EQ(state.Execute(Command(DeviceCommand::kLoadCard, 0, 0)).sense, 0u);
  ASSERT_EQ(state.Execute(Command(DeviceCommand::kPrintOnFilm, 0, net::PanelBits(1))).sense, 0u);
  ASSERT_EQ(state.Execute(Command(DeviceCommand::kPrintOnCard, net::kOptionTurn, net::kTransferRetransfer)).sense, 0u);
  ASSERT_EQ(state.Execute(Command(DeviceCommand::kPrintOnFilm, net::kOptionSecondSide, net::kPlaneBlack)).sense, 0u);
  ASSERT_EQ(state.Execute(Command(DeviceCommand::kPrintOnCard, 0, net::kTransferRetransferEject)).sense, 0u);

  const auto sides = state.PrintedSides();
  ASSERT_EQ(sides.size(), 2u);
  EXPECT_FALSE(sides[0].secondSide);
  EXPECT_TRUE(sides[1].secondSide);
  EXPECT_FALSE(sides[1].planes.contains(net::kPlaneCyan));
  EXPECT_EQ(state.Counters()[0], 1u);
  EXPECT_EQ(state.Counters()[2], 2u);

  const auto first = ReadRgbPng(folder / "card-0001-side-1.png");
  const auto second = ReadRgbPng(folder / "card-0001-side-2.png");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->width * first->height, spool::kPlaneBytes);
  EXPECT_EQ(std::vector<std::uint8_t>(first->rgb.begin(), first->rgb.begin() + 3),
            (std::vector<std::uint8_t>{255, 255, 0}));
  EXPECT_EQ(std::vector<std::uint8_t>(second->rgb.end() - 3, second->rgb.end()), (std::vector<std::uint8_t>{0, 0, 0}));
}

// A printer started again on the folder of an earlier one numbers its
// cards on from the last picture there: the earlier cards stay as they were.
TEST_F(SideImagesTest, APrinterWritingIntoAFolderAgainNumbersOnAndOverwritesNothing) {
  const auto folder = sysroot_.Path() / "sides";
  std::filesystem::create_directories(folder);
  for (const char* name : {"card-0001-side-1.png", "card-0007-side-2.png", "card-0009-side-3.png", "card-12.png",
                           "notes.txt"}) {
    std::ofstream(folder / name) << "earlier";
  }
  EXPECT_EQ(LastPrintedCard(folder), 7u);
  EXPECT_EQ(LastPrintedCard(sysroot_.Path() / "none"), 0u);

  PrinterState state;
  state.SetImageFolder(folder);
  state.ReceivePlane(net::kPlaneYellow, false, std::vector<std::uint8_t>(spool::kPlaneBytes, 255));
  ASSERT_EQ(state.Execute(Command(DeviceCommand::kLoadCard, 0, 0)).sense, 0u);
  ASSERT_EQ(state.Execute(Command(DeviceCommand::kPrintOnFilm, 0, net::kPlaneYellow)).sense, 0u);
  ASSERT_EQ(state.Execute(Command(DeviceCommand::kPrintOnCard, 0, net::kTransferRetransferEject)).sense, 0u);

  EXPECT_TRUE(ReadRgbPng(folder / "card-0008-side-1.png"));
  EXPECT_EQ(state.PrintedSides().at(0).card, 8u);
  std::ifstream earlier(folder / "card-0001-side-1.png");
  std::string kept;
  earlier >> kept;
  EXPECT_EQ(kept, "earlier");
}

TEST_F(SideImagesTest, ALongJobKeepsOnlyTheLastSides) {
  // 999 two-sided cards: the printer keeps the last kKeptSides sides, not
  // every one, so its memory stays flat over the job.
  PrinterState state;
  constexpr std::uint32_t kCards = 999;
  for (std::uint32_t card = 1; card <= kCards; ++card) {
    const auto mark = static_cast<std::uint8_t>(card);
    state.ReceivePlane(net::kPlaneYellow, false, std::vector<std::uint8_t>(64, mark));
    state.ReceivePlane(net::kPlaneBlack, true, std::vector<std::uint8_t>(64, mark));
    ASSERT_EQ(state.Execute(Command(DeviceCommand::kLoadCard, 0, 0)).sense, 0u);
    ASSERT_EQ(state.Execute(Command(DeviceCommand::kPrintOnFilm, 0, net::kPlaneYellow)).sense, 0u);
    ASSERT_EQ(state.Execute(Command(DeviceCommand::kPrintOnCard, net::kOptionTurn, net::kTransferRetransfer)).sense, 0u);
    ASSERT_EQ(state.Execute(Command(DeviceCommand::kPrintOnFilm, net::kOptionSecondSide, net::kPlaneBlack)).sense, 0u);
    ASSERT_EQ(state.Execute(Command(DeviceCommand::kPrintOnCard, 0, net::kTransferRetransferEject)).sense, 0u);
  }
  EXPECT_EQ(state.Counters()[0], kCards);
  const auto sides = state.PrintedSides();
  ASSERT_EQ(sides.size(), kKeptSides);
  for (std::size_t i = 0; i < sides.size(); ++i) {
    SCOPED_TRACE(i);
    const std::uint32_t card = kCards - static_cast<std::uint32_t>(kKeptSides - 1 - i) / 2;
    EXPECT_EQ(sides[i].card, card);
    EXPECT_EQ(sides[i].secondSide, i % 2 == 1);
    const std::uint8_t bit = sides[i].secondSide ? net::kPlaneBlack : net::kPlaneYellow;
    EXPECT_EQ(sides[i].planes.at(bit), std::vector<std::uint8_t>(64, static_cast<std::uint8_t>(card)));
  }
}

TEST_F(SideImagesTest, ModeSelectAndSenseShareTheItemsOfTheNetwork) {
  PrinterState state;
  // A status monitor's write of the magnetic page with the save bit, then a
  // port monitor's job page without it.
  const std::vector<std::uint8_t> magnetic{0x2A, 8, 1, 255, 255, 255, 255, 3, 255, 255};
  ASSERT_EQ(state.ModeSelect(magnetic, true), 0u);
  std::vector<std::uint8_t> print(23, 255);
  print[0] = 0x28;
  print[1] = 21;
  print[13] = 8;  // resin K level
  ASSERT_EQ(state.ModeSelect(print, false), 0u);
  EXPECT_EQ(state.Setting(printer::setting::kCoercivity, SettingSet::kSaved), std::vector<std::uint8_t>{1});
  EXPECT_EQ(state.Setting(printer::setting::kMagneticRetries, SettingSet::kSaved), std::vector<std::uint8_t>{3});
  EXPECT_EQ(state.Setting(printer::setting::kResinKLevel, SettingSet::kCurrent), std::vector<std::uint8_t>{8});
  EXPECT_EQ(state.Setting(printer::setting::kResinKLevel, SettingSet::kSaved), std::vector<std::uint8_t>{3});
  const auto sensed = state.ModeSense(0x28, SettingSet::kCurrent);
  ASSERT_TRUE(sensed);
  ASSERT_EQ(sensed->size(), 54u);
  EXPECT_EQ((*sensed)[4], 0x28);
  EXPECT_EQ((*sensed)[45], 8);
  EXPECT_EQ((*sensed)[21], kMagneticIso);
  // A page of the wrong length, or a value outside its set, changes nothing.
  EXPECT_NE(state.ModeSelect(std::vector<std::uint8_t>(magnetic.begin(), magnetic.end() - 1), true), 0u);
  print[13] = 9;
  EXPECT_NE(state.ModeSelect(print, true), 0u);
  EXPECT_EQ(state.Setting(printer::setting::kResinKLevel, SettingSet::kCurrent), std::vector<std::uint8_t>{8});
}

}  // namespace
}  // namespace zk::emu
