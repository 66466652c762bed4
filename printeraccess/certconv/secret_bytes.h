// Bytes that may hold a private key: cleared before their memory is given
// back, whatever path frees them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

namespace zk::certconv {

class SecretBytes {
 public:
  explicit SecretBytes(std::size_t capacity)
      : bytes_(std::make_unique<std::uint8_t[]>(capacity)), capacity_(capacity) {}
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;
  ~SecretBytes() { ::explicit_bzero(bytes_.get(), capacity_); }

  std::span<std::uint8_t> Capacity() { return {bytes_.get(), capacity_}; }
  // The bytes filled so far.
  std::span<const std::uint8_t> Filled() const { return {bytes_.get(), size_}; }
  void SetSize(std::size_t size) { size_ = size; }

 private:
  std::unique_ptr<std::uint8_t[]> bytes_;
  std::size_t capacity_;
  std::size_t size_ = 0;
};

}  // namespace zk::certconv
