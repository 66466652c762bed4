// Zero-filled memory whose address fits 32 bits where asked, so that the
// x86 builds' request blocks can carry real addresses in their 32-bit
// fields. Whole pages, taken from the kernel and given back on destruction.
#pragma once

#include <cstddef>
#include <span>

namespace zk::usb {

class LowMemory {
 public:
  LowMemory() = default;
  // Empty when the kernel has no such memory left.
  static LowMemory Allocate(std::size_t size, bool below4GiB);
  LowMemory(LowMemory&& other) noexcept;
  LowMemory& operator=(LowMemory&& other) noexcept;
  LowMemory(const LowMemory&) = delete;
  LowMemory& operator=(const LowMemory&) = delete;
  ~LowMemory();

  explicit operator bool() const { return data_ != nullptr; }
  std::byte* Data() const { return data_; }
  std::size_t Size() const { return size_; }

 private:
  std::byte* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t mapped_ = 0;
};

}  // namespace zk::usb
