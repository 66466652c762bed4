#include "setup/installer/inf_reader.h"

#include "platform/profile/profile.h"
#include "setup/installer/ansi_path.h"
#include "setup/installer/inf_value.h"
#include "setup/installer/install_entries.h"
#include "setup/installer/install_record.h"
#include "setup/installer/reg_key.h"
#include "setup/installer/system_folders.h"

#include <string>

namespace zk::installer {

namespace {

constexpr const char* kInstallSection = "Install";
constexpr const char* kGroupSection = "Group";
// Reads are made this large so that a value too long for a path buffer is
// seen, not cut.
constexpr DWORD kReadSize = 4096;
constexpr std::size_t kMaxAccessoriesName = 50;
constexpr std::string_view kDefaultAccessories = "Accessories";

// A value of the information file; nullopt when it does not fit a path
// buffer.
std::optional<std::string> ReadValue(const char* section, const std::string& key, const std::string& file) {
  std::string value = ReadInfString(section, key.c_str(), file, kReadSize);
  if (!FitsPath(value)) return std::nullopt;
  return value;
}

bool ReadFlag(const char* key, const std::string& file) {
  return GetPrivateProfileIntA(kInstallSection, key, 0, file.c_str()) == 1;
}

// "1", "2", ... up to the first missing or empty value.
std::optional<std::vector<std::string>> ReadEntries(const char* section, const std::string& file) {
  std::vector<std::string> entries;
  for (std::size_t number = 1;; ++number) {
    auto value = ReadValue(section, std::to_string(number), file);
    if (!value) return std::nullopt;
    if (value->empty()) return entries;
    entries.push_back(std::move(*value));
  }
}

void StripFinalSeparators(std::string& path, unsigned codePage) {
  while (EndsWithSeparator(path, codePage)) path.pop_back();
}

std::string_view WithoutLeadingSeparators(std::string_view path) {
  while (!path.empty() && IsSeparator(path.front())) path.remove_prefix(1);
  return path;
}

// Where the Start-menu shortcuts go. Each part of the file joined to a shell
// folder must stay below it, as file entries do.
bool PlaceMenuFolder(InstallPlan& plan, const std::string& menu, const std::string& programs,
                     const std::string& accessories) {
  const unsigned codePage = plan.codePage;
  plan.menuFolder = programs;
  if (!menu.empty() && IsSeparator(menu[0])) {
    plan.menuFolder = PlanShellFolder(plan, "Start Menu");
    const std::string_view below = WithoutLeadingSeparators(menu);
    return below.empty() || (IsContainedRelativePath(below, codePage) && AppendPath(plan.menuFolder, below, codePage));
  }
  if (menu.starts_with("a!")) {
    const std::string_view rest = std::string_view(menu).substr(2);
    return AppendPath(plan.menuFolder, accessories, codePage) &&
           (rest.empty() || (IsContainedRelativePath(rest, codePage) && AppendPath(plan.menuFolder, rest, codePage)));
  }
  if (!menu.empty()) return IsContainedRelativePath(menu, codePage) && AppendPath(plan.menuFolder, menu, codePage);
  if (plan.groupCount > 0) {
    return IsContainedRelativePath(plan.title, codePage) && AppendPath(plan.menuFolder, plan.title, codePage);
  }
  return true;
}

// The install folder: the Program Files folder joined with Folder, or its
// drive with a Folder that begins with a separator; either way Folder stays
// below it, as file entries do.
bool PlaceInstallFolder(InstallPlan& plan, const std::string& folder) {
  const unsigned codePage = plan.codePage;
  if (!IsContainedRelativePath(WithoutLeadingSeparators(folder), codePage)) return false;
  const std::string programFiles = ProgramFilesFolder(codePage);
  if (IsSeparator(folder[0])) {
    const bool drive = programFiles.size() >= 2 && programFiles[1] == ':';
    plan.installFolder = (drive ? programFiles.substr(0, 2) : std::string()) + folder;
  } else {
    plan.installFolder = programFiles;
    if (!AppendPath(plan.installFolder, folder, codePage)) return false;
  }
  if (!EndsWithSeparator(plan.installFolder, codePage)) plan.installFolder += '\\';
  return FitsPath(plan.installFolder);
}

std::string DisplayNameOf(const RegKey& key) { return key.ReadString("DisplayName", kMaxPath).value_or(std::string()); }

// An uninstall entry of this application makes a reinstall in
// place; one of another application, under this key or with this title,
// stops the install.
std::optional<PlanFailure> CheckUninstallEntries(InstallPlan& plan) {
  const unsigned codePage = plan.codePage;
  RegKey entry(codePage);
  plan.entryFound = false;
  plan.record.reset();
  if (entry.Open(HKEY_LOCAL_MACHINE, std::string(kUninstallKey) + '\\' + plan.installKey, KEY_READ)) {
    const std::string displayName = DisplayNameOf(entry);
    if (displayName != plan.title) return PlanFailure{TextId::kEntryInUse, displayName};
    plan.entryFound = true;
    plan.record = ReadInstallRecord(entry, codePage);
    if (const auto command = entry.ReadString("UninstallString", kMaxPath)) {
      const std::string program = FirstToken(*command);
      const std::size_t last = LastSeparator(program, codePage);
      if (last != npos) {
        std::string folder = program.substr(0, last + 1);
        if (!EndsWithSeparator(folder, codePage)) folder += '\\';
        if (!FitsPath(folder)) return PlanFailure{};
        plan.installFolder = std::move(folder);
      }
    }
    if (auto menu = entry.ReadString("MenuDir", kMaxPath)) plan.menuFolder = std::move(*menu);
    return std::nullopt;
  }
  RegKey all(codePage);
  if (!all.Open(HKEY_LOCAL_MACHINE, kUninstallKey, KEY_READ)) return std::nullopt;
  RegKey other(codePage);
  for (DWORD index = 0;; ++index) {
    const auto name = all.SubKeyName(index);
    if (!name) return std::nullopt;
    if (!other.Open(all.Handle(), *name, KEY_READ)) continue;
    const std::string displayName = DisplayNameOf(other);
    if (displayName == plan.title) return PlanFailure{TextId::kEntryInUse, displayName};
  }
}

}  // namespace

void LocateInfFile(InstallPlan& plan, std::string_view basePath, Language language) {
  const unsigned codePage = plan.codePage;
  plan.infPath.clear();
  plan.infFileName.clear();
  std::string path(basePath);
  if (!ChangeExtension(path, "INF", codePage)) return;
  if (!FileExists(path, codePage)) {
    const std::string stem = path.substr(0, ExtensionOf(path, codePage));
    std::string localized = stem + LoadText(TextId::kInfSuffix, language, codePage);
    std::string english = stem + LoadText(TextId::kInfSuffix, Language::kEnglish, codePage);
    if (FitsPath(localized) && FileExists(localized, codePage)) {
      path = std::move(localized);
    } else if (FitsPath(english)) {
      path = std::move(english);
    } else {
      return;
    }
  }
  plan.infPath = path;
  plan.infFileName = std::string(LeafName(path, codePage));
}

std::optional<PlanFailure> ReadInstallInf(InstallPlan& plan) {
  const unsigned codePage = plan.codePage;
  const std::string& file = plan.infPath;
  if (file.empty()) return PlanFailure{};

  // The [Install] keys. Title is cut to its buffer, as the profile
  // call cuts (on a character boundary); paths are refused when too long.
  plan.title = ReadInfString(kInstallSection, "Title", file, kMaxTitle + 1);
  auto folder = ReadValue(kInstallSection, "Folder", file);
  auto installKey = ReadValue(kInstallSection, "InstallKey", file);
  auto menu = ReadValue(kInstallSection, "Menu", file);
  auto open = ReadValue(kInstallSection, "Open", file);
  if (!folder || !installKey || !menu || !open || plan.title.empty() || folder->empty()) return PlanFailure{};
  plan.tsr = ReadFlag("TSR", file);
  plan.removeNone = ReadFlag("RemoveNone", file);
  plan.commonMenu = ReadFlag("CommonMenu", file);
  plan.copyAll = ReadFlag("CopyAll", file);

  // The numbered entries. Every path they name must stay below the
  // folder it is joined to.
  auto entries = ReadEntries(kInstallSection, file);
  auto groups = ReadEntries(kGroupSection, file);
  if (!entries || !groups) return PlanFailure{};
  for (const std::string& entry : *entries) {
    if (!IsSafeFileEntry(entry, codePage)) return PlanFailure{};
  }
  for (const std::string& group : *groups) {
    if (!IsSafeGroupEntry(group, codePage)) return PlanFailure{};
  }
  if (!open->empty() && !IsContainedRelativePath(*open, codePage)) return PlanFailure{};
  plan.entries = std::move(*entries);
  plan.groups = std::move(*groups);
  plan.entryCount = static_cast<int>(plan.entries.size());
  plan.groupCount = static_cast<int>(plan.groups.size());
  plan.openTarget = std::move(*open);

  // The uninstall key's name, never empty (an empty one would name
  // the whole Uninstall key). Final separators of Folder name no folder.
  StripFinalSeparators(*folder, codePage);
  if (installKey->empty()) *installKey = std::string(LeafName(*folder, codePage));
  if (folder->empty() || installKey->empty()) return PlanFailure{};
  ReplaceChar(*installKey, '/', '_', codePage);
  ReplaceChar(*installKey, '\\', '_', codePage);
  plan.installKey = std::move(*installKey);
  ReplaceChar(*folder, '/', '\\', codePage);
  ReplaceChar(*menu, '/', '\\', codePage);

  // The accessories name and the Start-menu folder.
  std::string accessories(kDefaultAccessories);
  RegKey currentVersion(codePage);
  if (currentVersion.Open(HKEY_LOCAL_MACHINE, kCurrentVersionKey, KEY_READ)) {
    accessories = currentVersion.ReadString("SM_AccessoriesName", kMaxAccessoriesName).value_or(accessories);
  }
  const std::string programs = PlanShellFolder(plan, "Programs");
  if (!PlaceMenuFolder(plan, *menu, programs, accessories)) return PlanFailure{};

  // The install folder, then the uninstall entries already there.
  if (!PlaceInstallFolder(plan, *folder)) return PlanFailure{};
  return CheckUninstallEntries(plan);
}

}  // namespace zk::installer
