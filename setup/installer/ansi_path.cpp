/*
 * Path handling for multibyte ANSI strings: each scan advances with NextChar, which asks the code
 * page whether a byte leads a two-byte character, so separator, dot and colon tests only ever look
 * at the start of a character. RootEnd classifies a path's root, and LeafName, ExtensionOf and the
 * separator searches build on one another. AppendPath and ChangeExtension check the size of the
 * result before they touch the string, so a failure leaves it as it was. FullPath picks a root
 * from the path or from the current folder, resolves a relative form by joining and calling itself
 * once more, then folds the components that Components splits out.
 */
#include "setup/installer/ansi_path.h"

#include "platform/text/ansi.h"

#include <cctype>
#include <vector>

namespace zk::installer {

namespace {

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

bool HasDrive(std::string_view path) {
  // Only the letter and the colon are checked, so "C:" alone and "C:name" both count; RootEnd then
  // tells whether a separator follows.
  return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])) != 0;
}

// Splits at separators, stepping over double-byte characters.
std::vector<std::string_view> Components(std::string_view path, unsigned codePage) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // Advancing by NextChar means a trail byte equal to "\" or "/" never splits a part.
  for (std::size_t i = 0; i < path.size(); i = NextChar(path, i, codePage)) {
    if (IsSeparator(path[i])) {
      parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  // The text after the last separator always becomes a part, even when empty: "" yields one empty
  // name, "a\" yields "a" and "", and doubled separators give empty parts that FullPath skips.
  parts.push_back(path.substr(start));
  return parts;
}

// "..", "...", ".. " and the like: Windows drops trailing dots and blanks
// from a name, so each of them climbs like "..".
bool ClimbsLikeDotDot(std::string_view name) {
  std::size_t dots = 0;
  for (const char c : name) {
    if (c == '.') {
      ++dots;
    } else if (c != ' ') {
      return false;
    }
  }
  // A single dot, as in "." or " . ", and a name of blanks alone both return false; only two or
  // more dots climb.
  return dots >= 2;
}

}  // namespace

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::size_t NextChar(std::string_view text, std::size_t at, unsigned codePage) {
  // The at + 1 bound keeps a lead byte in the last position from stepping past the end; it then
  // counts as one byte.
  if (at + 1 < text.size() && text::IsLeadByte(static_cast<unsigned char>(text[at]), codePage)) {
    return at + 2;
  }
  return at + 1;
}

std::size_t FindChar(std::string_view text, char c, unsigned codePage) {
  for (std::size_t i = 0; i < text.size(); i = NextChar(text, i, codePage)) {
    if (text[i] == c) return i;
  }
  return npos;
}

std::size_t FirstSeparator(std::string_view path, unsigned codePage) {
  for (std::size_t i = 0; i < path.size(); i = NextChar(path, i, codePage)) {
    if (IsSeparator(path[i])) return i;
  }
  // Without a separator, the colon of "X:" stands in, so LeafName("C:a.txt") starts at offset 2
  // and gives "a.txt".
  return HasDrive(path) ? 1 : npos;
}

std::size_t LastSeparator(std::string_view path, unsigned codePage) {
  std::size_t last = npos;
  for (std::size_t i = 0; i < path.size(); i = NextChar(path, i, codePage)) {
    if (IsSeparator(path[i])) last = i;
  }
  if (last == npos && HasDrive(path)) return 1;
  return last;
}

std::size_t RootEnd(std::string_view path, unsigned codePage) {
  if (HasDrive(path)) {
    // A drive root needs its separator: "C:\x" gives 2, while "C:" or "C:x" gives npos, which
    // FullPath treats as drive-relative.
    return path.size() > 2 && IsSeparator(path[2]) ? 2 : npos;
  }
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    // The separator after the server name, then the one after the share.
    std::size_t found = 0;
    // Counting starts after the two leading separators; for "\\srv\share\dir" separators sit at 5
    // and 11, so 11 is returned, while "\\srv\share" has no second one and gives npos.
    for (std::size_t i = 2; i < path.size(); i = NextChar(path, i, codePage)) {
      if (IsSeparator(path[i]) && ++found == 2) return i;
    }
    return npos;
  }
  if (!path.empty() && IsSeparator(path[0])) return 0;
  return npos;
}

bool EndsWithSeparator(std::string_view path, unsigned codePage) {
  std::size_t last = npos;
  // Only the start of the last character is kept, so a final trail byte equal to a separator is
  // never read as one.
  for (std::size_t i = 0; i < path.size(); i = NextChar(path, i, codePage)) last = i;
  return last != npos && last == path.size() - 1 && IsSeparator(path[last]);
}

std::string_view LeafName(std::string_view path, unsigned codePage) {
  const std::size_t last = LastSeparator(path, codePage);
  return last == npos ? path : path.substr(last + 1);
}

