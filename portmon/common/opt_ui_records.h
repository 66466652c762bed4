// The question a port monitor puts to the option-UI listener and the
// listener's answer: one codec for both sides. Little-endian; text fields are
// UTF-16, zero-terminated and zero-filled behind the terminator.
#pragma once

#include "platform/codec/little_endian.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zk::optui {

enum class RequestCommand : std::uint8_t { kShow = 1, kPoll = 2, kWithdraw = 3 };

// Dialog kinds: what the listener offers.
inline constexpr std::int32_t kKindCancel = 0;
inline constexpr std::int32_t kKindRetryCancel = 1;
inline constexpr std::int32_t kKindCancelWatched = 2;       // Retry shown disabled; withdrawn by the monitor
inline constexpr std::int32_t kKindRetryCancelWatched = 3;  // withdrawn by the monitor
inline constexpr std::int32_t kKindIgnore = 4;
inline constexpr std::int32_t kKindAll = -1;                // Retry, Cancel or Ignore

// Answers.
inline constexpr std::int32_t kAnswerRetry = 1;
inline constexpr std::int32_t kAnswerCancel = 0;
inline constexpr std::int32_t kAnswerIgnore = -1;

inline constexpr std::size_t kTextChars = 256;
inline constexpr std::size_t kRequestSize = 1556;
inline constexpr std::size_t kReplySize = 8;

// Bytes 1 to 3 are reserved and 0. Who asks is not the request's to say:
// the listener learns it from the manager service, which takes it from the
// kernel.
struct RequestLayout {
  static constexpr std::size_t kCommand = 0;
  static constexpr std::size_t kUsbHostAdapter = 4;
  static constexpr std::size_t kUsbTarget = 8;
  static constexpr std::size_t kIpv4 = 12;
  static constexpr std::size_t kDialogKind = 16;
  static constexpr std::size_t kPrinterLine = 20;
  static constexpr std::size_t kStatusLine = kPrinterLine + 2 * kTextChars;
  static constexpr std::size_t kMessage = kStatusLine + 2 * kTextChars;
};
static_assert(RequestLayout::kMessage + 2 * kTextChars == kRequestSize);

struct OptUiRequest {
  RequestCommand command = RequestCommand::kShow;
  std::int32_t usbHostAdapter = -1;
  std::int32_t usbTarget = -1;
  std::uint32_t ipv4 = 0;  // first octet in the most significant byte
  std::int32_t dialogKind = kKindRetryCancel;
  std::u16string printerLine;  // at most 255 characters are kept
  std::u16string statusLine;
  std::u16string message;
};

using RequestBytes = std::array<std::uint8_t, kRequestSize>;
using ReplyBytes = std::array<std::uint8_t, kReplySize>;

namespace detail {
inline void StoreText(std::span<std::uint8_t> bytes, std::size_t offset, std::u16string_view text) {
  const std::size_t n = std::min(text.size(), kTextChars - 1);
  for (std::size_t i = 0; i < kTextChars; ++i) le::Store<std::uint16_t>(bytes, offset + 2 * i, i < n ? text[i] : 0);
}
inline std::u16string LoadText(std::span<const std::uint8_t> bytes, std::size_t offset) {
  std::u16string text;
  for (std::size_t i = 0; i < kTextChars; ++i) {
    const auto c = le::Load<std::uint16_t>(bytes, offset + 2 * i);
    if (c == 0) break;
    text.push_back(static_cast<char16_t>(c));
  }
  return text;
}
}  // namespace detail

inline RequestBytes EncodeRequest(const OptUiRequest& request) {
  RequestBytes bytes{};
  bytes[RequestLayout::kCommand] = static_cast<std::uint8_t>(request.command);
  le::Store(std::span(bytes), RequestLayout::kUsbHostAdapter, request.usbHostAdapter);
  le::Store(std::span(bytes), RequestLayout::kUsbTarget, request.usbTarget);
  le::Store(std::span(bytes), RequestLayout::kIpv4, request.ipv4);
  le::Store(std::span(bytes), RequestLayout::kDialogKind, request.dialogKind);
  detail::StoreText(bytes, RequestLayout::kPrinterLine, request.printerLine);
  detail::StoreText(bytes, RequestLayout::kStatusLine, request.statusLine);
  detail::StoreText(bytes, RequestLayout::kMessage, request.message);
  return bytes;
}

// nullopt unless exactly kRequestSize bytes with a known command.
inline std::optional<OptUiRequest> DecodeRequest(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != kRequestSize) return std::nullopt;
  const std::uint8_t command = bytes[RequestLayout::kCommand];
  if (command < 1 || command > 3) return std::nullopt;
  OptUiRequest request;
  request.command = static_cast<RequestCommand>(command);
  request.usbHostAdapter = le::Load<std::int32_t>(bytes, RequestLayout::kUsbHostAdapter);
  request.usbTarget = le::Load<std::int32_t>(bytes, RequestLayout::kUsbTarget);
  request.ipv4 = le::Load<std::uint32_t>(bytes, RequestLayout::kIpv4);
  request.dialogKind = le::Load<std::int32_t>(bytes, RequestLayout::kDialogKind);
  request.printerLine = detail::LoadText(bytes, RequestLayout::kPrinterLine);
  request.statusLine = detail::LoadText(bytes, RequestLayout::kStatusLine);
  request.message = detail::LoadText(bytes, RequestLayout::kMessage);
  return request;
}

struct OptUiReply {
  std::uint32_t answered = 0;  // 1 when the user has answered
  std::int32_t answer = 0;
};

inline ReplyBytes EncodeReply(const OptUiReply& reply) {
  ReplyBytes bytes{};
  le::Store(std::span(bytes), 0, reply.answered);
  le::Store(std::span(bytes), 4, reply.answer);
  return bytes;
}

// nullopt unless exactly kReplySize bytes.
inline std::optional<OptUiReply> DecodeReply(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != kReplySize) return std::nullopt;
  return OptUiReply{le::Load<std::uint32_t>(bytes, 0), le::Load<std::int32_t>(bytes, 4)};
}

}  // namespace zk::optui
