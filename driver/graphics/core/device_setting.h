// Escape 9100: one job setting of the device's current record read or
// changed by an application, and the printer's port address. Every failure
// is told in the reply; the escape's result is 1 whenever it answered.
#pragma once

#include <cstdint>
#include <span>

#include "driver/graphics/core/pdev.h"

namespace zk::graphics {

// `output` is the caller's whole output; nothing is written beyond it. With
// fewer than 5 output bytes nothing is written at all.
ULONG DeviceSettingEscape(DriverPdev& pdev, std::span<const std::uint8_t> input, std::span<std::uint8_t> output);

}  // namespace zk::graphics
