// Arbitrary bytes as the [Reg] section of an installed application's
// information file, read in code page 932 or 1252 (the first byte chooses),
// through what its install records and its uninstall deletes. Keys that were
// there before the install (some of them named by the section, some below or
// beside what it names) must all survive the uninstall; every tree the
// application made after the install under a name the section gives must be
// gone; what the reader takes for a tree is a root's key path of at least
// two names as the registry reads its text (up to a NUL), and no whole
// branch (a key right below a root) goes. The hives stay in memory: written
// to their files they would cost a file per changed key.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/fuzz_profile_file.h"
#include "fuzz/fuzz_sysroot.h"
#include "platform/profile/profile.h"
#include "platform/registry/hive_store.h"
#include "platform/registry/reg_key.h"
#include "platform/text/ansi.h"
#include "platform/win32/errors.h"
#include "setup/installer/install_record.h"
#include "setup/installer/reg_entries.h"
#include "setup/installer/uninstall.h"

namespace {

using namespace zk::installer;

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

struct Key {
  HKEY root;
  std::u16string_view path;
};

// Keys of the machine before the install, some of them named by the seeds.
const Key kThereBefore[] = {
    {HKEY_CURRENT_USER, u"Software\\Vendor\\Shared\\Deep"},
    {HKEY_CURRENT_USER, u"Software\\Other\\Keep"},
    {HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Other"},
};  // the registry keeps no classes root

bool Exists(HKEY root, std::u16string_view path) {
  zk::registry::RegKey key;
  return key.Open(root, path) == ERROR_SUCCESS;
}

const std::filesystem::path& InfHostPath() {
  static const std::filesystem::path path = [] {
    zk::registry::detail::KeepHivesInMemory();
    zk::fuzz::UseFuzzSysroot("uninstall-reg");
    const auto host = zk::sysroot::HostPath(u"C:\\Program Files\\App\\install.INF");
    if (!host) __builtin_trap();
    std::filesystem::create_directories(host->parent_path());
    return *host;
  }();
  return path;
}

// The shortest part of `path` that is not there, to clear what making the
// whole path made; empty when all of it is there.
std::u16string FirstMissing(HKEY root, std::u16string_view path) {
  for (std::size_t end = path.find(u'\\');; end = path.find(u'\\', end + 1)) {
    const std::u16string_view part = path.substr(0, end);
    if (!part.empty() && !Exists(root, part)) return std::u16string(part);
    if (end == std::u16string_view::npos) return {};
  }
}

// The names of a key path as the registry's calls read the text: up to its
// first NUL, parted at backslashes, empty parts skipped.
std::size_t NamesAsRead(std::u16string_view path) {
  path = path.substr(0, path.find(u'\0'));
  std::size_t names = 0;
  for (std::size_t at = 0; at < path.size();) {
    const std::size_t end = std::min(path.find(u'\\', at), path.size());
    if (end > at) ++names;
    at = end + 1;
  }
  return names;
}

// The keys right below the roots the section may name.
std::vector<std::pair<HKEY, std::u16string>> Branches() {
  std::vector<std::pair<HKEY, std::u16string>> branches;
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    for (DWORD index = 0;; ++index) {
      WCHAR name[REG_MAX_KEY_NAME + 1];
      DWORD length = REG_MAX_KEY_NAME + 1;
      if (RegEnumKeyExW(root, index, name, &length) != ERROR_SUCCESS) break;
      branches.emplace_back(root, std::u16string(name, length));
    }
  }
  return branches;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::filesystem::path& host = InfHostPath();
  const unsigned codePage = zk::fuzz::UseInputCodePage(data[0]);
  for (const Key& key : kThereBefore) {
    zk::registry::RegKey made;
    if (made.Create(key.root, key.path) != ERROR_SUCCESS) __builtin_trap();
  }
  zk::fuzz::WriteProfileFile(host, "[Reg]\r\n", data + 1, size - 1);

  // The install records the trees that are there.
  InstallPlan plan;
  plan.codePage = codePage;
  plan.infPath = "C:\\Program Files\\App\\install.INF";
  plan.record = InstallRecord{.keptRegTrees = ExistingRegTrees(plan)};

  // The application makes the trees the section names that were not there.
  struct Made {
    HKEY root;
    std::u16string path;
    std::u16string firstMissing;
  };
  std::vector<Made> made;
  for (const std::string& value : ReadRegEntries(plan.infPath)) {
    const RegEntry entry = ParseRegEntry(value, codePage);
    if (entry.kind != RegEntryKind::kTree) continue;
    Require(entry.root == HKEY_CURRENT_USER || entry.root == HKEY_LOCAL_MACHINE || entry.root == HKEY_CLASSES_ROOT);
    Require(!entry.path.empty() && entry.path.find_first_not_of('\\') != std::string_view::npos);
    const auto path = zk::text::AnsiToUtf16(entry.path, codePage);
    if (path) Require(NamesAsRead(*path) >= 2);
    if (IsKeptRegTree(*plan.record, value, codePage)) continue;
    if (!path || Exists(entry.root, *path)) continue;
    std::u16string firstMissing = FirstMissing(entry.root, *path);
    zk::registry::RegKey key;
    if (key.Create(entry.root, *path) != ERROR_SUCCESS) continue;
    made.push_back({entry.root, *path, std::move(firstMissing)});
  }

  const auto branches = Branches();
  DeleteRegTrees(plan, [] {});

  for (const Key& key : kThereBefore) Require(Exists(key.root, key.path));
  for (const auto& [root, name] : branches) Require(Exists(root, name));
  for (const Made& tree : made) {
    Require(!Exists(tree.root, tree.path));
    if (!tree.firstMissing.empty()) DeleteKeyTree(tree.root, zk::text::Utf16ToAnsiReplacing(tree.firstMissing, codePage), codePage);
  }
  return 0;
}
