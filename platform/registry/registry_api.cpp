/*
 * Implements the Win32 registry calls and their C++ counterparts over an in-memory hive reached
 * through key handles. Each call first resolves its HKEY to a KeyHandle and checks the handle's
 * granted access. It then runs a callback under the handle's store, through Read for queries or
 * Write for changes. Inside the callback, HandleKey re-finds the key by its stored path and id, so
 * a handle whose key was deleted gets ERROR_KEY_DELETED. Write callbacks set `changed` only when
 * they actually modify the hive. The exported Reg* functions check their pointer arguments and
 * then delegate to the `detail` functions or inline the same pattern.
 */
#include "platform/registry/hive.h"
#include "platform/registry/key_handles.h"
#include "platform/registry/key_operations.h"
#include "platform/registry/registry.h"
#include "platform/win32/errors.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace zk::registry::detail {

namespace {

// Win32 error codes are DWORDs, but the registry calls return LONG.
constexpr LONG Code(DWORD error) { return static_cast<LONG>(error); }

// A null pointer becomes an empty view. For a value name, that means the value whose name is
// empty; for a subkey, it means the handle's own key.
std::u16string_view ViewOf(const WCHAR* text) {
  return text == nullptr ? std::u16string_view() : std::u16string_view(text);
}

// "A\B\C" -> {A, B, C}. A single trailing '\' is allowed.
LONG SplitKeyPath(std::u16string_view subKey, std::vector<std::u16string>& components) {
  // An empty path yields no components, which callers treat as the handle's own key.
  if (subKey.empty()) {
    return 0;
  }
  if (subKey.front() == u'\\') {
    return Code(ERROR_BAD_PATHNAME);
  }
  // For example, "A\B\" becomes {A, B}, but "A\\B" still fails below on its empty middle
  // component.
  if (subKey.back() == u'\\') {
    subKey.remove_suffix(1);
  }
  while (true) {
    const auto end = subKey.find(u'\\');
    const std::u16string_view component = subKey.substr(0, end);
    if (component.empty()) {
      return Code(ERROR_BAD_PATHNAME);
    }
    // Each component must be at most REG_MAX_KEY_NAME characters and must not contain an embedded
    // NUL.
    if (component.size() > REG_MAX_KEY_NAME || component.find(u'\0') != std::u16string_view::npos) {
      return Code(ERROR_INVALID_PARAMETER);
    }
    components.emplace_back(component);
    if (end == std::u16string_view::npos) {
      return 0;
    }
    // Skipping past the separator lets the next pass take the following component. A lone "\"
    // never gets this far because the leading-separator check rejects it first.
    subKey.remove_prefix(end + 1);
  }
}

// Only SetValue applies this check, so a read with an overlong name simply fails to find the
// value.
bool IsValidValueName(std::u16string_view name) {
  return name.size() <= REG_MAX_VALUE_NAME && name.find(u'\0') == std::u16string_view::npos;
}

// The handle's key in `hive`, or null once it was deleted.
template <class HiveType>
auto HandleKey(HiveType& hive, const KeyHandle& handle) -> decltype(&hive.root) {
  // A key deleted and recreated at the same path gets a new id from hive.nextKeyId. The id
  // comparison therefore makes handles to the old key fail instead of silently reaching the new
  // one.
  auto* key = FindPath(hive.root, handle.path);
  return key != nullptr && key->id == handle.id ? key : nullptr;
}

// Finds the handle and checks it was opened for `needed`.
LONG Lookup(HKEY key, REGSAM needed, std::shared_ptr<const KeyHandle>& handle) {
  handle = FindKeyHandle(key);
  if (!handle) {
    return Code(ERROR_INVALID_HANDLE);
  }
  // Every bit in `needed` must be granted. With `needed` of 0, any live handle passes.
  if ((handle->access & needed) != needed) {
    return Code(ERROR_ACCESS_DENIED);
  }
  return 0;
}

// Win32's buffer rules for value data.
LONG CopyData(const Value& value, DWORD* type, BYTE* data, DWORD* dataSize) {
  if (type != nullptr) {
    *type = value.type;
  }
  const auto size = static_cast<DWORD>(value.data.size());
  // With no buffer, the caller only learns the size, for example 10 for a 10-byte value.
  if (data == nullptr) {
    if (dataSize != nullptr) {
      *dataSize = size;
    }
    return 0;
  }
  // For example, with a 10-byte value and an 8-byte buffer, *dataSize becomes 10, nothing is
  // copied and ERROR_MORE_DATA is returned. Callers guarantee `dataSize` is non-null whenever
  // `data` is.
  if (*dataSize < size) {
    *dataSize = size;
    return Code(ERROR_MORE_DATA);
  }
  std::copy(value.data.begin(), value.data.end(), data);
  *dataSize = size;
  return 0;
}

// Win32's buffer rules for names: the length in characters, without the
// terminator that must fit too.
LONG CopyName(std::u16string_view source, WCHAR* name, DWORD* nameLength) {
  const auto length = static_cast<DWORD>(source.size());
  // The buffer must also hold the terminator. For "Run" (3 characters), a length of 3 fails and
  // reports 3, while a length of 4 copies the name, writes the NUL at index 3 and reports 3.
  // Callers guarantee both pointers are non-null.
  if (*nameLength <= length) {
    *nameLength = length;
    return Code(ERROR_MORE_DATA);
  }
  std::copy(source.begin(), source.end(), name);
  name[length] = u'\0';
  *nameLength = length;
  return 0;
}

// The handle `key` stands for, and `subKey` split into its names.
LONG LookupPath(HKEY key, std::u16string_view subKey, std::shared_ptr<const KeyHandle>& handle,
                std::vector<std::u16string>& components) {
  // Creating or opening a key needs no particular rights on the parent handle, only a live one.
  if (const LONG error = Lookup(key, 0, handle)) {
    return error;
  }
  return SplitKeyPath(subKey, components);
}

}  // namespace

