/*
 * Ties an HKEY's lifetime to a RegKey: moves hand the handle on and leave the source empty, and
 * the destructor closes it through RegCloseKey.
 */
#include "platform/registry/reg_key.h"

#include "platform/registry/key_operations.h"

#include <utility>

namespace zk::registry {

RegKey::RegKey(RegKey&& other) noexcept : key_(std::exchange(other.key_, nullptr)) {}

RegKey& RegKey::operator=(RegKey&& other) noexcept {
  if (this != &other) {
    Close();
    key_ = std::exchange(other.key_, nullptr);
  }
  return *this;
}

RegKey::~RegKey() { Close(); }

LONG RegKey::Open(HKEY parent, std::u16string_view subKey, REGSAM access) {
  HKEY opened = nullptr;
  const LONG error = detail::OpenKey(parent, subKey, access, opened);
  // On success, move-assigning a temporary closes the key held before and takes the new one; the
  // emptied temporary then closes nothing.
  if (error == 0) {
    *this = RegKey(opened);
  }
  return error;
}

LONG RegKey::Create(HKEY parent, std::u16string_view subKey, REGSAM access, DWORD* disposition) {
  HKEY created = nullptr;
  const LONG error = detail::CreateKey(parent, subKey, access, created, disposition);
  if (error == 0) {
    *this = RegKey(created);
  }
  return error;
}

void RegKey::Close() {
  if (key_ != nullptr) {
    RegCloseKey(std::exchange(key_, nullptr));
  }
}

HKEY RegKey::Release() { return std::exchange(key_, nullptr); }

LONG DeleteKey(HKEY parent, std::u16string_view subKey) { return detail::DeleteKey(parent, subKey); }

std::vector<std::u16string> SubKeyNames(HKEY key) {
  std::vector<std::u16string> names;
  for (DWORD index = 0;; ++index) {
    // 255 characters plus the terminator hold any key name the decoder accepts. The loop stops at
    // the first nonzero result, whether ERROR_NO_MORE_ITEMS or any error, and keeps the names read
    // so far.
    WCHAR name[REG_MAX_KEY_NAME + 1];
    DWORD length = REG_MAX_KEY_NAME + 1;
    if (RegEnumKeyExW(key, index, name, &length) != 0) break;
    names.emplace_back(name, length);
  }
  return names;
}

}  // namespace zk::registry
