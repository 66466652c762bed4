// Clears memory that held a secret (a password, a key) so that the clearing
// is not optimised away when the memory is about to be freed or reused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace zk {

inline void SecureClear(void* data, std::size_t size) {
  auto* p = static_cast<volatile std::uint8_t*>(data);
  for (std::size_t i = 0; i < size; ++i) p[i] = 0;
}

template <class T, std::size_t N>
void SecureClear(std::span<T, N> bytes) {
  SecureClear(bytes.data(), bytes.size_bytes());
}

template <class Container>
  requires requires(Container& c) { std::span(c); }
void SecureClear(Container& container) {
  SecureClear(std::span(container));
}

}  // namespace zk
