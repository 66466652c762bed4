// Where the characters and words of a field's text begin and end, as the
// field's keys and clicks move by them: a surrogate pair is one character;
// words are separated by spaces, tabs and line breaks, as the system's
// default word breaks have them.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

namespace zk::windows {

// Where the character before `at` starts (0 at the start).
std::size_t CharacterBefore(std::u16string_view text, std::size_t at);
// Where the character at `at` ends (the text's size at the end).
std::size_t CharacterAfter(std::u16string_view text, std::size_t at);
// Ctrl+Left and Ctrl+Backspace: the start of the word before `at`, past the
// separators before it.
std::size_t WordStartBefore(std::u16string_view text, std::size_t at);
// Ctrl+Right: the start of the next word, past the rest of the word at `at`
// and the separators after it.
std::size_t NextWordStart(std::u16string_view text, std::size_t at);
// A double click at `at`: the word there with the spaces after it, from
// its start to its end.
std::pair<std::size_t, std::size_t> WordAround(std::u16string_view text, std::size_t at);

}  // namespace zk::windows
