// Where a colour sits in an X pixel value: how far the visual's mask for it
// lies from bit 0 (16 for red in 0x00FF0000).
#pragma once

namespace zk::desktop {

constexpr unsigned MaskShift(unsigned long mask) {
  unsigned shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

}  // namespace zk::desktop
