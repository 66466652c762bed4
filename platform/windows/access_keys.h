// Access keys: a control's text marks the letter that reaches it with "&"
// ("次へ(&N) >", "&Red:"); "&&" stands for one "&". The mark is not drawn,
// and Alt with the letter presses the button or moves to the control
// after the label.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zk::windows {

// The text as drawn: without its access mark, "&&" as "&".
std::u16string WithoutAccessMark(std::u16string_view text);

// Where the marked character stands in the text as drawn (the one a menu
// underlines), whatever character it is; none without a mark.
std::optional<std::size_t> AccessMarkAt(std::u16string_view text);

// The access key the text marks, as its upper-case virtual key ('A'-'Z',
// '0'-'9'); none when it marks none or another character.
std::optional<char16_t> AccessKeyOf(std::u16string_view text);

}  // namespace zk::windows
