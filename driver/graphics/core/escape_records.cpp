/*
 * Converts the device-setting and card-control escape records between their structs and fixed
 * big-endian byte layouts. Decoding a request accepts two lengths, a three-byte get or a nine-byte
 * set. Encoding always writes the full nine bytes. The card-control reply packs a signed result
 * into a kind byte plus an unsigned magnitude.
 */
#include "driver/graphics/core/escape_records.h"

#include "printeraccess/common/result_code.h"

namespace zk::graphics {

std::optional<DeviceSettingRequest> DecodeDeviceSettingRequest(std::span<const std::uint8_t> bytes) {
  // Below three bytes not even the item can be read. For example, 2 bytes gives nullopt, 3 to 8
  // bytes gives a request whose value stays 0, and 9 or more reads the value too.
  if (bytes.size() < kGetRequestMinSize) return std::nullopt;
  DeviceSettingRequest r;
  r.operation = bytes[DeviceSettingRequest::kOperationOffset];
  r.item = be::Load<std::uint16_t>(bytes, DeviceSettingRequest::kItemOffset);
  // The value sits at bytes 5 to 8, so a 9-byte minimum covers it; bytes past 9 are ignored.
  if (bytes.size() >= kSetRequestMinSize) r.value = be::Load<std::uint32_t>(bytes, DeviceSettingRequest::kValueOffset);
  return r;
}

std::array<std::uint8_t, kSetRequestMinSize> EncodeDeviceSettingRequest(const DeviceSettingRequest& request) {
  // Zero-initialised, so bytes 3 and 4, which the decoder never reads, go out as zero.
  std::array<std::uint8_t, kSetRequestMinSize> bytes{};
  bytes[DeviceSettingRequest::kOperationOffset] = request.operation;
  be::Store<std::uint16_t>(bytes, DeviceSettingRequest::kItemOffset, request.item);
  be::Store<std::uint32_t>(bytes, DeviceSettingRequest::kValueOffset, request.value);
  return bytes;
}

void EncodeDeviceSettingReplyHeader(const DeviceSettingReplyHeader& header,
                                    std::span<std::uint8_t, kSettingReplyHeaderSize> out) {
  out[DeviceSettingReplyHeader::kStatusOffset] = header.status;
  be::Store<std::uint16_t>(out, DeviceSettingReplyHeader::kCodeOffset, header.code);
  be::Store<std::uint16_t>(out, DeviceSettingReplyHeader::kLengthOffset, header.dataLength);
}

DeviceSettingReplyHeader DecodeDeviceSettingReplyHeader(std::span<const std::uint8_t, kSettingReplyHeaderSize> bytes) {
  return {.status = bytes[DeviceSettingReplyHeader::kStatusOffset],
          .code = be::Load<std::uint16_t>(bytes, DeviceSettingReplyHeader::kCodeOffset),
          .dataLength = be::Load<std::uint16_t>(bytes, DeviceSettingReplyHeader::kLengthOffset)};
}

std::array<std::uint8_t, kCardControlReplySize> EncodeCardControlReply(std::int32_t result) {
  std::array<std::uint8_t, kCardControlReplySize> bytes{};
  // A positive result also serves as the kind byte, keeping only its low 8 bits. For example, 2
  // gives kind 2 and value 2, while 300 gives kind 44 and value 300.
  bytes[0] = result == 0 ? 0 : result < 0 ? 1 : static_cast<std::uint8_t>(result);
  // For a negative result the value field carries Magnitude(result), and the kind byte 1 alone
  // marks the sign.
  be::Store<std::uint32_t>(bytes, 1, result < 0 ? Magnitude(result) : static_cast<std::uint32_t>(result));
  return bytes;
}

}  // namespace zk::graphics
