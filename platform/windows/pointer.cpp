/*
 * Holds the model's pointer as one atomic 64-bit word, with x in the high half and y in the low.
 * The driver writes it and GetCursorPos reads it.
 */
#include "platform/windows/pointer.h"

#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "platform/windows/menus.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace {

// Both coordinates in one word, so that a reader never sees half a move.
std::uint64_t Pack(int x, int y) {
  // Each coordinate goes through uint32, so a negative value keeps its bits without sign-extending
  // into the other half.
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(y);
}

std::atomic<std::uint64_t>& Pointer() {
  // Starts at the screen's centre as measured on first use; a 1920 x 1080 screen gives (960, 540).
  static std::atomic<std::uint64_t> pointer{Pack(GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2)};
  return pointer;
}

}  // namespace

BOOL GetCursorPos(POINT* point) {
  if (point == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::uint64_t packed = Pointer().load();
  point->x = static_cast<LONG>(static_cast<std::int32_t>(packed >> 32));
  point->y = static_cast<LONG>(static_cast<std::int32_t>(packed & 0xFFFFFFFFu));
  return TRUE;
}

namespace zk::windows::driver {

void MovePointer(int x, int y) {
  Pointer().store(Pack(std::clamp(x, 0, GetSystemMetrics(SM_CXSCREEN) - 1),
                       std::clamp(y, 0, GetSystemMetrics(SM_CYSCREEN) - 1)));
}

}  // namespace zk::windows::driver
