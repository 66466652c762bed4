// The printer protocol's framing: the 16-byte message header (only the
// keep-alive stops after byte 7), the message classes and codes, and the sizes
// every side of the protocol agrees on. Big-endian throughout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/codec/big_endian.h"

namespace zk::net {

// Header layout.
inline constexpr std::size_t kClassOffset = 0;
inline constexpr std::size_t kCodeOffset = 1;        // 16-bit
inline constexpr std::size_t kWordCountOffset = 4;   // 32-bit words after byte 7
inline constexpr std::size_t kFlagsOffset = 11;      // requests: the flag byte
inline constexpr std::size_t kErrorWordOffset = 8;   // replies: 32-bit error word
inline constexpr std::size_t kRequestIdOffset = 12;
inline constexpr std::size_t kShortHeaderSize = 8;   // what the length is known from
inline constexpr std::size_t kHeaderSize = 16;

// Message classes.
inline constexpr std::uint8_t kPrinterRequest = 0xF0;
inline constexpr std::uint8_t kPrinterReply = 0xF1;
inline constexpr std::uint8_t kSessionRequest = 0xF2;
inline constexpr std::uint8_t kSessionReply = 0xF3;

// Codes of PrinterReply.
inline constexpr std::uint16_t kReplyError = 2;
inline constexpr std::uint16_t kReplyDeviceCommand = 3;
inline constexpr std::uint16_t kReplySetting = 4;
inline constexpr std::uint16_t kReplyProperty = 5;
inline constexpr std::uint16_t kReplyStatus = 6;

// Codes of SessionRequest.
inline constexpr std::uint16_t kKeepAlive = 1;
inline constexpr std::uint16_t kWhoAreYou = 2;  // also the search broadcast
inline constexpr std::uint16_t kPrintJobAnnouncement = 3;
inline constexpr std::uint16_t kQueueStatusQuery = 4;

// Codes of SessionReply.
inline constexpr std::uint16_t kSessionRefused = 1;
inline constexpr std::uint16_t kSessionAccepted = 2;
inline constexpr std::uint16_t kJobWait = 3;
inline constexpr std::uint16_t kJobGoAhead = 4;
inline constexpr std::uint16_t kIdentityReply = 5;
inline constexpr std::uint16_t kQueueStatusReply = 6;

// Sizes.
inline constexpr std::size_t kMaxReplySize = 512;
inline constexpr std::size_t kMaxReplyBody = kMaxReplySize - kHeaderSize;  // 496
inline constexpr std::size_t kKeepAliveSize = 8;
inline constexpr std::size_t kConnectReplySize = 72;
inline constexpr std::size_t kIdentityReplySize = 72;
inline constexpr std::size_t kAnnouncementSize = 124;
inline constexpr std::size_t kConnectReplyRecordOffset = 16;

// Request ids the library uses.
inline constexpr std::uint32_t kAnnouncementRequestId = 0x99999999u;
inline constexpr std::uint32_t kSearchRequestId = 0x88888888u;

// The header fields of a message of at least kHeaderSize bytes.
struct MessageHeader {
  std::uint8_t messageClass = 0;
  std::uint16_t code = 0;
  std::uint32_t wordCount = 0;
  std::uint32_t errorWord = 0;  // the flag word of a request
  std::uint32_t requestId = 0;
};

// The length a message declares in its first 8 bytes: 8 + 4 x word count.
constexpr std::uint64_t DeclaredLength(std::span<const std::uint8_t> first8) {
  return kShortHeaderSize + 4ull * be::Load<std::uint32_t>(first8, kWordCountOffset);
}

// The word count for a message of `length` bytes (a multiple of 4, at least 8).
constexpr std::uint32_t WordCountFor(std::size_t length) {
  return static_cast<std::uint32_t>((length - kShortHeaderSize) / 4);
}

inline MessageHeader ReadHeader(std::span<const std::uint8_t> message) {
  MessageHeader header;
  header.messageClass = message[kClassOffset];
  header.code = be::Load<std::uint16_t>(message, kCodeOffset);
  header.wordCount = be::Load<std::uint32_t>(message, kWordCountOffset);
  if (message.size() >= kHeaderSize) {
    header.errorWord = be::Load<std::uint32_t>(message, kErrorWordOffset);
    header.requestId = be::Load<std::uint32_t>(message, kRequestIdOffset);
  }
  return header;
}

// Writes class, code, a zero reserved byte and the word count of a message of
// `length` bytes; bytes 8-15 are written too when the message has them.
inline void WriteHeader(std::span<std::uint8_t> message, const MessageHeader& header) {
  message[kClassOffset] = header.messageClass;
  be::Store<std::uint16_t>(message, kCodeOffset, header.code);
  message[3] = 0;
  be::Store<std::uint32_t>(message, kWordCountOffset, header.wordCount);
  if (message.size() >= kHeaderSize) {
    be::Store<std::uint32_t>(message, kErrorWordOffset, header.errorWord);
    be::Store<std::uint32_t>(message, kRequestIdOffset, header.requestId);
  }
}

}  // namespace zk::net
