// Big-endian integers at byte offsets, for the network protocol and the
// escape replies. The one helper for every big-endian record of the suite.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace zk::be {

template <class T>
concept Integer = std::is_integral_v<T> && !std::is_same_v<T, bool>;

template <Integer T>
constexpr T Load(std::span<const std::uint8_t> bytes, std::size_t offset) {
  using U = std::make_unsigned_t<T>;
  U value = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    value = static_cast<U>(static_cast<U>(value << 8) | static_cast<U>(bytes[offset + i]));
  }
  return static_cast<T>(value);
}

template <Integer T>
constexpr void Store(std::span<std::uint8_t> bytes, std::size_t offset, T value) {
  using U = std::make_unsigned_t<T>;
  const auto bits = static_cast<U>(value);
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    bytes[offset + i] = static_cast<std::uint8_t>(bits >> (8 * (sizeof(T) - 1 - i)));
  }
}

}  // namespace zk::be
