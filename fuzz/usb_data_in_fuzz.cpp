// The USB library's readers of what a printer sends back: the INQUIRY data
// of the family check, the status log page, the card position, a magnetic
// record and the tracks reply. The first byte picks the tracks asked for.
#include <array>
#include <cstdint>
#include <span>

#include "printeraccess/common/mode_pages.h"
#include "printeraccess/common/usb_commands.h"
#include "printeraccess/usblib/data_in.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace cmd = zk::usbcmd;
  const std::span<const std::uint8_t> input(data, size);
  (void)zk::usb::IsFamilyPrinter(input);
  (void)zk::usb::StatusFromLogPage(input);
  (void)zk::usb::MagneticRecord(input.first(std::min(input.size(), cmd::kMagDataSize)));
  if (input.size() >= zk::printer::kCardPositionSize) {
    (void)zk::printer::DecodeCardPosition(input.first<zk::printer::kCardPositionSize>());
  }
  if (input.empty()) return 0;
  // Bits 0-1, 2-3 and 4-5 choose each track's code (0: not asked).
  constexpr std::array<std::array<std::uint8_t, 4>, 3> kCodes{{{0, 166, 167, 168}, {0, 180, 180, 0}, {0, 196, 198, 199}}};
  std::array<zk::usb::TrackWanted, 3> wanted{};
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    const std::uint8_t code = kCodes[i][(input[0] >> (2 * i)) & 3];
    wanted[i] = {code, cmd::UsbTrackLimit(code)};
  }
  const zk::usb::TracksReply reply = zk::usb::DecodeTracksReply(input.subspan(1), wanted);
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    if (reply.tracks[i].characters.size() > wanted[i].limit) __builtin_trap();
  }
  return 0;
}
