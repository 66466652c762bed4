/*
 * Implements the profile calls over the INI layer. Each read goes through Find, which maps the
 * file name to a host path, takes the parsed file from the cache or the disk, and answers a value
 * or a name list; CopyOut then fills the caller's buffer. The ANSI forms convert their arguments
 * from the machine's code page, run the UTF-16 path, and convert the results back. Each write runs
 * one edit of the document through EditIniFile.
 */
#include "platform/profile/profile.h"

#include "platform/profile/ini_file.h"
#include "platform/profile/profile_path.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/ansi.h"
#include "platform/text/leading_integer.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using zk::profile::IniDocument;
using zk::profile::ProfileHostPath;

// What a read finds: the value, a list of names, or nothing.
struct Lookup {
  // True for name lists, even empty ones; false when the file name is null, the path or file
  // cannot be found or read, or the key is missing.
  bool found = false;
  std::u16string value;
  std::vector<std::u16string> names;
};

Lookup Find(const WCHAR* section, const WCHAR* key, const WCHAR* fileName) {
  Lookup lookup;
  if (fileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return lookup;
  }
  // A file unchanged since the name last led to it is served without
  // resolving the name again; anything else is looked up afresh.
  std::shared_ptr<const zk::profile::IniFile> file;
  if (const auto remembered = zk::profile::RememberedHostPath(fileName)) {
    file = zk::profile::CachedIniFile(*remembered);
  }
  if (!file) {
    const auto path = ProfileHostPath(fileName);
    if (!path) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return lookup;
    }
    DWORD error = ERROR_SUCCESS;
    file = zk::profile::ReadIniFile(*path, error);
    if (!file) {
      SetLastError(error);
      return lookup;
    }
    // Remembered only after a successful read, so a name that failed to resolve or open is looked
    // up afresh on the next call.
    zk::profile::RememberHostPath(fileName, *path);
  }
  const IniDocument& document = file->document;
  if (section == nullptr) {
    lookup = {true, {}, document.SectionNames()};
  } else if (key == nullptr) {
    lookup = {true, {}, document.KeyNames(section)};
  } else if (auto value = document.Value(section, key)) {
    lookup = {true, std::move(*value), {}};
  } else {
    // The file was read, yet a missing key still sets ERROR_FILE_NOT_FOUND; the callers then fall
    // back to their default.
    SetLastError(ERROR_FILE_NOT_FOUND);
  }
  return lookup;
}

std::u16string DefaultText(const WCHAR* defaultValue) {
  std::u16string text = defaultValue ? defaultValue : u"";
  while (!text.empty() && text.back() == u' ') text.pop_back();
  return text;
}

// Copies in the profile calls' buffer convention (see profile.h).
template <typename Unit>
DWORD CopyOut(const std::basic_string<Unit>& text, bool isList, Unit* buffer, DWORD size) {
  // Nothing is written and 0 is answered when there is no room at all.
  if (buffer == nullptr || size == 0) return 0;
  if (isList) {
    // `text` holds every name with its NUL; one more NUL ends the list.
    if (text.size() + 1 <= size) {
      std::copy(text.begin(), text.end(), buffer);
      buffer[text.size()] = 0;
      return static_cast<DWORD>(text.size());
    }
    if (size == 1) {
      buffer[0] = 0;
      return 0;
    }
    // With a size of 5 the same list keeps "ab\0", gets NULs at 3 and 4, and answers 3; a name may
    // be cut in the middle.
    std::copy_n(text.begin(), size - 2, buffer);
    buffer[size - 2] = 0;
    buffer[size - 1] = 0;
    return size - 2;
  }
  // A value "hello" with a size of 4 copies "hel", puts the NUL at 3 and answers 3.
  const std::size_t count = std::min<std::size_t>(text.size(), size - 1);
  std::copy_n(text.begin(), count, buffer);
  buffer[count] = 0;
  return static_cast<DWORD>(count);
}

std::u16string JoinNames(const std::vector<std::u16string>& names) {
  std::u16string list;
  for (const auto& name : names) {
    list += name;
    list += u'\0';
  }
  return list;
}

// ANSI forms: arguments in the machine's code page.
std::optional<std::u16string> Wide(const char* text, unsigned codePage) {
  if (text == nullptr) return std::nullopt;
  return zk::text::AnsiToUtf16(text, codePage);
}

// The four text arguments of an ANSI call in UTF-16. Null stays null; text
// that is no text of the code page fails the call (ERROR_INVALID_PARAMETER).
struct WideArguments {
  bool valid = true;
  std::array<std::optional<std::u16string>, 4> text;
  const WCHAR* operator[](std::size_t i) const { return text[i] ? text[i]->c_str() : nullptr; }
};

