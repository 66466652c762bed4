#include "setup/installer/uninstall.h"

#include "platform/fileapi/fileapi.h"
#include "platform/fileapi/pending_operations.h"
#include "platform/profile/profile.h"
#include "platform/registry/reg_key.h"
#include "platform/registry/registry.h"
#include "platform/text/ansi.h"
#include "platform/text/case_fold.h"
#include "platform/win32/errors.h"
#include "setup/installer/ansi_path.h"
#include "setup/installer/file_finder.h"
#include "setup/installer/install_entries.h"
#include "setup/installer/install_record.h"
#include "setup/installer/package_paths.h"
#include "setup/installer/protected_folders.h"
#include "setup/installer/reg_entries.h"
#include "setup/installer/reg_key.h"
#include "setup/installer/shortcuts.h"

#include <algorithm>
#include <array>

namespace zk::installer {

namespace {

bool IsGidFile(std::string_view name, unsigned codePage) {
  const std::size_t dot = ExtensionOf(name, codePage);
  return dot != npos && text::EqualsNoCase(texts_detail::Wide(name.substr(dot), codePage), u".gid");
}

bool Exists(const Session& session, std::string_view path) {
  return GetFileAttributesW(Wide(session, path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

void DeleteRegTrees(const InstallPlan& plan, const std::function<void()>& abnormal) {
  for (const std::string& value : ReadRegEntries(plan.infPath)) {
    const RegEntry entry = ParseRegEntry(value, plan.codePage);
    if (entry.kind == RegEntryKind::kAbnormal) {
      abnormal();
      continue;
    }
    if (entry.kind != RegEntryKind::kTree) continue;
    if (plan.record && IsKeptRegTree(*plan.record, value, plan.codePage)) continue;
    DeleteKeyTree(entry.root, entry.path, plan.codePage);
  }
}

bool DeleteOneFile(Session& session, std::string_view path) {
  const std::u16string wide = Wide(session, path);
  if (GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
  if (DeleteFileW(wide.c_str())) return true;
  ShowError(session, TextId::kUninstallFileFailed, path);
  return false;
}

namespace {

// What the record says the install made; without a record everything
// below the install folder counts as the application's.
struct MadeByInstall {
  RecordedPaths files;
  RecordedPaths folders;
};

// `owned`: the folder was made by the install (or there is no record), so
// all it holds is the application's. A folder that was there before the
// install gives up only the files the install wrote into it, and stays.
bool DeleteTree(Session& session, const std::string& base, const MadeByInstall* made, bool owned) {
  const InstallPlan& plan = session.plan;
  const unsigned codePage = plan.codePage;
  bool kept = false;
  FileFinder finder(codePage);
  if (finder.First(base)) {
    do {
      const FoundEntry entry = finder.Entry();
      if (FileFinder::IsDotEntry(entry.name)) continue;
      std::string path = base;
      if (!AppendPath(path, entry.name, codePage)) {
        kept = kept || owned;
        continue;
      }
      if (entry.isFolder) {
        if (!DeleteTree(session, path, made, owned || made->folders.Contains(path))) return false;
        continue;
      }
      if (!owned && !made->files.Contains(path)) continue;  // there before the install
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
  if (!owned) return true;
  if (Exists(session, base) && !RemoveDirectoryW(Wide(session, base).c_str())) {
    ShowError(session, TextId::kFolderDeleteFailed, base);
    return false;
  }
  return true;
}

}  // namespace

bool DeleteFolderTree(Session& session, std::string_view folder) {
  const InstallPlan& plan = session.plan;
  const unsigned codePage = plan.codePage;
  std::string base(folder);
  while (EndsWithSeparator(base, codePage)) base.pop_back();
  if (base.empty() || IsProtectedFolder(base, codePage)) return false;
  if (!plan.record) return DeleteTree(session, base, nullptr, true);
  const MadeByInstall made{RecordedPaths(plan.record->files, codePage), RecordedPaths(plan.record->folders, codePage)};
  return DeleteTree(session, base, &made, made.folders.Contains(base));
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
  // By the counted name that was opened: a C string would stop at a NUL
  // and name another key.
  if (const auto wide = text::AnsiToUtf16(keyPath, codePage)) registry::DeleteKey(root, *wide);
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

namespace {

// Puts back the files that were there before the install and that it
// replaced: only at paths the package names, only bytes that match their
// record, only over the package's own unchanged copy. A file kept as it
// is shows text 24; one whose saved bytes cannot be proved also marks the
// record damaged, so the entry (and the bytes) stay for another try.
bool RestoreReplacedFiles(Session& session, const UninstallDecisions& decisions) {
  InstallPlan& plan = session.plan;
  bool restored = true;
  if (!plan.record) return restored;
  const std::u16string backup = BackupFolder(plan);
  const RecordedPaths allowed(decisions.putBack, plan.codePage);
  for (const ReplacedFile& file : plan.record->replaced) {
    const std::u16string path = Wide(session, file.path);
    const keep::PutBack outcome =
        allowed.Contains(file.path) ? keep::PutBackFile(backup, path, file.kept) : keep::PutBack::kNotProven;
    if (outcome == keep::PutBack::kRestored) continue;
    if (outcome != keep::PutBack::kUserChanged) plan.record->damaged = true;
    ShowError(session, TextId::kUninstallFileFailed, file.path);
    restored = false;
  }
  return restored;
}

// Removes the folders the install made that are left empty, the ones
// above the install folder included. No messages: a folder that holds
// something stays.
void RemoveEmptyMadeFolders(Session& session, const UninstallDecisions& decisions) {
  for (const std::string& folder : decisions.folders) {
    if (Exists(session, folder)) RemoveDirectoryW(Wide(session, folder).c_str());
  }
}

// Whether anything of the package is still there: its install folder, a
// destination that is no replaced file, a [Reg] tree the record does not
// list as there before.
bool PackageStays(Session& session, const PackagePaths& package, const std::vector<std::string>& regEntries) {
  const InstallPlan& plan = session.plan;
  if (Exists(session, plan.installFolder)) return true;
  std::vector<std::string> replaced;
  for (const ReplacedFile& file : plan.record->replaced) replaced.push_back(file.path);
  const RecordedPaths kept(replaced, plan.codePage);
  for (const std::string& path : package.Destinations()) {
    if (!kept.Contains(path) && Exists(session, path)) return true;
  }
  for (const std::string& value : regEntries) {
    const RegEntry entry = ParseRegEntry(value, plan.codePage);
    if (entry.kind == RegEntryKind::kTree &&
        (!plan.record->keptRegTrees || !IsKeptRegTree(*plan.record, value, plan.codePage)) &&
        RegTreeExists(entry, plan.codePage)) {
      return true;
    }
  }
  return false;
}

// The kept copies the entry still names, and the backup folder, once the
// entry goes.
void DropBackups(Session& session) {
  const InstallPlan& plan = session.plan;
  const std::u16string backup = BackupFolder(plan);
  for (const ReplacedFile& file : plan.record->replaced) keep::DropKeptCopy(backup, Wide(session, file.path));
  keep::RemoveBackupFolder(backup);
}

}  // namespace

UninstallDecisions DecideUninstall(InstallPlan& plan, const PackagePaths& package) {
  UninstallDecisions decisions;
  std::optional<RecordedPaths> installed;
  if (plan.record) installed.emplace(plan.record->files, plan.codePage);
  for (const std::string& path : package.Destinations()) {
    if (!installed || installed->Contains(path)) decisions.files.push_back(path);
  }
  if (!plan.record) return decisions;
  // Deepest first, so that a parent emptied by its child goes too.
  std::vector<std::string> folders = plan.record->folders;
  std::stable_sort(folders.begin(), folders.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  for (std::string& folder : folders) {
    while (EndsWithSeparator(folder, plan.codePage)) folder.pop_back();
    if (!folder.empty() && !IsProtectedFolder(folder, plan.codePage) && package.IsFolder(folder)) {
      decisions.folders.push_back(std::move(folder));
    }
  }
  for (const ReplacedFile& file : plan.record->replaced) {
    if (package.IsFile(file.path)) decisions.putBack.push_back(file.path);
  }
  return decisions;
}

bool UninstallAll(Session& session) {
  InstallPlan& plan = session.plan;
  bool result = true;
  // Read while the information file is there: the files go below.
  const std::vector<std::string> regEntries = ReadRegEntries(plan.infPath);
  DeleteRegTrees(plan, [&] { ShowError(session, TextId::kBadRegSection); });
  const PackagePaths package(plan);
  const UninstallDecisions decisions = DecideUninstall(plan, package);
  const RecordedPaths toDelete(decisions.files, plan.codePage);
  for (int number = plan.entryCount; number >= -1; --number) {
    if (number == 0) MakeShortcuts(session, ShortcutKind::kStartMenu, true);
    if (ResolveInstallEntry(plan, number) != EntryUse::kDeletable) continue;
    if (!toDelete.Contains(plan.destPath)) continue;  // there before the install
    if (DeleteOneFile(session, plan.destPath)) continue;
    result = false;
    if (number == 1) {
      ShowError(session, TextId::kUninstallEntryFailed,
               plan.destPath, plan.title);
      return false;
    }
  }
  if (!RestoreReplacedFiles(session, decisions)) result = false;
  if (!DeleteFolderTree(session, plan.installFolder)) result = false;
  RemoveEmptyMadeFolders(session, decisions);
  // A damaged record cannot tell what is the package's: while anything of
  // it stays, the entry stays too, so that the removal can be finished.
  if (plan.record && plan.record->damaged && (!result || PackageStays(session, package, regEntries))) {
    result = false;
  } else {
    if (plan.record) DropBackups(session);
    DeleteKeyTree(HKEY_LOCAL_MACHINE, std::string(kUninstallKey) + '\\' + plan.installKey, plan.codePage);
  }
  MakeShortcuts(session, ShortcutKind::kDesktop, true);
  MakeShortcuts(session, ShortcutKind::kStartup, true);
  return result;
}

}  // namespace zk::installer
