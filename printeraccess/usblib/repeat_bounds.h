// How often the combined operations repeat a command the printer answers
// with try again, and how long they pause in between (through the current
// clock, so a test never waits for real).
#pragma once

#include <cstdint>

namespace zk::usb {

// Status poll: at most this many status reads, then the last try-again
// result is reported; the status monitor polls every two seconds.
inline constexpr int kStatusPollReads = 5;
inline constexpr std::uint32_t kStatusPollPauseMs = 100;

// Model check: at most this many INQUIRY tries while the printer reports a
// unit attention.
inline constexpr int kModelCheckInquiries = 4;

// Firmware download: a block answered with try again is sent again at most
// this many times, this far apart.
inline constexpr int kFirmwareBlockResends = 30;
inline constexpr std::uint32_t kFirmwareResendPauseMs = 1000;

}  // namespace zk::usb
