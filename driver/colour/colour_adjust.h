// The job's colour adjustment (brightness, contrast, gamma and balance), as
// printed and as the colour dialog's preview shows it.
#pragma once

#include <cstdint>
#include <span>

#include "driver/colour/channel_tables.h"
#include "driver/graphics/image/planes.h"
#include "driver/settings/devmode_layout.h"

namespace zk::image {

// The adjustment's steps in their order (brightness, contrast, gamma, red,
// green and blue balance), each active only when its setting is not neutral.
// Every step works on each channel by itself, so the whole chain folds into
// one table per channel.
ChannelTables ColorAdjustTables(const settings::ColorSettings& color);

// Adjusts the red, green and blue planes in place; pure white and pure black
// pixels stay. false, and nothing changed, when a plane is missing or the
// lengths differ.
bool ApplyColorAdjust(const settings::ColorSettings& color, const RgbPlanes& planes);

// The same transform over interleaved pixels stored blue, green, red.
void ApplyColorAdjustBgr(const settings::ColorSettings& color, std::span<std::uint8_t> bgrPixels);

}  // namespace zk::image
