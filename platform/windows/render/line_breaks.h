// Where a wrapped line of text may end, as Japanese and Chinese readers
// expect as well as English ones: after a space, between two characters of
// which one is an ideograph, a kana or a full-width form, but never before
// a closing mark (、。」 ー, small kana…) nor after an opening bracket (「（…).
// A closing mark that does not fit takes the character before it down to
// the next line; no mark hangs past the line's end.
#pragma once

#include <cstddef>
#include <string_view>

namespace zk::windows {

// The length of the line that `text` starts with when its head of `fits`
// code units (0 < fits < text.size(), never inside a surrogate pair) is the
// longest that fits the box: the last allowed break at most `fits` units in,
// or just past the space at `fits`. Without one, the last break that keeps
// closing marks and opening brackets in place (a word longer than the line);
// without that either (a line of marks only), `fits`. The line drops its
// trailing spaces when shown; the next starts at the length answered.
std::size_t LineLength(std::u16string_view text, std::size_t fits);

}  // namespace zk::windows
