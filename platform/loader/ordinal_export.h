// Exporting a function under an ordinal number. ELF has no ordinals, so
// ordinal N is an exported alias named ZkOrdinal_<N> of the function, found
// by GetProcAddressByOrdinal(module, N). Both names resolve to one address.
//
//   extern "C" int SetOption(int option);   // defined in this file
//   ZK_ORDINAL_EXPORT(12, SetOption);
//
// The ordinal is a plain decimal literal (it is pasted into the name). Use
// the macro in the source file that defines the function (an alias needs its
// target in the same translation unit), for an extern "C" function, and list
// ZkOrdinal_<N> in the library's export list beside the function's name.
#pragma once

#define ZK_ORDINAL_EXPORT(ordinal, function)                                \
  static_assert((ordinal) >= 1 && (ordinal) <= 0xFFFF, "ordinal range");   \
  extern "C" __attribute__((alias(#function), visibility("default")))      \
  decltype(function) ZkOrdinal_##ordinal

#include <string_view>

namespace zk::loader {
// What precedes the decimal ordinal in the alias name.
inline constexpr std::string_view kOrdinalPrefix = "ZkOrdinal_";
}  // namespace zk::loader