LONG CreateKey(HKEY key, std::u16string_view subKey, REGSAM access, HKEY& result,
               DWORD* disposition) {
  result = nullptr;
  std::shared_ptr<const KeyHandle> handle;
  std::vector<std::u16string> components;
  if (const LONG error = LookupPath(key, subKey, handle, components)) {
    return error;
  }
  // For example, a handle 3 keys deep plus a 2-component subkey makes depth 5, which is checked
  // before anything is created.
  if (handle->path.size() + components.size() > kMaxKeyDepth) {
    return Code(ERROR_INVALID_PARAMETER);
  }
  // The id is a placeholder until the walk reaches the final key. The new handle starts from the
  // parent handle's path and gets the rights GrantedAccess derives from `access`.
  KeyHandle opened{handle->store, handle->path, kRootKeyId, GrantedAccess(access)};
  bool created = false;
  const LONG error = handle->store->Write([&](Hive& hive, bool& changed) -> LONG {
    Key* at = HandleKey(hive, *handle);
    if (at == nullptr) {
      return Code(ERROR_KEY_DELETED);
    }
    // Missing components are created along the way, each with a fresh id. `created` becomes true
    // if any one of them, not only the last, was new.
    for (const auto& name : components) {
      Key* next = at->FindSubkey(name);
      if (next == nullptr) {
        next = &at->AddSubkey(name, hive.nextKeyId++);
        created = true;
        changed = true;
      }
      // The stored spelling of each name is recorded, which is what HandleKey later matches
      // against.
      opened.path.push_back(next->name);
      at = next;
    }
    opened.id = at->id;
    return 0;
  });
  if (error != 0) {
    return error;
  }
  if (disposition != nullptr) {
    *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  }
  // A handle is registered only after the write succeeds, so a failure leaves `result` null.
  result = AddKeyHandle(std::move(opened));
  return 0;
}

LONG OpenKey(HKEY key, std::u16string_view subKey, REGSAM access, HKEY& result) {
  result = nullptr;
  std::shared_ptr<const KeyHandle> handle;
  std::vector<std::u16string> components;
  if (const LONG error = LookupPath(key, subKey, handle, components)) {
    return error;
  }
  // Unlike CreateKey, this never writes: the first missing component fails the whole call with
  // ERROR_FILE_NOT_FOUND.
  KeyHandle opened{handle->store, handle->path, kRootKeyId, GrantedAccess(access)};
  const LONG error = handle->store->Read([&](const Hive& hive) -> LONG {
    const Key* at = HandleKey(hive, *handle);
    if (at == nullptr) {
      return Code(ERROR_KEY_DELETED);
    }
    for (const auto& name : components) {
      at = at->FindSubkey(name);
      if (at == nullptr) {
        return Code(ERROR_FILE_NOT_FOUND);
      }
      opened.path.push_back(at->name);
    }
    opened.id = at->id;
    return 0;
  });
  if (error != 0) {
    return error;
  }
  result = AddKeyHandle(std::move(opened));
  return 0;
}

