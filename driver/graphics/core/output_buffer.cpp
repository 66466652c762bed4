#include "driver/graphics/core/output_buffer.h"

#include <algorithm>
#include <limits>

namespace zk::graphics {

void OutputBuffer::Attach(std::span<std::uint8_t> storage) {
  storage_ = storage;
  fill_ = 0;
}

bool OutputBuffer::Write(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return true;
  // Bytes kept in the buffer now would reach the next document ahead of its
  // job header; the spooler takes no bytes outside a document anyway.
  if (!inDocument_) return Send(bytes);
  if (bytes.size() <= storage_.size()) {
    if (fill_ + bytes.size() >= storage_.size()) Flush();
    std::copy(bytes.begin(), bytes.end(), storage_.begin() + static_cast<std::ptrdiff_t>(fill_));
    fill_ += bytes.size();
    return true;
  }
  Flush();
  WriteThrough(bytes);
  return !failed_;
}

bool OutputBuffer::Flush() {
  if (fill_ == 0) return !failed_;
  const std::span<const std::uint8_t> pending = storage_.first(fill_);
  fill_ = 0;
  WriteThrough(pending);
  return !failed_;
}

void OutputBuffer::StartDocument() {
  written_ = false;
  failed_ = false;
  inDocument_ = true;
}

void OutputBuffer::EndDocument() {
  written_ = false;
  failed_ = false;
  inDocument_ = false;
}

void OutputBuffer::ContinueFrom(const OutputBuffer& other) {
  written_ = other.written_;
  failed_ = other.failed_;
  inDocument_ = other.inDocument_;
}

void OutputBuffer::WriteThrough(std::span<const std::uint8_t> bytes) {
  if (!failed_ && !Send(bytes)) failed_ = true;
}

bool OutputBuffer::Send(std::span<const std::uint8_t> bytes) {
  // A call that reports success without taking a byte counts as failed:
  // repeating it could go on for ever.
  while (!bytes.empty()) {
    const auto chunk = bytes.first(std::min<std::size_t>(bytes.size(), std::numeric_limits<DWORD>::max()));
    DWORD written = 0;
    const bool ok = write_ && write_(chunk, &written) != FALSE && written != 0;
    if (!ok) return false;
    if (inDocument_) written_ = true;
    bytes = bytes.subspan(std::min<std::size_t>(written, chunk.size()));
  }
  return true;
}

}  // namespace zk::graphics
