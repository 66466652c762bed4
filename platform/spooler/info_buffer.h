// Filling an information level into the caller's buffer: the structure at
// the start, the pieces it points to (texts, a device mode) behind it.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/types.h"

namespace zk::spooler::detail {

class InfoBuffer {
 public:
  // A piece's place: its offset from the buffer's start, or none for a null field.
  using Piece = std::optional<std::size_t>;

  explicit InfoBuffer(std::size_t structSize) : structSize_(structSize) {}

  // A NUL-terminated text.
  Piece Text(const std::optional<std::u16string>& text);
  // Texts each NUL-terminated, then an empty one; none for an empty list.
  Piece MultiText(const std::vector<std::u16string>& texts);
  // Bytes at an 8-byte boundary.
  Piece Bytes(const std::optional<std::vector<std::uint8_t>>& bytes);

  DWORD Size() const { return static_cast<DWORD>(structSize_ + tail_.size()); }

  // The size checks of the Get calls: sets *needed; false with the last error
  // set when `buffer` cannot take everything.
  bool Fits(BYTE* buffer, DWORD bufferSize, DWORD* needed) const;

  // Copies the pieces behind the structure, then the structure, whose
  // pointer fields the caller set with At().
  template <class Info>
  void Write(BYTE* buffer, const Info& info) const {
    static_assert(sizeof(Info) % 8 == 0);
    if (!tail_.empty()) std::memcpy(buffer + structSize_, tail_.data(), tail_.size());
    std::memcpy(buffer, &info, sizeof info);
  }

  template <class T>
  static T* At(BYTE* buffer, Piece piece) {
    return piece ? reinterpret_cast<T*>(buffer + *piece) : nullptr;
  }

 private:
  std::size_t Append(const void* bytes, std::size_t size, std::size_t alignment);

  std::size_t structSize_;
  std::vector<std::uint8_t> tail_;
};

}  // namespace zk::spooler::detail