LONG QueryValue(HKEY key, std::u16string_view name, DWORD& type, std::vector<BYTE>& data) {
  std::shared_ptr<const KeyHandle> handle;
  if (const LONG error = Lookup(key, KEY_QUERY_VALUE, handle)) {
    return error;
  }
  return handle->store->Read([&](const Hive& hive) -> LONG {
    const Key* at = HandleKey(hive, *handle);
    if (at == nullptr) {
      return Code(ERROR_KEY_DELETED);
    }
    const Value* value = at->FindValue(name);
    if (value == nullptr) {
      return Code(ERROR_FILE_NOT_FOUND);
    }
    // The data is copied out in full, so there are no buffer-size rules here as there are in
    // RegQueryValueExW.
    type = value->type;
    data = value->data;
    return 0;
  });
}

LONG SetValue(HKEY key, std::u16string_view name, DWORD type, std::span<const BYTE> data) {
  std::shared_ptr<const KeyHandle> handle;
  if (const LONG error = Lookup(key, KEY_SET_VALUE, handle)) {
    return error;
  }
  if (!IsValidValueName(name)) {
    return Code(ERROR_INVALID_PARAMETER);
  }
  return handle->store->Write([&](Hive& hive, bool& changed) -> LONG {
    Key* at = HandleKey(hive, *handle);
    if (at == nullptr) {
      return Code(ERROR_KEY_DELETED);
    }
    // Overwriting keeps the value's position among the key's values. `changed` is set even when
    // the new type and bytes equal the old ones.
    if (Value* value = at->FindValue(name)) {  // keeps the name's first spelling
      value->type = type;
      value->data.assign(data.begin(), data.end());
    } else {
      // A new value goes at the end, which is the order RegEnumValueW's index follows.
      at->values.push_back(Value{std::u16string(name), type, {data.begin(), data.end()}});
    }
    changed = true;
    return 0;
  });
}

LONG DeleteKey(HKEY key, std::u16string_view subKey) {
  std::shared_ptr<const KeyHandle> handle;
  std::vector<std::u16string> components;
  if (const LONG error = LookupPath(key, subKey, handle, components)) {
    return error;
  }
  return handle->store->Write([&](Hive& hive, bool& changed) -> LONG {
    Key* at = HandleKey(hive, *handle);
    if (at == nullptr) {
      return Code(ERROR_KEY_DELETED);
    }
    Key* parent = nullptr;
    std::u16string_view name;
    // An empty subkey means deleting the key the handle itself names. Its parent is found from the
    // hive root using all but the last element of the handle's path.
    if (components.empty()) {  // the handle's own key
      if (handle->path.empty()) {
        // A handle with an empty path names the hive root, which cannot be deleted.
        return Code(ERROR_ACCESS_DENIED);
      }
      parent = FindPath(
          hive.root, std::span(handle->path).first(handle->path.size() - 1));
      name = handle->path.back();
    } else {
      // Otherwise the path is resolved relative to the handle's key. For {A, B}, the parent is A
      // under that key and the target is B.
      parent = FindPath(
          *at, std::span(components).first(components.size() - 1));
      name = components.back();
    }
    const Key* target = parent != nullptr ? parent->FindSubkey(name) : nullptr;
    if (target == nullptr) {
      return Code(ERROR_FILE_NOT_FOUND);
    }
    // Only keys without subkeys can be deleted here; whole subtrees go through RegDeleteTreeW.
    if (!target->subkeys.empty()) {
      return Code(ERROR_ACCESS_DENIED);
    }
    parent->RemoveSubkey(name);
    changed = true;
    return 0;
  });
}

}  // namespace zk::registry::detail

using zk::registry::detail::Code;
using zk::registry::detail::Hive;
using zk::registry::detail::Key;
using zk::registry::detail::Lookup;
using zk::registry::detail::KeyHandle;
using zk::registry::detail::Value;
using zk::registry::detail::ViewOf;

