// Classifying one received reply: its result, error word, request id, kind
// and body, with the magnetic tracks of a track reply decoded in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "printeraccess/common/net_result.h"
#include "printeraccess/netlib/magnetic_tracks.h"
#include "printeraccess/netlib/message.h"

namespace zk::net {

// What a reply is, as the reply call reports it.
enum class ReplyKind : std::int32_t {
  kHeaderOnly = 0,
  kSetting = 1,
  kProperty = 2,
  kStatus = 3,
  kCardPosition = 4,
  kMagneticTracks = 5,
  kQueueStatus = 6,
  kIdentity = 7,
};

// Body byte 0 of a device-command reply.
inline constexpr std::uint8_t kDeviceReplyCardPosition = 1;
inline constexpr std::uint8_t kDeviceReplyTracks = 8;

struct ClassifiedReply {
  NetResult result = kNetMalformedReply;
  bool headerRead = false;  // errorWord and requestId are valid
  std::uint32_t errorWord = 0;
  std::uint32_t requestId = 0;
  ReplyKind kind = ReplyKind::kHeaderOnly;
  std::size_t bodyLength = 0;  // bytes copied to the body buffer
};

// Classifies `message` (one whole received message of at most kMaxReplySize
// bytes) and copies its body to `body` (at least kMaxReplyBody bytes), which
// is written only for a reply with a body of a known kind.
ClassifiedReply ClassifyReply(std::span<const std::uint8_t> message, std::span<std::uint8_t> body);

// Decodes the tracks of a track-reply body in place: byte 2 is the number of
// tracks, tracks follow from byte 3 as code, length, characters. Stops at the
// end of the body.
void DecodeTracks(std::span<std::uint8_t> body);

}  // namespace zk::net
