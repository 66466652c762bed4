/*
 * Wraps a platform registry key so the installer can open keys and read names and string values in
 * its ANSI code page. Each call converts names to UTF-16 and results back to ANSI, giving false or
 * nullopt when a conversion or registry call fails.
 */
#include "setup/installer/reg_key.h"

#include "platform/registry/typed_value.h"
#include "platform/text/ansi.h"
#include "platform/win32/errors.h"

#include <array>
#include <vector>

namespace zk::installer {

bool RegKey::Open(HKEY root, std::string_view subKey, REGSAM access) {
  // Closing before converting means a failed Open leaves no key held.
  key_.Close();
  const auto wide = text::AnsiToUtf16(subKey, codePage_);
  return wide && key_.Open(root, *wide, access) == ERROR_SUCCESS;
}

std::optional<std::string> RegKey::ReadString(std::string_view value, std::size_t size) const {
  if (!key_) return std::nullopt;
  const auto name = text::AnsiToUtf16(value, codePage_);
  if (!name) return std::nullopt;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
  // A raw query checks the type first, so only REG_SZ data is read as a string; the string itself
  // is then fetched by a separate call.
  if (registry::QueryValue(key_.Get(), *name, type, data) != ERROR_SUCCESS || type != REG_SZ) {
    return std::nullopt;
  }
  std::u16string wide;
  if (registry::GetString(key_.Get(), *name, wide) != ERROR_SUCCESS) return std::nullopt;
  std::string ansi = text::Utf16ToAnsiReplacing(wide, codePage_);
  // size counts the terminating NUL: with size 8, a value of 7 ANSI bytes is returned and one of 8
  // is refused.
  if (ansi.size() + 1 > size) return std::nullopt;
  return ansi;
}

std::optional<std::string> RegKey::SubKeyName(DWORD index) const {
  if (!key_) return std::nullopt;
  // The extra element leaves room for the terminator; length goes in as the buffer size and comes
  // back as the name's length without it.
  std::array<WCHAR, REG_MAX_KEY_NAME + 1> name{};
  DWORD length = static_cast<DWORD>(name.size());
  if (RegEnumKeyExW(key_.Get(), index, name.data(), &length) != ERROR_SUCCESS) return std::nullopt;
  return text::Utf16ToAnsiReplacing(std::u16string_view(name.data(), length), codePage_);
}

}  // namespace zk::installer
