// One open registry key of the installer, named and read in ANSI text.
#pragma once

#include "platform/registry/reg_key.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zk::installer {

class RegKey {
 public:
  explicit RegKey(unsigned codePage) : codePage_(codePage) {}

  // Closes a held key first.
  bool Open(HKEY root, std::string_view subKey, REGSAM access);
  bool IsOpen() const { return static_cast<bool>(key_); }
  HKEY Handle() const { return key_.Get(); }
  void Close() { key_.Close(); }

  // The REG_SZ value, when it and its NUL fit `size` bytes of ANSI text;
  // nullopt for a missing value, another type or a value too long.
  // Characters the code page lacks read as "?".
  std::optional<std::string> ReadString(std::string_view value, std::size_t size) const;

  // The name of subkey `index`; nullopt past the last one (or on failure).
  std::optional<std::string> SubKeyName(DWORD index) const;

 private:
  unsigned codePage_;
  registry::RegKey key_;
};

}  // namespace zk::installer
