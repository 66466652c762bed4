/*
 * Classifies one received reply and hands back its kind, result, error word, request id and body.
 * ClassifyReply rejects messages of the wrong size or class, then records the header fields. It
 * derives the result from the header's code and error word. For a message with a body, it picks
 * the kind with KindOf, copies the body into the caller's buffer and decodes magnetic tracks in
 * place with DecodeTracks.
 */
#include "printeraccess/netlib/reply.h"

#include <algorithm>
#include <optional>

namespace zk::net {

namespace {

// Only a printer-reply or session-reply header reaches here, so the second switch serves session
// replies. The body is never empty, so reading body[0] is in range; that byte tells a
// card-position reply from a track reply.
std::optional<ReplyKind> KindOf(const MessageHeader& header, std::span<const std::uint8_t> body) {
  if (header.messageClass == kPrinterReply) {
    switch (header.code) {
      case kReplySetting: return ReplyKind::kSetting;
      case kReplyProperty: return ReplyKind::kProperty;
      case kReplyStatus: return ReplyKind::kStatus;
      case kReplyDeviceCommand:
        if (body[0] == kDeviceReplyCardPosition) return ReplyKind::kCardPosition;
        if (body[0] == kDeviceReplyTracks) return ReplyKind::kMagneticTracks;
        return std::nullopt;
      default: return std::nullopt;  // an error reply with a body among them
    }
  }
  switch (header.code) {
    case kQueueStatusReply: return ReplyKind::kQueueStatus;
    case kIdentityReply: return ReplyKind::kIdentity;
    default: return std::nullopt;
  }
}

}  // namespace

void DecodeTracks(std::span<std::uint8_t> body) {
  if (body.size() < 3) return;
  const unsigned tracks = body[2];
  std::size_t at = 3;
  // The condition needs both the code byte and the length byte to be present. For a size-7 body
  // with one track of length 4 at byte 3, the end becomes min(7, 9) = 7, so only 2 characters are
  // decoded.
  for (unsigned t = 0; t < tracks && at + 1 < body.size(); ++t) {
    const std::uint8_t code = body[at];
    const std::size_t length = body[at + 1];
    at += 2;
    const std::size_t end = std::min(body.size(), at + length);
    for (; at < end; ++at) body[at] = DecodeTrackCharacter(EncodingOf(code), body[at]);
  }
}

ClassifiedReply ClassifyReply(std::span<const std::uint8_t> message, std::span<std::uint8_t> body) {
  ClassifiedReply reply;
  if (message.size() < kHeaderSize || message.size() > kMaxReplySize) return reply;
  const MessageHeader header = ReadHeader(message);
  if (header.messageClass != kPrinterReply && header.messageClass != kSessionReply) return reply;
  // Until this point the result stays kNetMalformedReply and errorWord and requestId are not
  // reported as read.
  reply.headerRead = true;
  reply.errorWord = header.errorWord;
  reply.requestId = header.requestId;

  NetResult result = kNetSuccess;
  // An error code always gives kNetPrinterError. Otherwise, a nonzero error word gives
  // kNetReplyStatusSet. Session replies keep kNetSuccess.
  if (header.messageClass == kPrinterReply) {
    if (header.code == kReplyError) {
      result = kNetPrinterError;
    } else if (header.errorWord != 0) {
      result = kNetReplyStatusSet;
    }
  }
  if (message.size() == kHeaderSize) {
    reply.kind = ReplyKind::kHeaderOnly;
    reply.result = result;
    return reply;
  }
  const auto received = message.subspan(kHeaderSize);
  const std::optional<ReplyKind> kind = KindOf(header, received);
  // A body of no known kind, such as an error reply that carries a body, is reported as malformed
  // even though its header was read, and the caller's buffer is left untouched.
  if (!kind) {
    reply.result = kNetMalformedReply;
    return reply;
  }
  std::copy(received.begin(), received.end(), body.begin());
  reply.kind = *kind;
  reply.bodyLength = received.size();
  if (*kind == ReplyKind::kMagneticTracks) DecodeTracks(body.first(received.size()));
  reply.result = result;
  return reply;
}

}  // namespace zk::net
