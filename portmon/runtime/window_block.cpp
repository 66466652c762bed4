// This build's window-callback block (ZK_RUNTIME_X86: the 12-byte form).
#include "portmon/runtime/window_block.h"

#include "platform/windows/messages.h"

#include <sys/mman.h>

#include <cstring>

namespace zk::rt {
namespace {

// Writes value little-endian into width bytes at offset: 0x11223344 with width 4 gives 44 33 22
// 11.
void Store(std::uint8_t* bytes, std::size_t offset, std::size_t width, std::uint64_t value) {
  for (std::size_t i = 0; i < width; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

// Delivers the block synchronously: wParam carries its size, lParam its address, and it lives on
// the stack only for this call; with SMTO_NOTIMEOUTIFNOTHUNG the send waits while the window stays
// responsive.
void SendWindowBlock(HWND window, UINT messageId, void* message, const BYTE* payload, DWORD payloadLength) {
  DWORD_PTR result = 0;
#if defined(ZK_RUNTIME_X86) && ZK_RUNTIME_X86
  // A 32-bit payload address: the copy goes below 4 GB for this delivery.
  const std::size_t size = payloadLength == 0 ? 1 : payloadLength;
  // An empty payload still maps one byte, since a zero-length mapping fails; the copy is unmapped
  // only after the send returns.
  void* low = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
  if (low == MAP_FAILED) return;
  if (payloadLength != 0) std::memcpy(low, payload, payloadLength);
  std::uint8_t block[kRtouWindowBlockX86];
  Store(block, 0, 4, reinterpret_cast<std::uintptr_t>(message));
  Store(block, 4, 4, reinterpret_cast<std::uintptr_t>(low));
  Store(block, 8, 4, payloadLength);
  SendMessageTimeoutW(window, messageId, sizeof block, reinterpret_cast<LPARAM>(block), SMTO_NOTIMEOUTIFNOTHUNG, 0,
                      &result);
  ::munmap(low, size);
#else
  // Layout: message at 0, payload at 8, length at 16, remaining bytes zero.
  std::uint8_t block[kRtouWindowBlockX64] = {};
  Store(block, 0, 8, reinterpret_cast<std::uintptr_t>(message));
  Store(block, 8, 8, reinterpret_cast<std::uintptr_t>(payload));
  Store(block, 16, 4, payloadLength);
  SendMessageTimeoutW(window, messageId, sizeof block, reinterpret_cast<LPARAM>(block), SMTO_NOTIMEOUTIFNOTHUNG, 0,
                      &result);
#endif
}

}  // namespace zk::rt
