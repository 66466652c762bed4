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

#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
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

// Moves a pointer of a level block from `from` to the same place in `to`.
template <class T>
void Relocate(T*& field, const BYTE* from, BYTE* to) {
  if (field != nullptr) field = reinterpret_cast<T*>(to + (reinterpret_cast<const BYTE*>(field) - from));
}

// The Enum calls' answer from one level block per entry (its structure
// first, its pieces behind it, pointing into the block): the structures as
// one array, then each block's pieces at an 8-byte boundary. `relocate`
// (Info&, const BYTE* from, BYTE* to) moves a structure's pointers with
// Relocate. Sets *needed; false with ERROR_INSUFFICIENT_BUFFER when the
// buffer cannot take everything. An empty list fits any buffer, none too:
// 0 returned, 0 needed.
template <class Info, class RelocateFields>
bool PackBlocks(const std::vector<std::vector<BYTE>>& blocks, BYTE* buffer, DWORD bufferSize, DWORD* needed,
                DWORD* returned, RelocateFields relocate) {
  constexpr std::size_t kInfo = sizeof(Info);
  const auto aligned = [](std::size_t n) { return (n + 7) & ~std::size_t{7}; };
  std::size_t total = blocks.size() * kInfo;
  for (const auto& b : blocks) total = aligned(total) + b.size() - kInfo;
  *needed = static_cast<DWORD>(total);
  if (total != 0 && (buffer == nullptr || bufferSize < total)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return false;
  }
  std::size_t tail = blocks.size() * kInfo;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    tail = aligned(tail);
    const BYTE* from = blocks[i].data();
    BYTE* to = buffer + tail - kInfo;  // where the block's start would lie
    std::memcpy(buffer + tail, from + kInfo, blocks[i].size() - kInfo);
    Info info;
    std::memcpy(&info, from, kInfo);
    relocate(info, from, to);
    std::memcpy(buffer + i * kInfo, &info, kInfo);
    tail += blocks[i].size() - kInfo;
  }
  *returned = static_cast<DWORD>(blocks.size());
  return true;
}

}  // namespace zk::spooler::detail
