// The request buffer builders: item-id entries up to the 124 that fit,
// PrinterItems with their size and padding, duplicates and a full buffer
// leaving the buffer unchanged, and value lengths the item bytes cannot carry.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "printeraccess/common/result_code.h"
#include "printeraccess/netlib/request_buffer.h"
#include "printeraccess/netlib/request_messages.h"

namespace zk::net {
namespace {

using Buffer = std::array<std::uint8_t, kRequestBufferSize>;

// Reads the big-endian word count from the request header. A message is 8 + 4 × words bytes long,
// so 3 words means the 16-byte header plus one 4-byte entry.
std::uint32_t Words(const Buffer& b) { return be::Load<std::uint32_t>(b, kWordCountOffset); }

TEST(PrinterInfoBuilderTest, AcceptsThe124thEntryAndRefusesThe125th) {
  Buffer buffer;
  // The 0xEE filler shows which bytes the builders clear or write.
  buffer.fill(0xEE);
  ASSERT_EQ(SetFirstPrinterInfo(0, buffer.data()), kNetSuccess);
  EXPECT_EQ(Words(buffer), 3u);
  // SetFirstPrinterInfo clears everything after its first entry, not only the entry itself.
  EXPECT_TRUE(std::all_of(buffer.begin() + 20, buffer.end(), [](auto b) { return b == 0; }));  // all cleared
  // Entry i sits at offset 16 + 4 × i, so 124 entries reach byte 512, and the word count becomes
  // (512 − 8) / 4 = 126.
  for (int id = 1; id < 124; ++id) ASSERT_EQ(SetNextPrinterInfo(id, buffer.data()), kNetSuccess) << id;
  EXPECT_EQ(Words(buffer), 126u);
  EXPECT_EQ(buffer[16 + 4 * 123], 123);
  const Buffer full = buffer;
  // The 125th entry is refused with nothing written, not even the word count.
  EXPECT_EQ(SetNextPrinterInfo(200, buffer.data()), kNetBufferFull);
  EXPECT_EQ(buffer, full);
}

TEST(PrinterInfoBuilderTest, ADuplicateIdLeavesTheBufferAsItWas) {
  Buffer buffer{};
  ASSERT_EQ(SetFirstPrinterInfo(13, buffer.data()), kNetSuccess);
  ASSERT_EQ(SetNextPrinterInfo(50, buffer.data()), kNetSuccess);
  const Buffer before = buffer;
  // An id already present is refused before anything is written.
  EXPECT_EQ(SetNextPrinterInfo(13, buffer.data()), kNetDuplicateItem);
  EXPECT_EQ(buffer, before);
  EXPECT_EQ(Words(buffer), 4u);
  EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin() + 16, buffer.begin() + 24),
            (std::vector<std::uint8_t>{13, 0, 0, 0, 50, 0, 0, 0}));
}

// Value length given, padded item bytes, the item's size byte, and the word count that results.
struct ItemCase {
  std::int32_t valueLength;
  std::size_t itemLength;
  std::uint8_t size;
  std::uint32_t words;
};

class SettingValueLayoutTest : public testing::TestWithParam<ItemCase> {};

// The item is id, size, value length and value, zero-padded to whole words. For example, length 6
// needs 3 + 6 = 9 bytes, padded to 12, giving size 12 − 2 = 10 and words 2 + 12 / 4 = 5.
TEST_P(SettingValueLayoutTest, ItemIsPaddedToWholeWords) {
  const ItemCase c = GetParam();
  Buffer buffer;
  buffer.fill(0xEE);
  std::vector<std::uint8_t> value(static_cast<std::size_t>(c.valueLength));
  for (std::size_t i = 0; i < value.size(); ++i) value[i] = static_cast<std::uint8_t>(0xA0 + i);
  ASSERT_EQ(SetFirstSettingValue(3, c.valueLength, value.data(), buffer.data()), kNetSuccess);
  EXPECT_EQ(Words(buffer), c.words);
  EXPECT_EQ(buffer[16], 3);
  EXPECT_EQ(buffer[17], c.size);
  EXPECT_EQ(buffer[18], c.valueLength);
  EXPECT_TRUE(std::equal(value.begin(), value.end(), buffer.begin() + 19));
  for (std::size_t i = 19 + value.size(); i < 16 + c.itemLength; ++i) EXPECT_EQ(buffer[i], 0) << i;
  EXPECT_EQ(buffer[16 + c.itemLength], 0xEE);  // the rest of the buffer is not cleared
}

INSTANTIATE_TEST_SUITE_P(Lengths, SettingValueLayoutTest,
                         testing::Values(ItemCase{0, 4, 2, 3}, ItemCase{1, 4, 2, 3}, ItemCase{2, 8, 6, 4},
                                         ItemCase{4, 8, 6, 4}, ItemCase{5, 8, 6, 4}, ItemCase{6, 12, 10, 5},
                                         ItemCase{253, 256, 254, 66}));

