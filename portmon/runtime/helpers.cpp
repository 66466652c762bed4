// Module name and folder, text conversion, version code, public events,
// registry values and the local-computer test.
#include "platform/loader/loader.h"
#include "platform/osversion/osversion.h"
#include "platform/sync/event.h"
#include "platform/sysroot/sysroot.h"
#include "platform/system/identity.h"
#include "platform/text/ansi.h"
#include "platform/win32/errors.h"
#include "portmon/runtime/result_codes.h"
#include "portmon/runtime/rtou.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

// Finds the module from the address of one of its own functions, which gives the full path of the
// library that holds this code.
std::optional<std::u16string> OwnPath() { return zk::loader::ModulePathOf(reinterpret_cast<const void*>(&CouGetModuleName)); }

// Fails without copying when the text plus its NUL does not fit. For example, 5 characters need a
// capacity of 6.
BOOL CopyText(std::u16string_view text, WCHAR* out, DWORD capacity) {
  if (out == nullptr || text.size() + 1 > capacity) return FALSE;
  text.copy(out, text.size());
  out[text.size()] = u'\0';
  return TRUE;
}

char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

}  // namespace

// Strips the folder up to the last backslash, then the extension from the last dot, so
// "C:\dir\name.dll" gives "name".
BOOL CouGetModuleName(WCHAR* out, DWORD capacity) {
  const auto path = OwnPath();
  if (!path) return FALSE;
  std::u16string_view name(*path);
  if (const auto slash = name.find_last_of(u'\\'); slash != std::u16string_view::npos) name.remove_prefix(slash + 1);
  if (const auto dot = name.find_last_of(u'.'); dot != std::u16string_view::npos) name = name.substr(0, dot);
  return CopyText(name, out, capacity);
}

BOOL CouGetModuleDir(WCHAR* out, DWORD capacity) {
  const auto path = OwnPath();
  if (!path) return FALSE;
  // The folder keeps its trailing backslash; a path with no backslash fails.
  const auto slash = path->find_last_of(u'\\');
  if (slash == std::u16string::npos) return FALSE;
  return CopyText(std::u16string_view(*path).substr(0, slash + 1), out, capacity);
}

WCHAR* CouA2W(const char* text) {
  if (text == nullptr) return nullptr;
  const auto wide = zk::text::AnsiToUtf16(text, zk::sysroot::AnsiCodePage());
  if (!wide) return nullptr;
  // The copy comes from std::malloc, so it goes back with std::free.
  auto* out = static_cast<WCHAR*>(std::malloc((wide->size() + 1) * sizeof(WCHAR)));
  if (out == nullptr) {
    CouSetLastError(zk::rt::kOutOfMemory);
    return nullptr;
  }
  wide->copy(out, wide->size());
  out[wide->size()] = u'\0';
  return out;
}

char* CouW2A(const WCHAR* text) {
  if (text == nullptr) return nullptr;
  const auto ansi = zk::text::Utf16ToAnsi(text, zk::sysroot::AnsiCodePage());
  if (!ansi) return nullptr;
  auto* out = static_cast<char*>(std::malloc(ansi->size() + 1));
  if (out == nullptr) {
    CouSetLastError(zk::rt::kOutOfMemory);
    return nullptr;
  }
  std::memcpy(out, ansi->c_str(), ansi->size() + 1);
  return out;
}

DWORD CouGetOsVersion() {
  const zk::os::OsVersion v = zk::os::CurrentOsVersion();
  // 5.0 gives 10, 5.2 gives 30, and other 5.x minors give 20. Major 6 and above gives 40, and
  // anything below 5 gives 0.
  if (v.major == 5) return v.minor == 0 ? 10 : v.minor == 2 ? 30 : 20;
  if (v.major >= 6) return 40;
  return 0;
}

HANDLE CouCreatePublicAccessibleEvent(BOOL manualReset, BOOL initialState, const WCHAR* name) {
  return CreateEventW(manualReset, initialState, name);
}

BOOL CouGetReigistryValue(HKEY root, const WCHAR* subKey, const WCHAR* valueName, DWORD* out) {
  if (out == nullptr) return FALSE;
  HKEY key = nullptr;
  // The key is only opened, never created, so a missing key fails.
  if (RegOpenKeyExW(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return FALSE;
  BYTE data[4] = {};
  DWORD size = sizeof data;
  DWORD type = 0;
  // Data longer than four bytes makes the query fail. Shorter data fills only the low bytes of the
  // result, and the value type is not checked.
  const LONG rc = RegQueryValueExW(key, valueName, &type, data, &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return FALSE;
  DWORD value = 0;
  std::memcpy(&value, data, size < 4 ? size : 4);
  *out = value;
  return TRUE;
}

BOOL CouSetReigistryValue(HKEY root, const WCHAR* subKey, const WCHAR* valueName, DWORD value) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, subKey, 0, KEY_WRITE, &key) != ERROR_SUCCESS) return FALSE;
  // The bytes are laid out little-endian explicitly, as REG_DWORD expects, whatever the host
  // order.
  const BYTE data[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                        static_cast<BYTE>(value >> 24)};
  const LONG rc = RegSetValueExW(key, valueName, REG_DWORD, data, sizeof data);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

BOOL CouIsLocalComputer(const WCHAR* name) {
  // A null or empty name counts as this computer.
  if (name == nullptr || name[0] == u'\0') return TRUE;
  const std::u16string mine = zk::system::ComputerName();
  const std::u16string_view theirs(name);
  if (theirs.size() != mine.size()) return FALSE;
  for (std::size_t i = 0; i < mine.size(); ++i) {
    // Only A to Z are folded to lower case, so "pc01" matches "PC01", while other letters must
    // match exactly.
    if (AsciiLower(mine[i]) != AsciiLower(theirs[i])) return FALSE;
  }
  return TRUE;
}
