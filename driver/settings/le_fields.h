// The three walkers every record map runs with: a reader, a writer and a
// compile-time tiling check, over the shared little-endian field access.
//
// A record is described once, by a Map function that names each field with
// its offset: `io(offset, field)`. The reader fills the field from the bytes,
// the writer stores it, and TilingCheck proves (in a static_assert) that the
// fields follow each other without gap or overlap and end at the record's
// size. Reserved bytes are mapped too, so a decode/encode pair is lossless.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "platform/codec/little_endian.h"

namespace zk::settings::le {

using zk::le::Integer;
using zk::le::Load;
using zk::le::Store;

// Bytes a field takes on the wire: integers by size, arrays element by element.
template <class V>
struct WireSizeOf;
template <Integer T>
struct WireSizeOf<T> : std::integral_constant<std::size_t, sizeof(T)> {};
template <class E, std::size_t N>
struct WireSizeOf<std::array<E, N>>
    : std::integral_constant<std::size_t, N * WireSizeOf<E>::value> {};
template <class V>
inline constexpr std::size_t kWireSize = WireSizeOf<std::remove_const_t<V>>::value;

// Fills fields from bytes. The span must cover the record being mapped.
class Reader {
 public:
  constexpr Reader(std::span<const std::uint8_t> bytes, std::size_t base = 0)
      : bytes_(bytes), base_(base) {}

  constexpr Reader At(std::size_t offset) const { return Reader(bytes_, base_ + offset); }

  template <Integer T>
  constexpr void operator()(std::size_t offset, T& value) const {
    value = Load<T>(bytes_, base_ + offset);
  }
  template <class E, std::size_t N>
  constexpr void operator()(std::size_t offset, std::array<E, N>& values) const {
    for (std::size_t i = 0; i < N; ++i) (*this)(offset + i * kWireSize<E>, values[i]);
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t base_;
};

// Stores fields into bytes. The span must cover the record being mapped.
class Writer {
 public:
  constexpr Writer(std::span<std::uint8_t> bytes, std::size_t base = 0)
      : bytes_(bytes), base_(base) {}

  constexpr Writer At(std::size_t offset) const { return Writer(bytes_, base_ + offset); }

  template <Integer T>
  constexpr void operator()(std::size_t offset, const T& value) const {
    Store<T>(bytes_, base_ + offset, value);
  }
  template <class E, std::size_t N>
  constexpr void operator()(std::size_t offset, const std::array<E, N>& values) const {
    for (std::size_t i = 0; i < N; ++i) (*this)(offset + i * kWireSize<E>, values[i]);
  }

 private:
  std::span<std::uint8_t> bytes_;
  std::size_t base_;
};

// Compile-time proof that a map tiles [begin, end): every field starts where
// the previous one ended.
struct Tiling {
  std::size_t next = 0;
  bool ok = true;
};

class TilingCheck {
 public:
  constexpr explicit TilingCheck(Tiling* state, std::size_t base = 0) : state_(state), base_(base) {}

  constexpr TilingCheck At(std::size_t offset) const { return TilingCheck(state_, base_ + offset); }

  template <class V>
  constexpr void operator()(std::size_t offset, const V&) const {
    if (base_ + offset != state_->next) state_->ok = false;
    state_->next = base_ + offset + kWireSize<V>;
  }

 private:
  Tiling* state_;
  std::size_t base_;
};

}  // namespace zk::settings::le