WideArguments Widen(std::array<const char*, 4> arguments, unsigned codePage) {
  WideArguments wide;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == nullptr) continue;
    wide.text[i] = Wide(arguments[i], codePage);
    wide.valid = wide.valid && wide.text[i].has_value();
  }
  if (!wide.valid) SetLastError(ERROR_INVALID_PARAMETER);
  return wide;
}

}  // namespace

DWORD GetPrivateProfileStringW(const WCHAR* section, const WCHAR* key, const WCHAR* defaultValue, WCHAR* buffer,
                               DWORD size, const WCHAR* fileName) {
  const Lookup lookup = Find(section, key, fileName);
  // The list path is taken whenever either name is null, even when Find failed; an empty list
  // leaves a single NUL and answers 0.
  if (section == nullptr || key == nullptr) return CopyOut(JoinNames(lookup.names), true, buffer, size);
  return CopyOut(lookup.found ? lookup.value : DefaultText(defaultValue), false, buffer, size);
}

DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue, char* buffer,
                               DWORD size, const char* fileName) {
  const unsigned codePage = zk::sysroot::AnsiCodePage();
  const WideArguments wide = Widen({section, key, defaultValue, fileName}, codePage);
  // Text the code page cannot carry leaves an empty string and answers 0; Widen has already set
  // the last error.
  if (!wide.valid) return CopyOut(std::string(), false, buffer, size);
  const Lookup lookup = Find(wide[0], wide[1], wide[3]);
  if (section == nullptr || key == nullptr) {
    return CopyOut(zk::text::Utf16ToAnsiReplacing(JoinNames(lookup.names), codePage), true, buffer, size);
  }
  const std::u16string value = lookup.found ? lookup.value : DefaultText(wide[2]);
  // The conversion gets the same size − 1 cap that CopyOut applies, or 0 when nothing will be
  // copied.
  const std::size_t limit = buffer != nullptr && size != 0 ? size - 1 : 0;
  return CopyOut(zk::text::Utf16ToAnsiReplacing(value, codePage, limit), false, buffer, size);
}

UINT GetPrivateProfileIntW(const WCHAR* section, const WCHAR* key, INT defaultValue, const WCHAR* fileName) {
  // Null names answer the default without reading the file, so no last error is set.
  if (section == nullptr || key == nullptr) return static_cast<UINT>(defaultValue);
  const Lookup lookup = Find(section, key, fileName);
  if (!lookup.found) return static_cast<UINT>(defaultValue);
  // A negative number wraps in the cast: "-1" answers 0xFFFFFFFF.
  return static_cast<UINT>(zk::text::LeadingInt32(lookup.value).value_or(0));
}

UINT GetPrivateProfileIntA(const char* section, const char* key, INT defaultValue, const char* fileName) {
  const unsigned codePage = zk::sysroot::AnsiCodePage();
  const auto wideSection = Wide(section, codePage);
  const auto wideKey = Wide(key, codePage);
  const auto wideFile = Wide(fileName, codePage);
  // Wide maps null to nullopt, so a null argument, like unconvertible text, answers the default
  // with no lookup and no last error.
  if (!wideSection || !wideKey || !wideFile) return static_cast<UINT>(defaultValue);
  return GetPrivateProfileIntW(wideSection->c_str(), wideKey->c_str(), defaultValue, wideFile->c_str());
}

BOOL WritePrivateProfileStringW(const WCHAR* section, const WCHAR* key, const WCHAR* value, const WCHAR* fileName) {
  // All three null flushes both the parse cache and the remembered names, whatever fileName is,
  // and succeeds.
  if (section == nullptr && key == nullptr && value == nullptr) {
    zk::profile::FlushIniCache();
    zk::profile::ForgetHostPaths();
    return 1;
  }
  if (section == nullptr || fileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const auto path = ProfileHostPath(fileName);
  if (!path) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return 0;
  }
  // Only setting creates a missing file; deleting from a missing file succeeds and writes nothing.
  const bool setting = key != nullptr && value != nullptr;
  DWORD error = ERROR_SUCCESS;
  const bool written = zk::profile::EditIniFile(*path, setting, [&](IniDocument& document) {
    if (key == nullptr) {
      document.DeleteSection(section);
    } else if (value == nullptr) {
      document.DeleteKey(section, key);
    } else {
      document.Set(section, key, value);
    }
    return true;
  }, error);
  if (!written) SetLastError(error);
  return written ? 1 : 0;
}

BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value, const char* fileName) {
  const WideArguments wide = Widen({section, key, value, fileName}, zk::sysroot::AnsiCodePage());
  if (!wide.valid) return 0;
  return WritePrivateProfileStringW(wide[0], wide[1], wide[2], wide[3]);
}
