// What the card sequence needs of a build's command layer, whichever
// transport is behind it: the codes both layers raise, the card's place, a
// magnetic track, the plane ids and the page bytes the checks read. Each
// layer (net_commands.h, usb_commands.h) offers the same calls with its own
// PrinterLink first; printer_link.h picks the build's.
#pragma once

#include "printeraccess/common/result_code.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zk::portmon {

inline constexpr ResultCode kBadReplyCode = NegativeCode(0x04100021u);     // 0xFBEFFFDF
inline constexpr ResultCode kPrinterNotFoundCode = MonitorError(0x2000u);  // 0xEFFFE000

// Where the card is: none (and which kind of none), or its position code.
struct CardPlace {
  bool noCard = false;
  bool kindB = false;
  std::uint8_t position = 0;
};

// One magnetic track: its TrackCode (0: absent) and text.
struct TrackData {
  std::uint8_t code = 0;
  std::string_view text;
};

// The plane argument of the send-plane call for each plane.
struct PlaneIds {
  std::int32_t yellow, magenta, cyan, black, overlay, mask, security;
};

// The sense bytes of a mode page the sequence reads (ribbon kind, encoders,
// printer name all lie below this).
inline constexpr std::size_t kPrinterPageBytes = 31;

}  // namespace zk::portmon