std::size_t ExtensionOf(std::string_view path, unsigned codePage) {
  const std::string_view name = LeafName(path, codePage);
  // LeafName returns a suffix of `path`, so its start is the size difference.
  const std::size_t nameStart = path.size() - name.size();
  if (name == "." || name == "..") return npos;
  std::size_t dot = npos;
  for (std::size_t i = 0; i < name.size(); i = NextChar(name, i, codePage)) {
    if (name[i] == '.') dot = i;
  }
  // A dot at offset 0 of the name, as in ".profile", starts the name rather than an extension.
  if (dot == npos || dot == 0) return npos;
  return nameStart + dot;
}

bool AppendPath(std::string& path, std::string_view part, unsigned codePage) {
  const bool separator = !EndsWithSeparator(path, codePage);
  // The >= leaves room for the terminating NUL, and the check precedes any change to `path`.
  if (path.size() + (separator ? 1 : 0) + part.size() >= kMaxPath) return false;
  if (separator) path += '\\';
  path += part;
  return true;
}

bool ChangeExtension(std::string& path, std::string_view extension, unsigned codePage) {
  const std::size_t dot = ExtensionOf(path, codePage);
  const std::size_t stem = dot == npos ? path.size() : dot;
  // For "a\b.txt" with "ini" the dot is at 3, the stem keeps "a\b" and the result is "a\b.ini";
  // without a dot the stem is the whole path.
  if (stem + 1 + extension.size() >= kMaxPath) return false;
  path.resize(stem);
  path += '.';
  path += extension;
  return true;
}

std::optional<std::string> FullPath(std::string_view path, std::string_view currentFolder, unsigned codePage) {
  std::string root;
  std::string_view rest;
  const std::size_t rootEnd = RootEnd(path, codePage);
  if (HasDrive(path) && rootEnd == 2) {
    root = std::string(path.substr(0, 2)) + '\\';
    rest = path.substr(3);
  } else if (rootEnd != npos && rootEnd > 0) {
    root = "\\\\";
    for (const char c : path.substr(2, rootEnd - 2)) root += IsSeparator(c) ? '\\' : c;
    root += '\\';
    rest = path.substr(rootEnd + 1);
  } else if (rootEnd == 0 && !(path.size() >= 2 && IsSeparator(path[1]))) {
    if (!HasDrive(currentFolder)) return std::nullopt;
    root = std::string(currentFolder.substr(0, 2)) + '\\';
    rest = path.substr(1);
  } else if (rootEnd == npos && !HasDrive(path) && !path.empty() && !IsSeparator(path[0]) &&
             RootEnd(currentFolder, codePage) != npos) {
    std::string joined(currentFolder);
    if (!AppendPath(joined, path, codePage)) return std::nullopt;
    // The joined path starts with a rooted current folder, so the second call takes a root branch
    // and does not recurse again.
    return FullPath(joined, {}, codePage);
  } else if (HasDrive(path) && rootEnd == npos) {
    // "X:name": relative to the current folder when that is on drive X.
    if (HasDrive(currentFolder) && std::toupper(static_cast<unsigned char>(currentFolder[0])) ==
                                       std::toupper(static_cast<unsigned char>(path[0]))) {
      std::string joined(currentFolder);
      if (!AppendPath(joined, path.substr(2), codePage)) return std::nullopt;
      return FullPath(joined, {}, codePage);
    }
    // Another drive, or no current folder on that drive: "D:a" becomes "D:\a".
    root = std::string(path.substr(0, 2)) + '\\';
    rest = path.substr(2);
  } else {
    return std::nullopt;
  }
  std::vector<std::string_view> kept;
  for (const std::string_view name : Components(rest, codePage)) {
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      // ".." at the root is dropped, so "C:\..\a" resolves to "C:\a".
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(name);
  }
  std::string full = root;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) full += '\\';
    full += kept[i];
  }
  // Checked after folding, because ".." components can shorten a joined path below the limit.
  if (!FitsPath(full)) return std::nullopt;
  return full;
}

std::string FirstToken(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  text.remove_prefix(start);
  if (!text.empty() && text.front() == '"') {
    text.remove_prefix(1);
    // An unclosed quote takes the rest of the text, since find gives npos and substr then reads to
    // the end.
    return std::string(text.substr(0, text.find('"')));
  }
  // Only spaces end or precede the token; tabs count as part of it.
  return std::string(text.substr(0, text.find(' ')));
}

std::string Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

void ReplaceChar(std::string& text, char from, char to, unsigned codePage) {
  for (std::size_t i = 0; i < text.size(); i = NextChar(text, i, codePage)) {
    if (text[i] == from) text[i] = to;
  }
}

bool IsContainedRelativePath(std::string_view path, unsigned codePage) {
  // Any colon rules the path out, not only a drive prefix.
  if (path.empty() || IsSeparator(path[0]) || FindChar(path, ':', codePage) != npos) return false;
  bool namesSomething = false;
  for (const std::string_view name : Components(path, codePage)) {
    if (ClimbsLikeDotDot(name)) return false;
    // "." and ".\." name nothing and fail; ".\a" passes.
    namesSomething = namesSomething || name.find_first_not_of(". ") != std::string_view::npos;
  }
  return namesSomething;
}

}  // namespace zk::installer