TEST(SettingValueBuilderTest, DuplicateAndFullLeaveBufferAndWordCountUnchanged) {
  Buffer buffer{};
  const std::uint8_t one = 1;
  ASSERT_EQ(SetFirstSettingValue(70, 1, &one, buffer.data()), kNetSuccess);
  ASSERT_EQ(SetNextSettingValue(71, 1, &one, buffer.data()), kNetSuccess);
  const Buffer before = buffer;
  EXPECT_EQ(SetNextSettingValue(70, 1, &one, buffer.data()), kNetDuplicateItem);
  EXPECT_EQ(buffer, before);
  EXPECT_EQ(Words(buffer), 4u);
  // Fill up to 124 words: 496 bytes of items (16 + 496 = 512 would pass the
  // 504-byte limit, so the last item that fits ends at byte 504).
  std::vector<std::uint8_t> big(250, 7);
  ASSERT_EQ(SetNextSettingValue(1, 250, big.data(), buffer.data()), kNetSuccess);  // 256 bytes: 68 words
  ASSERT_EQ(SetNextSettingValue(2, 200, big.data(), buffer.data()), kNetSuccess);  // 204 bytes: 119 words
  EXPECT_EQ(Words(buffer), 119u);
  ASSERT_EQ(SetNextSettingValue(4, 13, big.data(), buffer.data()), kNetSuccess);   // 16 bytes: 123 words
  ASSERT_EQ(SetNextSettingValue(5, 1, big.data(), buffer.data()), kNetSuccess);    // 4 bytes: 124 words
  EXPECT_EQ(Words(buffer), 124u);
  const Buffer full = buffer;
  // Even an empty value needs a 4-byte item, which would make 125 words.
  EXPECT_EQ(SetNextSettingValue(6, 0, nullptr, buffer.data()), kNetBufferFull);
  EXPECT_EQ(buffer, full);
}

TEST(SettingValueBuilderTest, LengthsTheItemCannotCarryAreRefusedAndChangeNothing) {
  Buffer buffer{};
  const std::uint8_t one = 1;
  ASSERT_EQ(SetFirstSettingValue(70, 1, &one, buffer.data()), kNetSuccess);
  const Buffer before = buffer;
  std::vector<std::uint8_t> value(600, 1);
  // Lengths 254 and 255 would need a 260-byte item, whose size (item bytes minus 2) no longer fits
  // the size byte; negative lengths are refused as well.
  for (const std::int32_t length : {-1, -1000, 254, 255}) {
    EXPECT_EQ(SetNextSettingValue(80, length, value.data(), buffer.data()), kLibraryInvalidArgument) << length;
    // A refused SetFirst does not clear the buffer it would otherwise reset.
    EXPECT_EQ(SetFirstSettingValue(80, length, value.data(), buffer.data()), kLibraryInvalidArgument) << length;
    EXPECT_EQ(buffer, before) << length;
  }
  // An item longer than the buffer can hold is "full", as before.
  EXPECT_EQ(SetFirstSettingValue(80, 494, value.data(), buffer.data()), kNetBufferFull);
  // 494 needs 3 + 494 = 497 bytes, padded to 500, which with the 16-byte header passes the
  // 504-byte limit; the refused SetFirst leaves the old item in place.
  EXPECT_EQ(buffer, before);
  // A null value with a nonzero length, and a null buffer, are both argument errors.
  EXPECT_EQ(SetNextSettingValue(80, 1, nullptr, buffer.data()), kLibraryInvalidArgument);
  EXPECT_EQ(SetFirstSettingValue(80, 1, &one, nullptr), kLibraryInvalidArgument);
}

TEST(SettingValueBuilderTest, InitializeGivesAnEmptyRequest) {
  Buffer buffer;
  buffer.fill(0xEE);
  ASSERT_EQ(InitializeSettingValue(buffer.data()), kNetSuccess);
  // Initialize leaves a header-only request of 2 words, that is 8 + 4 × 2 = 16 bytes.
  EXPECT_EQ(Words(buffer), 2u);
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.begin() + 7, [](auto b) { return b == 0; }));
  const std::uint8_t v = 9;
  // SetNext works straight after Initialize, without a SetFirst, and places its item at offset 16.
  ASSERT_EQ(SetNextSettingValue(87, 1, &v, buffer.data()), kNetSuccess);
  EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin() + 16, buffer.begin() + 20), (std::vector<std::uint8_t>{87, 2, 1, 9}));
  EXPECT_EQ(Words(buffer), 3u);
}

}  // namespace
}  // namespace zk::net
