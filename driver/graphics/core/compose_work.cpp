/*
 * Keeps one plane block that grows only when a larger size is asked for; a failed growth leaves no
 * block and a size of 0.
 */
#include "driver/graphics/core/compose_work.h"

#include <new>

namespace zk::graphics {

std::uint8_t* ComposeWork::Block(std::size_t bytes) {
  if (size_ < bytes) {
    block_.reset();
    size_ = 0;
    block_.reset(new (std::nothrow) std::uint8_t[bytes]);
    if (block_ == nullptr) return nullptr;
    size_ = bytes;
  }
  return block_.get();
}

void ComposeWork::Release() {
  block_.reset();
  size_ = 0;
  patternMissing_ = false;
}

}  // namespace zk::graphics
