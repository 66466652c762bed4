#include "setup/installer/uninstall.h"

#include "platform/fileapi/fileapi.h"
#include "platform/fileapi/pending_operations.h"
#include "platform/profile/profile.h"
#include "platform/registry/registry.h"
#include "platform/text/case_fold.h"
#include "platform/win32/errors.h"
#include "setup/installer/ansi_path.h"
#include "setup/installer/file_finder.h"
#include "setup/installer/install_entries.h"
#include "setup/installer/protected_folders.h"
#include "setup/installer/reg_key.h"
#include "setup/installer/shortcuts.h"

#include <array>

namespace zk::installer {

namespace {

constexpr const char* kRegSection = "Reg";
constexpr DWORD kReadSize = 4096;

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

std::size_t Components(std::string_view path, unsigned codePage) {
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

// [Reg] "1", "2", ... until an empty value.
void DeleteRegTrees(Session& session) {
  const InstallPlan& plan = session.plan;
  for (int number = 1;; ++number) {
    std::array<char, kReadSize> buffer{};
    const DWORD length = GetPrivateProfileStringA(kRegSection, std::to_string(number).c_str(), "", buffer.data(),
                                                  kReadSize, plan.infPath.c_str());
    const std::string_view value(buffer.data(), length);
    if (value.empty()) return;
    const RegRoot* root = nullptr;
    for (const RegRoot& candidate : kRegRoots) {
      if (value.starts_with(candidate.name)) root = &candidate;
    }
    const std::string_view path = root != nullptr && value.size() > root->name.size()
                                      ? value.substr(root->name.size() + 1)
                                      : std::string_view();
    if (root == nullptr || (!path.empty() && Components(path, plan.codePage) < kMinRegComponents)) {
      ShowError(session, TextId::kBadRegSection);
      continue;
    }
    if (path.empty()) continue;
    DeleteKeyTree(root->root, path, plan.codePage);
  }
}

bool IsGidFile(std::string_view name, unsigned codePage) {
  const std::size_t dot = ExtensionOf(name, codePage);
  return dot != npos && text::EqualsNoCase(texts_detail::Wide(name.substr(dot), codePage), u".gid");
}

bool Exists(const Session& session, std::string_view path) {
  return GetFileAttributesW(Wide(session, path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

bool DeleteOneFile(Session& session, std::string_view path) {
  const std::u16string wide = Wide(session, path);
  if (GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
  if (DeleteFileW(wide.c_str())) return true;
  ShowError(session, TextId::kUninstallFileFailed, path);
  return false;
}

bool DeleteFolderTree(Session& session, std::string_view folder) {
  const InstallPlan& plan = session.plan;
  const unsigned codePage = plan.codePage;
  std::string base(folder);
  while (EndsWithSeparator(base, codePage)) base.pop_back();
  if (base.empty() || IsProtectedFolder(base, codePage)) return false;
  bool kept = false;
  FileFinder finder(codePage);
  if (finder.First(base)) {
    do {
      const FoundEntry entry = finder.Entry();
      if (FileFinder::IsDotEntry(entry.name)) continue;
      std::string path = base;
      if (!AppendPath(path, entry.name, codePage)) {
        kept = true;
        continue;
      }
      if (entry.isFolder) {
        if (!DeleteFolderTree(session, path)) return false;
        continue;
      }
      if (!IsGidFile(entry.name, codePage)) {
        if (plan.removeNone) {
          kept = true;
          continue;
        }
        if (!plan.copyAll) {
          const int answer = ShowText(session, session.owner, Caption::kTitle, MB_YESNOCANCEL | MB_ICONQUESTION,
                                      TextId::kAskUninstallFile, path);
          if (answer == IDCANCEL) return false;
          if (answer == IDNO) {
            kept = true;
            continue;
          }
        }
      }
      if (!DeleteOneFile(session, path)) kept = true;
    } while (finder.Next());
  }
  finder.Close();
  if (kept) return false;
  if (Exists(session, base) && !RemoveDirectoryW(Wide(session, base).c_str())) {
    ShowError(session, TextId::kFolderDeleteFailed, base);
    return false;
  }
  return true;
}

void DeleteKeyTree(HKEY root, std::string_view keyPath, unsigned codePage) {
  RegKey key(codePage);
  if (key.Open(root, keyPath, KEY_ALL_ACCESS)) {
    std::string last;
    for (DWORD index = 0;;) {
      const auto name = key.SubKeyName(index);
      if (!name) break;
      if (!last.empty() && text::EqualsNoCase(texts_detail::Wide(*name, codePage), texts_detail::Wide(last, codePage))) {
        ++index;  // its deletion failed
        continue;
      }
      DeleteKeyTree(key.Handle(), *name, codePage);
      last = *name;
    }
    key.Close();
  }
  const std::u16string wide = texts_detail::Wide(keyPath, codePage);
  RegDeleteKeyW(root, wide.c_str());
}

void DeleteOnReboot(Session& session, std::string_view path) {
  const std::u16string wide = Wide(session, path);
  if (MoveFileExW(wide.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) return;
  std::array<WCHAR, kMaxPath> shortPath{};
  const DWORD length = GetShortPathNameW(wide.c_str(), shortPath.data(), static_cast<DWORD>(shortPath.size()));
  const std::u16string name =
      length > 0 && length < shortPath.size() ? std::u16string(shortPath.data(), length) : wide;
  files::ScheduleWininitDeletion(name);
}

bool UninstallAll(Session& session) {
  InstallPlan& plan = session.plan;
  bool result = true;
  DeleteRegTrees(session);
  for (int number = plan.entryCount; number >= -1; --number) {
    if (number == 0) MakeShortcuts(session, ShortcutKind::kStartMenu, true);
    if (ResolveInstallEntry(plan, number) != EntryUse::kDeletable) continue;
    if (DeleteOneFile(session, plan.destPath)) continue;
    result = false;
    if (number == 1) {
      ShowError(session, TextId::kUninstallEntryFailed,
               plan.destPath, plan.title);
      return false;
    }
  }
  if (!DeleteFolderTree(session, plan.installFolder)) result = false;
  DeleteKeyTree(HKEY_LOCAL_MACHINE, std::string(kUninstallKey) + '\\' + plan.installKey, plan.codePage);
  MakeShortcuts(session, ShortcutKind::kDesktop, true);
  MakeShortcuts(session, ShortcutKind::kStartup, true);
  return result;
}

}  // namespace zk::installer
