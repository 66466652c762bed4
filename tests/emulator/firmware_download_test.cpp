// The printer's firmware download and self-test as the printer takes them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emulator/firmware_download.h"
#include "emulator/printer_setup.h"
#include "emulator/printer_state.h"
#include "emulator/self_test.h"

namespace zk::emu {
namespace {

// A block is its number byte, a zero byte, then its data. For example, Block(2, {3}) gives {2, 0,
// 3}.
Bytes Block(std::uint8_t number, Bytes data) {
  data.insert(data.begin(), {number, 0});
  return data;
}

// Blocks are numbered 1, 2 and so on in turn, and block 0 is the last. Take returns 0 when it
// accepts a block and a sense value when it refuses one.
TEST(FirmwareDownload, BlocksReassembleInTurnAndALastBlockCompletesTheImage) {
  FirmwareDownload download;
  EXPECT_EQ(download.Take(Block(1, {1, 2})), 0u);
  EXPECT_EQ(download.Take(Block(2, {3})), 0u);
  EXPECT_FALSE(download.Image());
  EXPECT_EQ(download.Take(Block(0, {4, 5})), 0u);
  EXPECT_EQ(download.Image(), (Bytes{1, 2, 3, 4, 5}));
  // A block out of turn ends the next download; the last image stays.
  EXPECT_EQ(download.Take(Block(1, {9})), 0u);
  // Block 3 arrives where 2 is due, so it is refused and the data of block 1 is discarded. That is
  // why the following block 0 alone makes the image {7}.
  EXPECT_EQ(download.Take(Block(3, {9})), kSenseInvalidParameter);
  EXPECT_EQ(download.Take(Block(0, {7})), 0u);  // a single-block download
  EXPECT_EQ(download.Image(), Bytes{7});
  // Only accepted blocks are recorded; the refused block 3 does not appear.
  EXPECT_EQ(download.BlockNumbers(), (std::vector<std::uint8_t>{1, 2, 0, 1, 0}));
  // Malformed blocks: no data, a second byte that is not 0.
  EXPECT_EQ(download.Take(Bytes{0, 0}), kSenseInvalidParameter);
  EXPECT_EQ(download.Take(Bytes{0, 1, 5}), kSenseInvalidParameter);
}

TEST(FirmwareDownload, ScriptedRefusalsAskAgainOrEndTheDownload) {
  constexpr std::uint32_t kBecomingReady = 0x020401;
  constexpr std::uint32_t kHardware = 0x044400;
  // Each refusal is block, occurrence and sense. Offers of block 2 are counted across downloads,
  // so the third offer falls in the second download.
  FirmwareDownload download({{2, 1, kBecomingReady}, {2, 3, kHardware}});
  EXPECT_EQ(download.Take(Block(1, {1})), 0u);
  EXPECT_EQ(download.Take(Block(2, {2})), kBecomingReady);  // the same block again goes on
  EXPECT_EQ(download.Take(Block(2, {2})), 0u);
  EXPECT_EQ(download.Take(Block(0, {3})), 0u);
  EXPECT_EQ(download.Image(), (Bytes{1, 2, 3}));
  EXPECT_EQ(download.Take(Block(1, {4})), 0u);
  // This refusal discards what the download had taken, while the refusal at the first offer kept
  // it.
  EXPECT_EQ(download.Take(Block(2, {5})), kHardware);  // the third offer of block 2
  // What it had taken is gone: the last block alone makes the image.
  EXPECT_EQ(download.Take(Block(0, {6})), 0u);
  EXPECT_EQ(download.Image(), Bytes{6});
}

TEST(FirmwareDownload, RefusalsComeFromTheStartUpFile) {
  // The form is block:occurrence:sense, with the sense in hex; leading zeros are optional, so
  // 44400 reads as 0x044400.
  EXPECT_EQ(ParseFirmwareRefusal("2:1:020401"), (FirmwareRefusal{2, 1, 0x020401}));
  EXPECT_EQ(ParseFirmwareRefusal("0:3:44400"), (FirmwareRefusal{0, 3, 0x044400}));
  // Refused forms: a missing field, block 256 (which does not fit a byte), occurrence 0, sense 0,
  // a sense wider than six hex digits, and a non-numeric block.
  for (const char* bad : {"", "2:1", "256:1:020401", "2:0:020401", "2:1:0", "2:1:1000000", "x:1:020401"}) {
    EXPECT_FALSE(ParseFirmwareRefusal(bad)) << bad;
  }
  std::string problem;
  // The firmware_refuse key takes the same form, and a malformed value fails the whole setup
  // parse.
  const auto setup = ParsePrinterSetup("firmware_refuse = 1:2:020401\n", problem);
  ASSERT_TRUE(setup) << problem;
  EXPECT_EQ(setup->firmwareRefusals, (std::vector<FirmwareRefusal>{{1, 2, 0x020401}}));
  EXPECT_FALSE(ParsePrinterSetup("firmware_refuse = 1:2\n", problem));
}

TEST(SelfTest, TheRunKeepsItsSidesPatternAndCount) {
  struct Case {
    std::uint8_t type;
    Bytes parameters;
    std::optional<DiagnosticRun> run;
  };
  // Byte 1 sets the second side, byte 2 is the pattern, and bytes 3-4 are a big-endian count, so
  // {1, 0xF4} gives 500. Type 0, pattern 8, a count of 501 and a four-byte list are each refused.
  for (const Case& c : {Case{1, {0, 0, 15, 0, 1}, DiagnosticRun{1, false, 15, 1}},
                        Case{1, {0, 1, 15, 0, 1}, DiagnosticRun{1, true, 15, 1}},
                        Case{5, {0, 0, 3, 1, 0xF4}, DiagnosticRun{5, false, 3, 500}},
                        Case{0, {0, 0, 15, 0, 1}, std::nullopt}, Case{1, {0, 0, 8, 0, 1}, std::nullopt},
                        Case{1, {0, 0, 15, 1, 0xF5}, std::nullopt}, Case{1, {0, 0, 15, 0}, std::nullopt}}) {
    SCOPED_TRACE(testing::PrintToString(c.parameters));
    EXPECT_EQ(DiagnosticRunOf(c.type, c.parameters), c.run);
  }
  EXPECT_EQ((DiagnosticRun{1, true, 15, 1}).FullPattern(), 31);
  PrinterState state;
  // State keeps only accepted runs; the pattern-9 run is refused and left out of Diagnostics.
  EXPECT_EQ(state.Diagnostic(1, Bytes{0, 1, 15, 0, 1}), 0u);
  EXPECT_EQ(state.Diagnostic(1, Bytes{0, 0, 9, 0, 1}), kSenseInvalidParameter);
  EXPECT_EQ(state.Diagnostics(), (std::vector<DiagnosticRun>{{1, true, 15, 1}}));
}

}  // namespace
}  // namespace zk::emu
