/*
 * Parses reply bytes from the printer: a model check over the INQUIRY product text, the condition
 * or sense error from the status log page, a single magnetic record, and a walk over the tracks
 * reply that decodes each requested track. Each function takes a span and reads only inside it.
 */
#include "printeraccess/usblib/data_in.h"

#include <algorithm>
#include <string_view>

#include "printeraccess/common/mode_pages.h"
#include "printeraccess/common/usb_commands.h"

namespace zk::usb {

bool IsFamilyPrinter(std::span<const std::uint8_t> inquiry) {
  if (inquiry.size() <= printer::kInquiryProductOffset) return false;
  const auto text = inquiry.subspan(printer::kInquiryProductOffset);
  return std::any_of(usbcmd::kModelPrefixTable.begin(), usbcmd::kModelPrefixTable.end(), [&](std::string_view prefix) {
    // Bytes are compared as unsigned, so a prefix char above 0x7F matches its raw byte.
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(),
                                                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
  });
}

PrinterStatus StatusFromLogPage(std::span<const std::uint8_t> page) {
  constexpr std::size_t at = printer::kConditionLogByte;
  if (page.size() < at + 4) return {kLibraryInvalidArgument, 0};
  // Any condition other than the error value is returned as is with success; the error value reads
  // the next three bytes as sense.
  if (page[at] != printer::kConditionError) return {kResultSuccess, page[at]};
  return {SenseError(SenseValue(page[at + 1], page[at + 2], page[at + 3])), 0};
}

std::vector<std::uint8_t> MagneticRecord(std::span<const std::uint8_t> reply) {
  // Without the end byte the whole reply is kept.
  const auto end = std::find(reply.begin(), reply.end(), usbcmd::kMagNoData);
  std::vector<std::uint8_t> record(reply.begin(), end);
  for (std::uint8_t& c : record) c &= 0x7F;
  return record;
}

TracksReply DecodeTracksReply(std::span<const std::uint8_t> reply, const std::array<TrackWanted, 3>& wanted) {
  TracksReply out;
  std::size_t at = 0;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    // An unrequested track takes no bytes from the reply.
    if (wanted[i].code == usbcmd::kTrackAbsent) continue;
    // at never passes reply.size() because count is clamped below, so this subtraction cannot
    // wrap.
    if (reply.size() - at < 2) {
      out.result = kLibraryInvalidArgument;
      return out;
    }
    const std::uint8_t code = reply[at];
    // A count past the end is cut to what remains: count 10 with 4 bytes left reads 4 and leaves
    // at at the end.
    const std::size_t count = std::min<std::size_t>(reply[at + 1], reply.size() - at - 2);
    const auto bytes = reply.subspan(at + 2, count);
    at += 2 + count;
    // A wrong code flags the error, but its bytes are already skipped, so the next track is still
    // read at its place.
    if (code != wanted[i].code) {
      out.result = kLibraryInvalidArgument;
      if (i == 2) return out;  // the last track's mismatch ends the reading
      continue;
    }
    const usbcmd::UsbTrackCode* track = usbcmd::FindUsbTrackCode(code);
    const net::TrackEncoding encoding = track == nullptr ? net::TrackEncoding::kSevenBit : track->encoding;
    // Only the first limit bytes are decoded; the rest are passed over.
    const std::size_t n = std::min(bytes.size(), wanted[i].limit);
    out.tracks[i].characters.reserve(n);
    for (std::size_t k = 0; k < n; ++k) out.tracks[i].characters.push_back(usbcmd::DecodeUsbTrackByte(encoding, bytes[k]));
  }
  return out;
}

}  // namespace zk::usb
