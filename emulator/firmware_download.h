// A firmware download as the printer takes it: WRITE BUFFER mode 5 blocks,
// each a number byte (1, 2, ... and 0 for the last), a zero byte and the
// data, reassembled into the image of the last complete download. A script
// may refuse chosen blocks with a sense: a not-ready one (sense key 2) only
// asks for the block again, any other ends the download and drops what it
// had taken. Not thread-safe: the printer's state holds it under its lock.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace zk::emu {

struct FirmwareRefusal {
  std::uint8_t block = 1;        // the block number refused
  std::uint32_t occurrence = 1;  // counted from 1 per block number over the printer's life
  std::uint32_t sense = 0;       // answered instead of taking the block
  friend bool operator==(const FirmwareRefusal&, const FirmwareRefusal&) = default;
};

// BLOCK:OCCURRENCE:SENSE, the block and occurrence decimal, the sense
// KKAAQQ in hex. nullopt for anything else.
std::optional<FirmwareRefusal> ParseFirmwareRefusal(std::string_view text);

class FirmwareDownload {
 public:
  explicit FirmwareDownload(std::vector<FirmwareRefusal> refusals = {});

  // One block: 0, or the sense of a refused one.
  std::uint32_t Take(std::span<const std::uint8_t> block);

  // The numbers of the blocks taken, in order.
  const std::vector<std::uint8_t>& BlockNumbers() const { return taken_; }
  const std::optional<std::vector<std::uint8_t>>& Image() const { return image_; }

 private:
  void Drop();

  std::vector<FirmwareRefusal> refusals_;
  std::map<std::uint8_t, std::uint32_t> seen_;  // blocks offered, by number
  std::vector<std::uint8_t> taken_;
  std::vector<std::uint8_t> receiving_;
  std::uint8_t next_ = 1;
  std::optional<std::vector<std::uint8_t>> image_;
};

}  // namespace zk::emu