// A null subKey is rejected here, while RegOpenKeyExW accepts one as the handle's own key.
// `options` is ignored.
LONG RegCreateKeyExW(HKEY key, const WCHAR* subKey, DWORD /*options*/, REGSAM access,
                     HKEY* result, DWORD* disposition) {
  if (subKey == nullptr || result == nullptr) {
    return Code(ERROR_INVALID_PARAMETER);
  }
  return zk::registry::detail::CreateKey(key, subKey, access, *result, disposition);
}

LONG RegOpenKeyExW(HKEY key, const WCHAR* subKey, DWORD /*options*/, REGSAM access,
                   HKEY* result) {
  if (result == nullptr) {
    return Code(ERROR_INVALID_PARAMETER);
  }
  return zk::registry::detail::OpenKey(key, ViewOf(subKey), access, *result);
}

LONG RegQueryValueExW(HKEY key, const WCHAR* valueName, DWORD* type, BYTE* data,
                      DWORD* dataSize) {
  // A buffer without a size pointer is an error, but a null `data` with or without a size pointer
  // is a valid size or type query.
  if (data != nullptr && dataSize == nullptr) {
    return Code(ERROR_INVALID_PARAMETER);
  }
  std::shared_ptr<const KeyHandle> handle;
  if (const LONG error = Lookup(key, KEY_QUERY_VALUE, handle)) {
    return error;
  }
  const std::u16string_view name = ViewOf(valueName);
  return handle->store->Read([&](const Hive& hive) -> LONG {
    const Key* at = zk::registry::detail::HandleKey(hive, *handle);
    if (at == nullptr) {
      return Code(ERROR_KEY_DELETED);
    }
    const Value* value = at->FindValue(name);
    if (value == nullptr) {
      return Code(ERROR_FILE_NOT_FOUND);
    }
    return zk::registry::detail::CopyData(*value, type, data, dataSize);
  });
}

LONG RegSetValueExW(HKEY key, const WCHAR* valueName, DWORD type, const BYTE* data,
                    DWORD dataSize) {
  // A null buffer is accepted only with size 0. It then becomes an empty span, storing a value
  // with no data.
  if (data == nullptr && dataSize != 0) {
    return Code(ERROR_NOACCESS);
  }
  return zk::registry::detail::SetValue(key, ViewOf(valueName), type,
                                        std::span<const BYTE>(data, data ? dataSize : 0));
}

LONG RegEnumKeyExW(HKEY key, DWORD index, WCHAR* name, DWORD* nameLength) {
  if (name == nullptr || nameLength == nullptr) {
    return Code(ERROR_INVALID_PARAMETER);
  }
  std::shared_ptr<const KeyHandle> handle;
  if (const LONG error = Lookup(key, KEY_ENUMERATE_SUB_KEYS, handle)) {
    return error;
  }
  return handle->store->Read([&](const Hive& hive) -> LONG {
    const Key* at = zk::registry::detail::HandleKey(hive, *handle);
    if (at == nullptr) {
      return Code(ERROR_KEY_DELETED);
    }
    // The index runs in the key's subkey order. One past the last gives ERROR_NO_MORE_ITEMS, which
    // ends a caller's enumeration loop.
    if (index >= at->subkeys.size()) {
      return Code(ERROR_NO_MORE_ITEMS);
    }
    return zk::registry::detail::CopyName(at->subkeys[index].name, name, nameLength);
  });
}

LONG RegEnumValueW(HKEY key, DWORD index, WCHAR* name, DWORD* nameLength, DWORD* type,
                   BYTE* data, DWORD* dataSize) {
  if (name == nullptr || nameLength == nullptr || (data != nullptr && dataSize == nullptr)) {
    return Code(ERROR_INVALID_PARAMETER);
  }
  std::shared_ptr<const KeyHandle> handle;
  if (const LONG error = Lookup(key, KEY_QUERY_VALUE, handle)) {
    return error;
  }
  return handle->store->Read([&](const Hive& hive) -> LONG {
    const Key* at = zk::registry::detail::HandleKey(hive, *handle);
    if (at == nullptr) {
      return Code(ERROR_KEY_DELETED);
    }
    if (index >= at->values.size()) {
      return Code(ERROR_NO_MORE_ITEMS);
    }
    const Value& value = at->values[index];
    // The name is copied first, so if it does not fit, the data buffer is left untouched and
    // ERROR_MORE_DATA is returned.
    if (const LONG error = zk::registry::detail::CopyName(value.name, name, nameLength)) {
      return error;
    }
    return zk::registry::detail::CopyData(value, type, data, dataSize);
  });
}

