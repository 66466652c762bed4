// Cuts a TCP byte stream into protocol messages by the word count of each
// header: a message is exactly 8 + 4 x word count bytes, bytes beyond it stay
// for the next message, and a message declared longer than the reader takes
// is reported once and then skipped as its bytes arrive. Used by the library
// for replies and by the emulator for requests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zk::net {

class StreamFramer {
 public:
  enum class Status { kNeedMore, kComplete, kTooLong };
  struct Next {
    Status status = Status::kNeedMore;
    std::uint64_t length = 0;  // the declared length (kComplete, kTooLong)
  };

  // Adds received bytes (dropping those of a message being skipped).
  void Append(std::span<const std::uint8_t> bytes);

  // What the buffered bytes hold now, for a reader that takes messages of at
  // most `maxLength` bytes.
  Next Peek(std::size_t maxLength) const;

  // The first `length` buffered bytes (a kComplete message).
  std::span<const std::uint8_t> Front(std::size_t length) const;
  // Drops the first `length` buffered bytes.
  void Consume(std::size_t length);
  // Drops a message of `declaredLength` bytes: what is buffered now and the
  // rest as it arrives.
  void Skip(std::uint64_t declaredLength);

  std::size_t Buffered() const { return buffer_.size() - start_; }
  bool Skipping() const { return skip_ != 0; }

 private:
  std::vector<std::uint8_t> buffer_;
  std::size_t start_ = 0;
  std::uint64_t skip_ = 0;
};

}  // namespace zk::net
