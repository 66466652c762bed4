// Icon files (.ico): a directory of images of one icon at several sizes,
// each an uncompressed device-independent bitmap with its mask.
#pragma once

#include "platform/windows/gif_frames.h"

#include <cstdint>
#include <optional>
#include <span>

namespace zk::windows {

// The image whose width is nearest `size` (the larger of two as near; the
// largest for 0), decoded. nullopt for bytes that are no icon file, an
// image outside them, or one stored as PNG.
std::optional<PictureFrame> DecodeIcon(std::span<const std::uint8_t> bytes, int size);

}  // namespace zk::windows
