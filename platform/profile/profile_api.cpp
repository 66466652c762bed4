#include "platform/profile/profile.h"

#include "platform/profile/ini_file.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/ansi.h"
#include "platform/text/leading_integer.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using zk::profile::IniDocument;

std::optional<fs::path> ProfileHostPath(std::u16string_view name) {
  if (name.find_first_of(u"\\/:") == std::u16string_view::npos) {
    std::u16string full = zk::sysroot::WindowsDirectory();
    full += u'\\';
    full += name;
    return zk::sysroot::HostPath(full);
  }
  return zk::sysroot::HostPath(name);
}

// What a read finds: the value, a list of names, or nothing.
struct Lookup {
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
  const auto path = ProfileHostPath(fileName);
  if (!path) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return lookup;
  }
  DWORD error = ERROR_SUCCESS;
  const auto file = zk::profile::ReadIniFile(*path, error);
  if (!file) {
    SetLastError(error);
    return lookup;
  }
  const IniDocument& document = file->document;
  if (section == nullptr) {
    lookup = {true, {}, document.SectionNames()};
  } else if (key == nullptr) {
    lookup = {true, {}, document.KeyNames(section)};
  } else if (auto value = document.Value(section, key)) {
    lookup = {true, std::move(*value), {}};
  } else {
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
    std::copy_n(text.begin(), size - 2, buffer);
    buffer[size - 2] = 0;
    buffer[size - 1] = 0;
    return size - 2;
  }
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

// Output text in the code page; a character it lacks becomes '?', as the
// system's conversion with a default character does.
std::string Narrow(std::u16string_view text, unsigned codePage) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t units =
        (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
         text[i + 1] < 0xE000) ? 2 : 1;
    if (text[i] == u'\0') {
      out += '\0';
    } else if (auto bytes = zk::text::Utf16ToAnsi(text.substr(i, units), codePage)) {
      out += *bytes;
    } else {
      out += '?';
    }
    i += units;
  }
  return out;
}

// Null stays null; text that is no text of the code page fails the call.
struct WideArgument {
  bool valid = true;
  std::optional<std::u16string> text;
  const WCHAR* Get() const { return text ? text->c_str() : nullptr; }
};

WideArgument WideArg(const char* text, unsigned codePage) {
  if (text == nullptr) return {};
  auto wide = Wide(text, codePage);
  return {wide.has_value(), std::move(wide)};
}

}  // namespace

DWORD GetPrivateProfileStringW(const WCHAR* section, const WCHAR* key, const WCHAR* defaultValue, WCHAR* buffer,
                               DWORD size, const WCHAR* fileName) {
  const Lookup lookup = Find(section, key, fileName);
  if (section == nullptr || key == nullptr) return CopyOut(JoinNames(lookup.names), true, buffer, size);
  return CopyOut(lookup.found ? lookup.value : DefaultText(defaultValue), false, buffer, size);
}

DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue, char* buffer,
                               DWORD size, const char* fileName) {
  const unsigned codePage = zk::sysroot::AnsiCodePage();
  const WideArgument wideSection = WideArg(section, codePage);
  const WideArgument wideKey = WideArg(key, codePage);
  const WideArgument wideDefault = WideArg(defaultValue, codePage);
  const WideArgument wideFile = WideArg(fileName, codePage);
  if (!wideSection.valid || !wideKey.valid || !wideDefault.valid || !wideFile.valid) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return CopyOut(std::string(), false, buffer, size);
  }
  const Lookup lookup = Find(wideSection.Get(), wideKey.Get(), wideFile.Get());
  if (section == nullptr || key == nullptr) {
    return CopyOut(Narrow(JoinNames(lookup.names), codePage), true, buffer, size);
  }
  const std::string text = Narrow(lookup.found ? lookup.value : DefaultText(wideDefault.Get()), codePage);
  // Never cut a double-byte character in two.
  if (buffer != nullptr && size != 0 && text.size() > size - 1) {
    std::size_t keep = 0;
    const std::u16string wide = lookup.found ? lookup.value : DefaultText(wideDefault.Get());
    for (std::size_t i = 0; i < wide.size(); ++i) {
      const std::size_t next = Narrow(std::u16string_view(wide).substr(0, i + 1), codePage).size();
      if (next > size - 1) break;
      keep = next;
    }
    return CopyOut(text.substr(0, keep), false, buffer, size);
  }
  return CopyOut(text, false, buffer, size);
}

UINT GetPrivateProfileIntW(const WCHAR* section, const WCHAR* key, INT defaultValue, const WCHAR* fileName) {
  if (section == nullptr || key == nullptr) return static_cast<UINT>(defaultValue);
  const Lookup lookup = Find(section, key, fileName);
  if (!lookup.found) return static_cast<UINT>(defaultValue);
  return static_cast<UINT>(zk::text::LeadingInt32(lookup.value).value_or(0));
}

UINT GetPrivateProfileIntA(const char* section, const char* key, INT defaultValue, const char* fileName) {
  const unsigned codePage = zk::sysroot::AnsiCodePage();
  const auto wideSection = Wide(section, codePage);
  const auto wideKey = Wide(key, codePage);
  const auto wideFile = Wide(fileName, codePage);
  if (!wideSection || !wideKey || !wideFile) return static_cast<UINT>(defaultValue);
  return GetPrivateProfileIntW(wideSection->c_str(), wideKey->c_str(), defaultValue, wideFile->c_str());
}

BOOL WritePrivateProfileStringW(const WCHAR* section, const WCHAR* key, const WCHAR* value, const WCHAR* fileName) {
  if (section == nullptr && key == nullptr && value == nullptr) {
    zk::profile::FlushIniCache();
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
  const unsigned codePage = zk::sysroot::AnsiCodePage();
  const WideArgument wideSection = WideArg(section, codePage);
  const WideArgument wideKey = WideArg(key, codePage);
  const WideArgument wideValue = WideArg(value, codePage);
  const WideArgument wideFile = WideArg(fileName, codePage);
  if (!wideSection.valid || !wideKey.valid || !wideValue.valid || !wideFile.valid) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return WritePrivateProfileStringW(wideSection.Get(), wideKey.Get(), wideValue.Get(), wideFile.Get());
}
