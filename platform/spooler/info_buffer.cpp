/*
 * Lays out a Get call's answer: each piece is appended to a tail that will sit right after the
 * structure and is returned as its offset from the buffer's start. Fits then Write copy the tail
 * and the structure into the caller's buffer.
 */
#include "platform/spooler/info_buffer.h"

#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

namespace zk::spooler::detail {

std::size_t InfoBuffer::Append(const void* bytes, std::size_t size, std::size_t alignment) {
  std::size_t at = structSize_ + tail_.size();
  // Rounds up to the piece's alignment: with a 64-byte structure and 3 tail bytes, a char16_t text
  // starts at offset 68, and resize zeroes the padding byte.
  at = (at + alignment - 1) / alignment * alignment;
  tail_.resize(at - structSize_ + size);
  if (size != 0) std::memcpy(tail_.data() + (at - structSize_), bytes, size);
  return at;
}

InfoBuffer::Piece InfoBuffer::Text(const std::optional<std::u16string>& text) {
  if (!text) return std::nullopt;
  return Append(text->c_str(), (text->size() + 1) * sizeof(char16_t), alignof(char16_t));
}

InfoBuffer::Piece InfoBuffer::MultiText(const std::vector<std::u16string>& texts) {
  if (texts.empty()) return std::nullopt;
  std::u16string joined;
  for (const auto& t : texts) {
    joined += t;
    joined += u'\0';
  }
  // The terminator c_str adds is the closing empty text: {"a","bc"} gives six units, 12 bytes.
  return Append(joined.c_str(), (joined.size() + 1) * sizeof(char16_t), alignof(char16_t));
}

InfoBuffer::Piece InfoBuffer::Bytes(const std::optional<std::vector<std::uint8_t>>& bytes) {
  if (!bytes) return std::nullopt;
  return Append(bytes->data(), bytes->size(), 8);
}

bool InfoBuffer::Fits(BYTE* buffer, DWORD bufferSize, DWORD* needed) const {
  if (needed == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  *needed = Size();
  // *needed is set before this check, so a first call with no buffer learns the size to allocate.
  if (buffer == nullptr || bufferSize < Size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return false;
  }
  return true;
}

}  // namespace zk::spooler::detail
