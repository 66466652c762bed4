// UTF-16 text in fixed-size fields and bounded buffers. A fixed field may be
// unterminated when its text fills it, so readers never look past its end.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace zk::text {

// Length of the NUL-terminated text at text, looking at no more than
// maxUnits units (maxUnits when no NUL is among them); 0 for nullptr.
std::size_t BoundedLength(const char16_t* text, std::size_t maxUnits);

// The text of a field: up to its first NUL, or all of it when it has none.
std::u16string_view FieldText(std::span<const char16_t> field);

// Writes text into field, truncated to leave room for the terminating NUL and
// never ending between the halves of a surrogate pair; the rest of the field
// is zeroed so that no stale data goes out with the record. Returns true when
// the whole text fit (false always for an empty field).
bool CopyToField(std::span<char16_t> field, std::u16string_view text);

}  // namespace zk::text
