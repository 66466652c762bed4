// The support library's multi-strings: NUL-separated names ended by an
// empty name.
#pragma once

#include <string_view>
#include <vector>

namespace zk::setup {

// The names of a list in a buffer, up to its empty name or the buffer's
// end, whichever comes first.
std::vector<std::u16string_view> MultiStringNames(std::u16string_view buffer);
// The names of a list ended by its empty name; none for a null list.
std::vector<std::u16string_view> MultiStringNames(const char16_t* list);

}  // namespace zk::setup
