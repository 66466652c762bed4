// Uncompressed bitmap files (1, 4, 8 bits a pixel with a palette, 24 and
// 32 bits direct) read into the picture a picture static shows.
#pragma once

#include "platform/windows/gif_frames.h"

#include <filesystem>
#include <optional>

namespace zk::windows {

// nullopt for a file that is missing, no bitmap, compressed, or shorter
// than its headers say.
std::optional<PictureFrame> DecodeBmpFile(const std::filesystem::path& file);

}  // namespace zk::windows
