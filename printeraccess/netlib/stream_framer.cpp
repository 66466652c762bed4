/*
 * Keeps received bytes in one vector with a read offset start_, plus skip_, a count of bytes still
 * to drop from a message being skipped. Append discards skipped bytes first, then stores the rest.
 * Peek reads the declared length from the short header at start_. For a complete message the
 * reader calls Front then Consume; for a too-long one it calls Skip.
 */
#include "printeraccess/netlib/stream_framer.h"

#include <algorithm>

#include "printeraccess/netlib/message.h"

namespace zk::net {

void StreamFramer::Append(std::span<const std::uint8_t> bytes) {
  if (skip_ != 0) {
    const auto dropped = static_cast<std::size_t>(std::min<std::uint64_t>(skip_, bytes.size()));
    skip_ -= dropped;
    bytes = bytes.subspan(dropped);
  }
  if (bytes.empty()) return;
  // Reuse the consumed front before growing.
  if (start_ != 0 && start_ >= buffer_.size() / 2) {
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
    start_ = 0;
  }
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

StreamFramer::Next StreamFramer::Peek(std::size_t maxLength) const {
  // While a skip is pending, or fewer header bytes are buffered, Peek reports kNeedMore.
  if (skip_ != 0 || Buffered() < kShortHeaderSize) return {};
  const std::uint64_t declared = DeclaredLength(std::span(buffer_).subspan(start_, kShortHeaderSize));
  if (declared > maxLength) return {Status::kTooLong, declared};
  if (Buffered() < declared) return {Status::kNeedMore, declared};
  return {Status::kComplete, declared};
}

std::span<const std::uint8_t> StreamFramer::Front(std::size_t length) const {
  return std::span(buffer_).subspan(start_, length);
}

void StreamFramer::Consume(std::size_t length) {
  start_ += std::min(length, Buffered());
  if (start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  }
}

void StreamFramer::Skip(std::uint64_t declaredLength) {
  // Drops what is buffered now; for example, with 30 of 100 declared bytes buffered, skip_ becomes
  // 70 for Append to discard.
  const auto now = static_cast<std::size_t>(std::min<std::uint64_t>(declaredLength, Buffered()));
  Consume(now);
  skip_ = declaredLength - now;
}

}  // namespace zk::net
