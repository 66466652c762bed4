// Uncompressed bitmaps (1, 4, 8 bits a pixel with a palette, 24 and 32 bits
// direct) read into the picture a picture static shows: bitmap files, and
// the device-independent bitmaps an icon file holds.
#pragma once

#include "platform/windows/gif_frames.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

namespace zk::windows {

// nullopt for a file that is missing, no bitmap, compressed, or shorter
// than its headers say.
std::optional<PictureFrame> DecodeBmpFile(const std::filesystem::path& file);
// The same from a bitmap file's bytes.
std::optional<PictureFrame> DecodeBmp(std::span<const std::uint8_t> bytes);

// An icon's image: `dib` starts at its information header, whose height
// counts the colour rows and the mask's rows together; the palette and the
// colour rows follow, then the transparency mask (1 bit a pixel, set where
// nothing is drawn). A 32-bit image carries its own alpha, used unless it is
// 0 throughout.
std::optional<PictureFrame> DecodeIconDib(std::span<const std::uint8_t> dib);

}  // namespace zk::windows
