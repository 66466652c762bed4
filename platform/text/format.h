// printf-style formatting into UTF-16, for the forms the system's messages
// use, with the arguments' types checked:
//   %d %i %u %x %X %c %s %%, flags '-' and '0', a width, a precision
//   (minimum digits for integers, maximum units for %s).
// Length modifiers (h, l, ll, I64, w, z, ...) are accepted and ignored: an
// argument's own type gives its size, so %ld of an int64_t prints all of it.
// As in C, %u/%x of a negative value and %d of a large unsigned value
// reinterpret the bits at the argument's size (-1 as int -> ffffffff).
// Arguments are integers (enums by value, char16_t as a code unit for %c) or
// UTF-16 text: std::u16string, std::u16string_view, const char16_t* (a null
// pointer prints "(null)") or a char16_t array (read within its bounds).
// Anything else does not compile. A missing argument, text for an integer
// conversion, an integer for %s or an unknown conversion yields a visible
// marker such as "%!d(missing)" instead of reading garbage; surplus
// arguments are ignored.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/text/fixed_field.h"

namespace zk::text {

namespace format_detail {

struct Arg {
  enum class Kind : std::uint8_t { Signed, Unsigned, Text };
  Kind kind = Kind::Unsigned;
  std::uint8_t bytes = 0;   // size of an integer argument
  std::uint64_t bits = 0;   // integer value; sign-extended for Signed
  std::u16string_view text;
};

std::u16string FormatArgs(std::u16string_view format, std::span<const Arg> args);

template <class T>
inline constexpr bool kUnsupported = false;

template <class T>
Arg MakeArg(const T& value) {
  using Decayed = std::remove_cv_t<std::decay_t<T>>;
  if constexpr (std::is_array_v<T>) {
    static_assert(std::is_same_v<std::remove_cv_t<std::remove_extent_t<T>>, char16_t>,
                  "Format: only char16_t arrays are text");
    return {Arg::Kind::Text, 0, 0, {value, BoundedLength(value, std::extent_v<T>)}};
  } else if constexpr (std::is_same_v<Decayed, const char16_t*> || std::is_same_v<Decayed, char16_t*>) {
    if (value == nullptr) return {Arg::Kind::Text, 0, 0, u"(null)"};
    return {Arg::Kind::Text, 0, 0, std::u16string_view(value)};
  } else if constexpr (std::is_pointer_v<Decayed> || std::is_null_pointer_v<Decayed>) {
    static_assert(kUnsupported<T>, "Format: pointers other than UTF-16 text are not arguments");
    return {};
  } else if constexpr (std::is_convertible_v<const T&, std::u16string_view>) {
    return {Arg::Kind::Text, 0, 0, std::u16string_view(value)};
  } else if constexpr (std::is_enum_v<T>) {
    return MakeArg(static_cast<std::underlying_type_t<T>>(value));
  } else if constexpr (std::is_integral_v<T>) {
    static_assert(sizeof(T) <= sizeof(std::uint64_t));
    if constexpr (std::is_signed_v<T>) {
      return {Arg::Kind::Signed, sizeof(T), static_cast<std::uint64_t>(static_cast<std::int64_t>(value)), {}};
    } else {
      return {Arg::Kind::Unsigned, sizeof(T), static_cast<std::uint64_t>(value), {}};
    }
  } else {
    static_assert(kUnsupported<T>, "Format: arguments are integers or UTF-16 text");
    return {};
  }
}

}  // namespace format_detail

template <class... Args>
std::u16string Format(std::u16string_view format, const Args&... args) {
  const std::array<format_detail::Arg, sizeof...(Args)> list{format_detail::MakeArg(args)...};
  return format_detail::FormatArgs(format, list);
}

}  // namespace zk::text
