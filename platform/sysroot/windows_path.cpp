/*
 * Maps host paths back to Windows form. WindowsPath normalizes the path and tries three places in
 * turn: the library folder, whose lib<NAME>.so files read as System32\<NAME>.DLL; the drive
 * folders under Root(); and the drive folders under the root with its links resolved. Every name
 * after the drive must be spellable on Windows, or the whole mapping fails.
 */
#include "platform/sysroot/library_naming.h"
#include "platform/sysroot/normal_path.h"
#include "platform/sysroot/sysroot.h"
#include "platform/sysroot/windows_name.h"
#include "platform/text/case_fold.h"
#include "platform/text/utf.h"

#include <algorithm>
#include <string>
#include <system_error>

namespace zk::sysroot {

namespace {

namespace fs = std::filesystem;

// A host name Windows could spell: valid UTF-8, none of the characters
// Windows refuses in names (a backslash would read back as two names).
std::optional<std::u16string> WindowsName(const std::string& name) {
  auto wide = text::Utf8ToUtf16(name);
  if (!wide || wide->empty()) {
    return std::nullopt;
  }
  const bool forbidden = std::any_of(wide->begin(), wide->end(), [](char16_t unit) {
    return unit == u'\\' || detail::IsForbiddenInName(unit);
  });
  if (forbidden) {
    return std::nullopt;
  }
  return wide;
}

std::optional<std::u16string> FromDrive(const fs::path& path, const fs::path& root) {
  // The root must be a whole prefix of the path by components, followed by at least a drive
  // folder: with root "/r", "/r/c/Windows" gives "C:\Windows" and "/r/c" gives "C:\".
  const auto [rootEnd, pathAt] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  if (rootEnd != root.end() || pathAt == path.end()) {
    return std::nullopt;
  }
  const std::string drive = pathAt->string();
  // Only a single lowercase letter a to z is a drive folder, so "/r/C" and "/r/registry" map to
  // nothing.
  if (drive.size() != 1 || drive[0] < 'a' || drive[0] > 'z') {
    return std::nullopt;
  }
  std::u16string windows;
  windows += static_cast<char16_t>(drive[0] - 'a' + 'A');
  windows += u":\\";
  bool first = true;
  for (auto it = std::next(pathAt); it != path.end(); ++it) {
    const auto name = WindowsName(it->string());
    if (!name) {
      return std::nullopt;
    }
    if (!first) {
      windows += u'\\';
    }
    windows += *name;
    first = false;
  }
  return windows;
}

std::optional<std::u16string> FromLibraryDirectory(const fs::path& path) {
  const fs::path& libraries = LibraryDirectory();
  if (libraries.empty()) {
    return std::nullopt;
  }
  if (path == libraries) {
    return SystemDirectory();
  }
  // Only direct files of the library folder count; anything in its subfolders is refused.
  if (path.parent_path() != libraries) {
    return std::nullopt;
  }
  const auto file = WindowsName(path.filename().string());
  if (!file) {
    return std::nullopt;
  }
  const std::u16string name = WindowsFileName(*file);
  // An unchanged name means the file lacks the lib prefix or the .so suffix.
  if (name == *file) {
    return std::nullopt;  // not a library file
  }
  return SystemDirectory() + u'\\' + name;
}

}  // namespace

std::u16string WindowsFileName(std::u16string_view hostFile) {
  const auto affixes = kLibraryPrefix.size() + kLibrarySuffix.size();
  // The stem must be non-empty: the affixes total six units, so "lib.so" stays as it is, while
  // "libfoo.so" becomes "foo.DLL".
  if (hostFile.size() <= affixes ||
      !text::EqualsNoCase(hostFile.substr(0, kLibraryPrefix.size()), kLibraryPrefix) ||
      !text::EqualsNoCase(hostFile.substr(hostFile.size() - kLibrarySuffix.size()),
                          kLibrarySuffix)) {
    return std::u16string(hostFile);
  }
  std::u16string name(hostFile.substr(kLibraryPrefix.size(), hostFile.size() - affixes));
  name += u'.';
  name += kLibraryExtension;
  return name;
}

std::u16string LibraryHostFile(std::u16string_view stem) {
  std::u16string file;
  file.reserve(kLibraryPrefix.size() + stem.size() + kLibrarySuffix.size());
  file.append(kLibraryPrefix).append(stem).append(kLibrarySuffix);
  return file;
}

std::u16string LibraryHostFileOf(std::u16string_view windowsFile) {
  const auto dot = windowsFile.rfind(u'.');
  // The last dot splits the stem from the extension, and a leading dot leaves no stem: "a.b.DLL"
  // gives "liba.b.so", while ".dll" gives empty.
  if (dot == std::u16string_view::npos || dot == 0 ||
      !text::EqualsNoCase(windowsFile.substr(dot + 1), kLibraryExtension)) {
    return {};
  }
  return LibraryHostFile(windowsFile.substr(0, dot));
}

std::optional<std::u16string> WindowsPath(const fs::path& hostPath) {
  if (hostPath.empty()) {
    return std::nullopt;
  }
  const fs::path path = detail::NormalPath(hostPath);
  if (auto library = FromLibraryDirectory(path)) {
    return library;
  }
  const fs::path& root = Root();
  if (auto windows = FromDrive(path, root)) {
    return windows;
  }
  // The caller may hold the path with the root's own links resolved
  // (e.g. a temporary folder reached through a link).
  std::error_code error;
  const fs::path realRoot = fs::canonical(root, error);
  // The retry runs only when the root canonicalizes to a different path, since otherwise it would
  // repeat the first attempt.
  if (!error && realRoot != root) {
    return FromDrive(path, realRoot);
  }
  return std::nullopt;
}

}  // namespace zk::sysroot
