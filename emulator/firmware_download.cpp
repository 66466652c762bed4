/*
 * Parses the refusal script and runs a download block by block. Take checks a block's shape,
 * counts how often its number has been offered, and answers a scripted sense when one matches that
 * count; otherwise it checks the block's turn and appends its data after the two leading bytes.
 * Block 0 ends the download and moves the collected data into the image, which keeps the last
 * complete download. Drop abandons a partial download and expects block 1 again.
 */
#include "emulator/firmware_download.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "emulator/printer_state.h"
#include "printeraccess/common/mode_pages.h"

namespace zk::emu {
namespace {

constexpr std::uint32_t kSenseKeyNotReady = 0x02;
constexpr std::uint8_t kLastBlock = 0;

template <typename Number>
bool Parse(std::string_view text, Number& value, int base = 10) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // Succeeds only when the whole non-empty text is a number in range, so "12a" and "" fail.
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

}  // namespace

std::optional<FirmwareRefusal> ParseFirmwareRefusal(std::string_view text) {
  const auto first = text.find(':');
  const auto second = first == std::string_view::npos ? first : text.find(':', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  unsigned block = 0;
  FirmwareRefusal refusal;
  // Example: "1:2:020401" refuses the second offering of block 1 with sense 0x020401; a block
  // above 255, occurrence 0, sense 0 or a sense wider than three bytes is refused.
  if (!Parse(text.substr(0, first), block) || block > 0xFF ||
      !Parse(text.substr(first + 1, second - first - 1), refusal.occurrence) || refusal.occurrence == 0 ||
      !Parse(text.substr(second + 1), refusal.sense, 16) || refusal.sense == 0 || refusal.sense > 0xFFFFFF) {
    return std::nullopt;
  }
  refusal.block = static_cast<std::uint8_t>(block);
  return refusal;
}

FirmwareDownload::FirmwareDownload(std::vector<FirmwareRefusal> refusals) : refusals_(std::move(refusals)) {}

void FirmwareDownload::Drop() {
  receiving_.clear();
  next_ = 1;
}

std::uint32_t FirmwareDownload::Take(std::span<const std::uint8_t> block) {
  // Under three bytes there is no data at all; the second byte must be zero.
  if (block.size() < 3 || block.size() > printer::kFirmwareBlockLimit || block[1] != 0) return kSenseInvalidParameter;
  const std::uint8_t number = block[0];
  // Counted before the refusal check, so refused offerings count too: scripts "3:1:..." and
  // "3:2:..." refuse the first two offerings of block 3, and the third is taken.
  const std::uint32_t occurrence = ++seen_[number];
  const auto refused = std::find_if(refusals_.begin(), refusals_.end(), [&](const FirmwareRefusal& r) {
    return r.block == number && r.occurrence == occurrence;
  });
  if (refused != refusals_.end()) {
    // The sense key is the top byte: 0x020401 gives key 2 and keeps the download, so the block may
    // be offered again; 0x052400 gives key 5 and drops it.
    if ((refused->sense >> 16) != kSenseKeyNotReady) Drop();
    return refused->sense;
  }
  // Block 1 starts a download afresh; a block out of turn ends it.
  if (number == 1) receiving_.clear();
  // Block 0 and block 1 are taken at any time; any other must be the one expected next. Example:
  // after blocks 1 and 2, block 2 again is out of turn and drops the download.
  if (number != kLastBlock && number != 1 && number != next_) {
    Drop();
    return kSenseInvalidParameter;
  }
  taken_.push_back(number);
  receiving_.insert(receiving_.end(), block.begin() + 2, block.end());
  // After block 255 the byte wraps to 0, so only block 0 or block 1 can follow.
  next_ = static_cast<std::uint8_t>(number + 1);
  if (number == kLastBlock) {
    // The image changes only when block 0 arrives; a dropped download leaves the previous image in
    // place, and exchange leaves receiving_ empty.
    image_ = std::exchange(receiving_, {});
    next_ = 1;
  }
  return 0;
}

}  // namespace zk::emu
