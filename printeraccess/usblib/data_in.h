// What the printer sends back, read by the USB library: the INQUIRY data of
// the model check, the status log page of the status poll, a single
// magnetic record and the magnetic tracks reply. Every reader stays inside
// the bytes it is given.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "printeraccess/common/result_code.h"

namespace zk::usb {

// Whether the INQUIRY product text (byte 16 on) begins with a prefix of
// this family's printers.
bool IsFamilyPrinter(std::span<const std::uint8_t> inquiry);

// The status log page read: the printer's condition, or its error.
struct PrinterStatus {
  ResultCode error = kResultSuccess;
  std::int32_t condition = 0;
};
// A page too short to hold the condition byte and its sense reads as the
// invalid-argument error.
PrinterStatus StatusFromLogPage(std::span<const std::uint8_t> page);

// A single magnetic record read: the characters before the first 0xFF
// byte, bit 7 cleared.
std::vector<std::uint8_t> MagneticRecord(std::span<const std::uint8_t> reply);

// The magnetic tracks reply: for each requested track in order its code,
// its count and its bytes.
struct TrackWanted {
  std::uint8_t code = 0;  // 0: not requested
  std::size_t limit = 0;
};
struct TrackRead {
  std::vector<std::uint8_t> characters;  // decoded, at most the limit
};
struct TracksReply {
  ResultCode result = kResultSuccess;
  std::array<TrackRead, 3> tracks;
};
TracksReply DecodeTracksReply(std::span<const std::uint8_t> reply, const std::array<TrackWanted, 3>& wanted);

}  // namespace zk::usb
