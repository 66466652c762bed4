// GIF files decoded into the whole pictures a viewer shows one after the
// other: each frame drawn over what the one before left, after that one's
// disposal, with its delay.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace zk::windows {

struct PictureFrame {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // rows top to bottom; alpha 0 where nothing is drawn
  std::uint32_t delayMs = 0;       // how long the frame shows
};

// The most pixels a decoded picture may have: a damaged or hostile file
// cannot make the viewer allocate without bound.
inline constexpr std::int64_t kMostPicturePixels = 16LL * 1024 * 1024;

// Every frame of the file; nullopt for a file that is missing, no GIF, or
// damaged before its first frame.
std::optional<std::vector<PictureFrame>> DecodeGifFile(const std::filesystem::path& file);

}  // namespace zk::windows
