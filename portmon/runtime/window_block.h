// The block a server's window callback receives with each message: wParam
// is the block's size, lParam its address. x64 builds pass {message handle,
// payload pointer, payload length} in 24 bytes; x86 builds pass the same
// three as 32-bit values in 12 bytes, the payload then lying in the low
// 4 GB of the address space. Message handles are small tokens, so they fit.
#pragma once

#include "platform/win32/types.h"
#include "platform/windows/window_types.h"

#include <cstdint>
#include <optional>

inline constexpr std::size_t kRtouWindowBlockX64 = 24;
inline constexpr std::size_t kRtouWindowBlockX86 = 12;

namespace zk::rt {

struct WindowDelivery {
  void* message;
  const BYTE* payload;
  DWORD payloadLength;
};

// Reads a block by the size wParam gives; nullopt for any other size or a
// null address.
inline std::optional<WindowDelivery> ReadWindowBlock(WPARAM wParam, LPARAM lParam) {
  if (lParam == 0) return std::nullopt;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(lParam);
  auto load = [&](std::size_t offset, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) value |= std::uint64_t{bytes[offset + i]} << (8 * i);
    return value;
  };
  if (wParam == kRtouWindowBlockX64) {
    return WindowDelivery{reinterpret_cast<void*>(load(0, 8)), reinterpret_cast<const BYTE*>(load(8, 8)),
                          static_cast<DWORD>(load(16, 4))};
  }
  if (wParam == kRtouWindowBlockX86) {
    return WindowDelivery{reinterpret_cast<void*>(load(0, 4)), reinterpret_cast<const BYTE*>(load(4, 4)),
                          static_cast<DWORD>(load(8, 4))};
  }
  return std::nullopt;
}

// Builds this build's block for one message and sends it to the window,
// waiting while the window's thread lives. Defined once per build kind.
void SendWindowBlock(HWND window, UINT messageId, void* message, const BYTE* payload, DWORD payloadLength);

}  // namespace zk::rt
