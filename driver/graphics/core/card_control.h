// Escape 9200: moves a card or switches an IC station of the printer on the
// device's USB port at once, outside the spooler, through the USB printer
// library loaded for the call. Repeats of a busy printer and the ready wait
// pause on the process's clock.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "driver/graphics/core/escape_records.h"
#include "driver/graphics/core/pdev.h"

namespace zk::graphics {

// Pauses and bounds of the control.
inline constexpr std::uint32_t kCardRetryPauseMs = 100;
inline constexpr int kCardCommandTries = 100;  // a command answered busy or not ready
inline constexpr int kReadyPolls = 300;        // the ready wait, about 30 seconds
inline constexpr int kScanNextLimit = 16;      // printers looked at after the first

// The request when it is one the control performs; nullopt refuses it.
std::optional<CardControlRequest> CheckCardControlRequest(std::span<const std::uint8_t> input);

// The control's result: 0 done, 2 busy, 3 no library or USB address, 4 no
// card can be loaded, or the library's negative result.
std::int32_t CardControl(std::u16string_view printer, const CardControlRequest& request);

// The escape: 0 and no reply for a refused request (no USB address, too
// short an input or output, a request not performed); otherwise the 5-byte
// reply and 1.
ULONG CardControlEscape(DriverPdev& pdev, std::span<const std::uint8_t> input, std::span<std::uint8_t> output);

}  // namespace zk::graphics
