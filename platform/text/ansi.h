// "ANSI" text: bytes in a Windows code page, converted with iconv. Code page
// n is iconv's "CP<n>" (932 -> "CP932", 1252 -> "CP1252"). Callers pass the
// code page; the machine's one comes from the sysroot.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zk::text {

// nullopt for bytes that are not a character of the code page (undefined,
// truncated double-byte) and for a code page iconv does not know.
std::optional<std::u16string> AnsiToUtf16(std::string_view ansi, unsigned codePage);

// nullopt for unpaired surrogates, for characters the code page lacks and for
// an unknown code page. Nothing is replaced, not even by a look-alike ("best
// fit"): text that would not convert back unchanged is refused.
std::optional<std::string> Utf16ToAnsi(std::u16string_view utf16, unsigned codePage);

// The system's default characters, put for what a conversion cannot carry:
// '?' in ANSI text for every code page; in UTF-16, U+30FB (katakana middle
// dot) for the double-byte code pages and '?' for the others.
inline constexpr char kAnsiDefaultChar = '?';
char16_t UnicodeDefaultChar(unsigned codePage);

// As the system converts with a default character: a character the code page
// lacks (or an unpaired surrogate) becomes kAnsiDefaultChar. Whole characters
// only, at most `limit` bytes, so a double-byte character is never cut in two.
std::string Utf16ToAnsiReplacing(std::u16string_view utf16, unsigned codePage,
                                 std::size_t limit = std::string::npos);

// The other way: each byte that starts no character of the code page (an
// undefined byte, a lead byte without a valid trail byte) becomes
// UnicodeDefaultChar, and the bytes after it convert as they would alone.
// An unknown code page keeps ASCII and replaces every other byte.
std::u16string AnsiToUtf16Replacing(std::string_view ansi, unsigned codePage);

// Whether `byte` opens a double-byte character of the code page, so that a
// byte search over ANSI text can step over the following trail byte (in code
// page 932 a trail byte may be 0x5C, the backslash). False for single-byte
// code pages.
bool IsLeadByte(unsigned char byte, unsigned codePage);

}  // namespace zk::text
