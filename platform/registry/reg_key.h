// An owned key handle for C++ callers.
#pragma once

#include "platform/registry/registry.h"

#include <string>
#include <string_view>
#include <vector>

namespace zk::registry {

class RegKey {
 public:
  RegKey() = default;
  explicit RegKey(HKEY key) : key_(key) {}  // takes ownership
  RegKey(RegKey&& other) noexcept;
  RegKey& operator=(RegKey&& other) noexcept;
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;
  ~RegKey();

  // RegOpenKeyExW / RegCreateKeyExW; on success the key held before is
  // closed and the new one held, on failure nothing changes.
  LONG Open(HKEY parent, std::u16string_view subKey, REGSAM access = KEY_READ);
  LONG Create(HKEY parent, std::u16string_view subKey, REGSAM access = KEY_READ | KEY_WRITE,
              DWORD* disposition = nullptr);

  void Close();
  HKEY Get() const { return key_; }
  HKEY Release();
  explicit operator bool() const { return key_ != nullptr; }

 private:
  HKEY key_ = nullptr;
};

// Deletes `subKey` of `parent`, a key without subkeys, by its whole
// counted name: one holding a NUL is refused (ERROR_INVALID_PARAMETER)
// rather than cut short to another key's name. "" deletes `parent` itself.
LONG DeleteKey(HKEY parent, std::u16string_view subKey);

// The names of the key's subkeys, in the order RegEnumKeyExW gives them;
// empty when none can be listed.
std::vector<std::u16string> SubKeyNames(HKEY key);

}  // namespace zk::registry
