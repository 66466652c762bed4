// Writing 8-bit PNG files with libpng.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace zk::png {

enum class PixelFormat : std::uint8_t {
  kGrey,  // one byte per pixel
  kRgb,   // red, green, blue
};

// Rows top to bottom, each width pixels, no padding between rows.
struct ImageView {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  PixelFormat format = PixelFormat::kGrey;
  std::span<const std::uint8_t> pixels;
};

// Writes the image to path, replacing whatever is there. The file is written
// under a fresh name in the same folder and then renamed over path, so a link
// at path is replaced, never followed, and a failed write leaves no half
// file. nullopt on success, else what went wrong.
std::optional<std::string> WritePngFile(const std::filesystem::path& path, const ImageView& image);

}  // namespace zk::png
