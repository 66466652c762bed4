// Path functions over ANSI text in a multibyte code page. Every search steps
// over double-byte characters, so a trail byte that happens to be 0x5C or
// 0x2F is never taken for a separator; "\" and "/" both separate.
// Positions are byte offsets; npos means "none".
#pragma once

#include "platform/win32/limits.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zk::installer {

// Paths live in buffers of this many bytes with their NUL; a path that
// would need more fails, it is never cut.
inline constexpr std::size_t kMaxPath = kMaxPathChars;
inline constexpr std::size_t npos = std::string_view::npos;

inline bool FitsPath(std::string_view path) { return path.size() < kMaxPath; }

bool IsSeparator(char c);

// Byte offset of the character after the one at `at`.
std::size_t NextChar(std::string_view text, std::size_t at, unsigned codePage);

// First (last) separator; without any, the colon of a leading "X:".
std::size_t FirstSeparator(std::string_view path, unsigned codePage);
std::size_t LastSeparator(std::string_view path, unsigned codePage);

// The first character equal to `c` (an ASCII character), or npos.
std::size_t FindChar(std::string_view text, char c, unsigned codePage);

// The separator that ends the root: "X:\" its separator; "\\server\share\"
// the separator after the share (npos without it); "\..." the first
// character; otherwise npos (not rooted).
std::size_t RootEnd(std::string_view path, unsigned codePage);

// Whether the last character is a separator (not a trail byte).
bool EndsWithSeparator(std::string_view path, unsigned codePage);

std::string_view LeafName(std::string_view path, unsigned codePage);

// The dot that starts the extension of the file-name part: its last ".",
// unless that is its first character or the name is "." or "..".
std::size_t ExtensionOf(std::string_view path, unsigned codePage);

// `path`, a backslash unless it already ends with a separator, then `part`.
// False, and `path` unchanged, when the result would not fit kMaxPath.
bool AppendPath(std::string& path, std::string_view part, unsigned codePage);

// Replaces the extension after its dot by `extension`, or appends a dot and
// `extension`. False, and `path` unchanged, when the result would not fit.
bool ChangeExtension(std::string& path, std::string_view extension, unsigned codePage);

// The full form of `path`: separators made backslashes and doubled ones
// folded, "." and ".." resolved (never above the root), a final separator
// removed unless it belongs to the root. A path without a root is taken
// relative to `currentFolder`, one starting with a single separator relative
// to its drive. nullopt when there is nothing to resolve against or the
// result does not fit.
std::optional<std::string> FullPath(std::string_view path, std::string_view currentFolder, unsigned codePage);

// After leading blanks: a token in double quotes without its quotes, else
// the text up to the first blank.
std::string FirstToken(std::string_view text);

// Without the blanks (as the C library classifies them) at both ends.
std::string Trim(std::string_view text);

// Every character `from` (ASCII) becomes `to`.
void ReplaceChar(std::string& text, char from, char to, unsigned codePage);

// A path that stays below the folder it is joined to: no root, no drive, no
// ".." component (nor one of dots and blanks that Windows would read as
// one), and some name other than "." (an empty path names the folder
// itself).
bool IsContainedRelativePath(std::string_view path, unsigned codePage);

}  // namespace zk::installer
