/*
 * Supplies the Win32 process-id, user-name and computer-name calls on top of POSIX and the
 * registry calls. The computer name comes from the registry value that SetComputerName writes,
 * else from the host name. The user name is a process-wide override set by SetUserName, else the
 * name looked up for the effective uid. Both Win32 calls copy their text out through CopyOut,
 * which follows the Win32 sizing rule.
 */
#include "platform/system/identity.h"

#include "platform/pipe/named_pipe.h"
#include "platform/registry/registry.h"
#include "platform/text/utf.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

#include <unistd.h>

#include <array>
#include <cctype>
#include <mutex>
#include <optional>

namespace {

constexpr const WCHAR* kComputerNameKey = u"SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName";
constexpr const WCHAR* kComputerNameValue = u"ComputerName";

// The needed size counts the terminator. For "HOST" it is 5, so a null buffer or a *size of 4
// fails with *size set to 5, and success also leaves 5 in *size.
BOOL CopyOut(const std::u16string& text, WCHAR* buffer, DWORD* size) {
  if (size == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const DWORD needed = static_cast<DWORD>(text.size() + 1);
  if (buffer == nullptr || *size < needed) {
    *size = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  text.copy(buffer, text.size());
  buffer[text.size()] = u'\0';
  *size = needed;
  return TRUE;
}

}  // namespace

DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }

BOOL GetUserNameW(WCHAR* buffer, DWORD* size) {
  const std::u16string name = zk::system::UserName();
  // An empty name, including one set on purpose with SetUserName, fails here before any buffer
  // size is checked.
  if (name.empty()) {
    SetLastError(ERROR_NOT_FOUND);
    return FALSE;
  }
  return CopyOut(name, buffer, size);
}

BOOL GetComputerNameW(WCHAR* buffer, DWORD* size) { return CopyOut(zk::system::ComputerName(), buffer, size); }

namespace zk::system {

std::u16string ComputerName() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kComputerNameKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    std::array<WCHAR, kMaxComputerNameLength + 2> value{};
    // The array holds seventeen zeroed units but only sixteen are offered to the query, so the
    // last unit stays zero and value.data() is terminated whatever the query writes.
    DWORD bytes = sizeof value - sizeof(WCHAR);
    DWORD type = 0;
    const LONG rc = RegQueryValueExW(key, kComputerNameValue, &type, reinterpret_cast<BYTE*>(value.data()), &bytes);
    RegCloseKey(key);
    if (rc == ERROR_SUCCESS && type == REG_SZ) {
      std::u16string name(value.data());
      if (!name.empty()) return name.substr(0, kMaxComputerNameLength);
    }
  }
  std::array<char, 256> host{};
  // Passing host.size() - 1 keeps the last byte zero even when the name fills the buffer.
  if (::gethostname(host.data(), host.size() - 1) != 0) return u"LOCALHOST";
  std::string upper(host.data());
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text::Widen(upper.substr(0, kMaxComputerNameLength));
}

bool SetComputerName(std::u16string_view name) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kComputerNameKey, 0, KEY_ALL_ACCESS, &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const std::u16string text(name);
  const LONG rc = RegSetValueExW(key, kComputerNameValue, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                 static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

namespace {
std::mutex userNameLock;
std::optional<std::u16string> userNameSet;
}  // namespace

std::u16string UserName() {
  {
    std::lock_guard lock(userNameLock);
    if (userNameSet) return *userNameSet;
  }
  // The lock guards only the override; the lookup for the effective uid runs without it.
  return pipe::UserNameOf(::geteuid()).value_or(u"");
}

void SetUserName(std::optional<std::u16string> name) {
  std::lock_guard lock(userNameLock);
  userNameSet = std::move(name);
}

}  // namespace zk::system
