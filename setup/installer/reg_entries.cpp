/*
 * Reads and checks the [Reg] section of the information file. ReadRegEntries collects the raw
 * numbered values. ParseRegEntry splits each into a known root and a key path and rejects paths of
 * a single name. RegTreeExists tells whether a parsed tree is present.
 */
#include "setup/installer/reg_entries.h"

#include "setup/installer/inf_value.h"
#include "setup/installer/ansi_path.h"
#include "setup/installer/reg_key.h"

#include <array>

namespace zk::installer {

namespace {

constexpr const char* kRegSection = "Reg";
constexpr DWORD kRegValueSize = 4096;

struct RegRoot {
  std::string_view name;
  HKEY root;
};
const std::array kRegRoots = {RegRoot{"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
                              RegRoot{"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
                              RegRoot{"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT}};
// A key path needs at least this many components: one alone would be a
// whole branch such as "Software".
constexpr std::size_t kMinRegComponents = 2;

// Counts runs of characters between backslashes, stepping with NextChar in the code page; doubled,
// leading or trailing separators add nothing, so "\Software\\App\" counts 2.
std::size_t KeyNameCount(std::string_view path, unsigned codePage) {
  std::size_t count = 0;
  bool inName = false;
  for (std::size_t at = 0; at < path.size(); at = NextChar(path, at, codePage)) {
    if (path[at] == '\\') {
      inName = false;
    } else if (!inName) {
      inName = true;
      ++count;
    }
  }
  return count;
}

}  // namespace

RegEntry ParseRegEntry(std::string_view value, unsigned codePage) {
  for (const RegRoot& candidate : kRegRoots) {
    // The match is by prefix and case-sensitive, and the one character after the root name is
    // skipped whatever it is: "HKEY_CURRENT_USER\Software\App" gives path "Software\App".
    if (!value.starts_with(candidate.name)) continue;
    const std::string_view path =
        value.size() > candidate.name.size() ? value.substr(candidate.name.size() + 1) : std::string_view();
    if (path.empty()) return {RegEntryKind::kEmptyPath};
    // {} is kAbnormal, so "HKEY_LOCAL_MACHINE\Software" is refused rather than deleted.
    if (KeyNameCount(path, codePage) < kMinRegComponents) return {};
    return {RegEntryKind::kTree, candidate.root, path};
  }
  return {};
}

std::vector<std::string> ReadRegEntries(const std::string& infPath) {
  std::vector<std::string> entries;
  for (int number = 1;; ++number) {
    // Keys are decimal numbers from 1, and the first empty value ends the list, so a gap in the
    // numbering hides every later value.
    std::string value = ReadInfString(kRegSection, std::to_string(number).c_str(), infPath, kRegValueSize);
    if (value.empty()) return entries;
    entries.push_back(std::move(value));
  }
}

bool RegTreeExists(const RegEntry& entry, unsigned codePage) {
  RegKey key(codePage);
  // The kind is tested before Open, so an entry that is not a tree never opens a key.
  return entry.kind == RegEntryKind::kTree && key.Open(entry.root, entry.path, KEY_READ);
}

}  // namespace zk::installer
