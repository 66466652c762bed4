// The characters Windows refuses inside a file or folder name.
#pragma once

#include <string_view>

namespace zk::sysroot::detail {

// Separators are not included: they end a name rather than spoil it.
inline bool IsForbiddenInName(char16_t unit) {
  return unit < 0x20 || std::u16string_view(u"<>:\"|?*").find(unit) != std::u16string_view::npos;
}

}  // namespace zk::sysroot::detail