LONG RegDeleteValueW(HKEY key, const WCHAR* valueName) {
  std::shared_ptr<const KeyHandle> handle;
  if (const LONG error = Lookup(key, KEY_SET_VALUE, handle)) {
    return error;
  }
  const std::u16string_view name = ViewOf(valueName);
  return handle->store->Write([&](Hive& hive, bool& changed) -> LONG {
    Key* at = zk::registry::detail::HandleKey(hive, *handle);
    if (at == nullptr) {
      return Code(ERROR_KEY_DELETED);
    }
    if (!at->RemoveValue(name)) {
      return Code(ERROR_FILE_NOT_FOUND);
    }
    changed = true;
    return 0;
  });
}

LONG RegDeleteKeyW(HKEY key, const WCHAR* subKey) {
  if (subKey == nullptr) {
    return Code(ERROR_INVALID_PARAMETER);
  }
  return zk::registry::detail::DeleteKey(key, subKey);
}

LONG RegDeleteTreeW(HKEY key, const WCHAR* subKey) {
  std::shared_ptr<const KeyHandle> handle;
  // Deleting a tree needs DELETE together with the rights to enumerate and query.
  if (const LONG error = Lookup(key, DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE, handle)) {
    return error;
  }
  std::vector<std::u16string> components;
  // A null or empty subKey gives no components, so the branch below empties the handle's key
  // rather than deleting it.
  if (const LONG error = zk::registry::detail::SplitKeyPath(ViewOf(subKey), components)) {
    return error;
  }
  return handle->store->Write([&](Hive& hive, bool& changed) -> LONG {
    Key* at = zk::registry::detail::HandleKey(hive, *handle);
    if (at == nullptr) {
      return Code(ERROR_KEY_DELETED);
    }
    if (components.empty()) {
      // The key itself stays, and its handles remain valid. `changed` is set only if there was
      // something to remove.
      changed = !at->values.empty() || !at->subkeys.empty();
      at->values.clear();
      at->subkeys.clear();
      return 0;
    }
    Key* parent =
        zk::registry::detail::FindPath(*at, std::span(components).first(components.size() - 1));
    // Unlike DeleteKey, this removes the named key together with everything beneath it.
    if (parent == nullptr || !parent->RemoveSubkey(components.back())) {
      return Code(ERROR_FILE_NOT_FOUND);
    }
    changed = true;
    return 0;
  });
}

LONG RegCloseKey(HKEY key) {
  // CloseKeyHandle reports false for a handle it does not know, including one already closed.
  return zk::registry::detail::CloseKeyHandle(key) ? 0 : Code(ERROR_INVALID_HANDLE);
}

LONG RegQueryInfoKeyW(HKEY key, DWORD* subKeys, DWORD* maxSubKeyLength, DWORD* values,
                      DWORD* maxValueNameLength, DWORD* maxValueLength) {
  std::shared_ptr<const KeyHandle> handle;
  if (const LONG error = Lookup(key, KEY_QUERY_VALUE, handle)) {
    return error;
  }
  return handle->store->Read([&](const Hive& hive) -> LONG {
    const Key* at = zk::registry::detail::HandleKey(hive, *handle);
    if (at == nullptr) {
      return Code(ERROR_KEY_DELETED);
    }
    // Name lengths are in characters without the terminator, while the largest data is in bytes.
    // These are the sizes a caller would allocate before enumerating.
    std::size_t longestKey = 0;
    for (const auto& subkey : at->subkeys) {
      longestKey = std::max(longestKey, subkey.name.size());
    }
    std::size_t longestName = 0;
    std::size_t largestData = 0;
    for (const auto& value : at->values) {
      longestName = std::max(longestName, value.name.size());
      largestData = std::max(largestData, value.data.size());
    }
    if (subKeys != nullptr) {
      *subKeys = static_cast<DWORD>(at->subkeys.size());
    }
    if (maxSubKeyLength != nullptr) {
      *maxSubKeyLength = static_cast<DWORD>(longestKey);
    }
    if (values != nullptr) {
      *values = static_cast<DWORD>(at->values.size());
    }
    if (maxValueNameLength != nullptr) {
      *maxValueNameLength = static_cast<DWORD>(longestName);
    }
    if (maxValueLength != nullptr) {
      *maxValueLength = static_cast<DWORD>(largestData);
    }
    return 0;
  });
}
