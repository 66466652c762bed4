// The [Reg] entries of the information file: the registry trees its
// uninstall deletes, each a root name, one separator and a key path.
#pragma once

#include "platform/registry/registry.h"

#include <string>
#include <string_view>
#include <vector>

namespace zk::installer {

enum class RegEntryKind {
  kTree,       // root and path name a tree to delete
  kEmptyPath,  // names nothing: skipped
  kAbnormal,   // another root, or a whole branch: text 27
};

struct RegEntry {
  RegEntryKind kind = RegEntryKind::kAbnormal;
  HKEY root = nullptr;
  std::string_view path;  // below the root; set for kTree
};

// One [Reg] value: the root chosen by its beginning ("HKEY_CURRENT_USER",
// "HKEY_LOCAL_MACHINE" or "HKEY_CLASSES_ROOT", case as written), the path
// after the root name and the one character that follows it. A path of
// fewer than two names would be a whole branch such as "Software".
RegEntry ParseRegEntry(std::string_view value, unsigned codePage);

// [Reg] "1", "2", ... of the file, up to the first missing or empty value.
std::vector<std::string> ReadRegEntries(const std::string& infPath);

// Whether the tree of a kTree entry is there.
bool RegTreeExists(const RegEntry& entry, unsigned codePage);

}  // namespace zk::installer
