// The process's open key handles. A handle names a key by its path from the
// hive root and by the key's id, so that it fails with ERROR_KEY_DELETED once
// its key is gone, even if a key of the same name was made since.
#pragma once

#include "platform/registry/hive_store.h"
#include "platform/registry/registry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zk::registry::detail {

struct KeyHandle {
  std::shared_ptr<HiveStore> store;
  std::vector<std::u16string> path;  // from the hive root, as spelled in the hive
  std::uint64_t id = kRootKeyId;
  REGSAM access = 0;
};

// The key of a handle (one of the hives or an open handle); null for
// anything else.
std::shared_ptr<const KeyHandle> FindKeyHandle(HKEY key);

HKEY AddKeyHandle(KeyHandle key);

// False for a handle that is not open. Closing a hive's handle succeeds and
// does nothing, as on Windows.
bool CloseKeyHandle(HKEY key);

// The rights a requested access mask grants: generic rights map to the
// key's rights, MAXIMUM_ALLOWED to all of them.
REGSAM GrantedAccess(REGSAM requested);

}  // namespace zk::registry::detail
