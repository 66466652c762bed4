// Arbitrary bytes as the installer's information file, read in code page 932
// or 1252 (the first byte chooses): a plan that is made names an install
// folder below the Program Files folder (on its drive for a Folder that
// begins with a separator), a Start-menu folder below the Start Menu and a
// key name without "\" or "/", and every file and shortcut entry it
// resolves lands below the folder it belongs to and fits a path buffer; a
// shortcut split from a [Group] entry points at that entry's target.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_profile_file.h"
#include "fuzz/fuzz_sysroot.h"
#include "platform/profile/profile.h"
#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "setup/installer/ansi_path.h"
#include "setup/installer/inf_reader.h"
#include "setup/installer/install_entries.h"
#include "setup/installer/shortcuts.h"
#include "setup/installer/system_folders.h"

namespace {

using namespace zk::installer;

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

void SetString(HKEY root, std::u16string_view key, std::u16string_view name, std::u16string_view value) {
  zk::registry::RegKey handle;
  if (handle.Create(root, key, KEY_ALL_ACCESS) == 0) zk::registry::SetString(handle.Get(), name, value);
}

// The machine the plans are made on: shell folders, Program Files and one
// application's uninstall entry.
const std::filesystem::path& InfHostPath() {
  static const std::filesystem::path path = [] {
    zk::fuzz::UseFuzzSysroot("install_inf");
    constexpr std::u16string_view kShellFolders =
        u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    SetString(HKEY_CURRENT_USER, kShellFolders, u"Programs", u"C:\\Start Menu\\Programs");
    SetString(HKEY_CURRENT_USER, kShellFolders, u"Start Menu", u"C:\\Start Menu");
    SetString(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Windows\\CurrentVersion", u"ProgramFilesDir",
              u"C:\\Program Files");
    const std::u16string_view entry = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\App";
    SetString(HKEY_LOCAL_MACHINE, entry, u"DisplayName", u"App");
    SetString(HKEY_LOCAL_MACHINE, entry, u"UninstallString", u"\"C:\\Old\\install.exe\" /r");
    const auto host = zk::sysroot::HostPath(u"C:\\Setup\\install.INF");
    if (!host) __builtin_trap();
    std::filesystem::create_directories(host->parent_path());
    return *host;
  }();
  return path;
}

// `path` lies below `folder` (or is it, when `orSame`) once both are resolved.
bool Below(const std::string& path, const std::string& folder, unsigned codePage, bool orSame = false) {
  const auto fullPath = FullPath(path, {}, codePage);
  const auto fullFolder = FullPath(folder, {}, codePage);
  if (!fullPath || !fullFolder) return false;
  if (orSame && *fullPath == *fullFolder) return true;
  return fullPath->size() > fullFolder->size() && fullPath->starts_with(*fullFolder) &&
         IsSeparator((*fullPath)[fullFolder->size() - (EndsWithSeparator(*fullFolder, codePage) ? 1 : 0)]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::filesystem::path& host = InfHostPath();
  const unsigned codePage = zk::fuzz::UseInputCodePage(data[0]);
  zk::fuzz::WriteProfileFile(host, {}, data + 1, size - 1);

  InstallPlan plan;
  plan.codePage = codePage;
  plan.ownFileName = "install.exe";
  LocateInfFile(plan, "C:\\Setup\\install.exe", Language::kJapanese);
  if (ReadInstallInf(plan)) return 0;

  Require(!plan.title.empty() && plan.title.size() <= kMaxTitle);
  Require(FitsPath(plan.installFolder) && EndsWithSeparator(plan.installFolder, codePage));
  // A registry key's name: a leading "X:" is no separator there.
  Require(!plan.installKey.empty() && FindChar(plan.installKey, '\\', codePage) == npos &&
          FindChar(plan.installKey, '/', codePage) == npos);
  if (!plan.entryFound) {
    std::array<char, 8> folder{};
    GetPrivateProfileStringA("Install", "Folder", "", folder.data(), folder.size(), plan.infPath.c_str());
    Require(Below(plan.installFolder, IsSeparator(folder[0]) ? "C:\\" : "C:\\Program Files", codePage));
  }
  if (!plan.commonMenu) Require(Below(plan.menuFolder, "C:\\Start Menu", codePage, true));  // seeded for the user
  Require(plan.entryCount == static_cast<int>(plan.entries.size()));
  const std::string system = SystemFolder(codePage);
  const std::string windows = WindowsFolder(codePage);
  for (int number = -1; number <= plan.entryCount; ++number) {
    const EntryUse use = ResolveInstallEntry(plan, number);
    if (use == EntryUse::kNone) continue;
    Require(FitsPath(plan.sourceName) && FitsPath(plan.destPath));
    Require(Below(plan.destPath, plan.installFolder, codePage) || Below(plan.destPath, system, codePage) ||
            Below(plan.destPath, windows, codePage));
    Require(use == EntryUse::kDeletable || Below(plan.destPath, system, codePage));
  }
  for (int number = 1; number <= plan.groupCount; ++number) {
    if (!ResolveGroupEntry(plan, number) || plan.destPath.empty()) continue;
    const std::string_view shortcut = ParseGroupEntry(plan.groups[number - 1], codePage).shortcut;
    std::string targetPath = plan.installFolder;
    if (!AppendPath(targetPath, GroupTarget(shortcut, codePage), codePage)) continue;
    Require(Below(targetPath, plan.installFolder, codePage));
    // The shortcut made of it points at that target.
    const ShortcutParts parts = SplitShortcut(plan, shortcut);
    Require(parts.target == targetPath);
    Require(parts.arguments == Trim(parts.arguments));
  }
  if (!plan.openTarget.empty()) {
    std::string open = plan.installFolder;
    if (AppendPath(open, plan.openTarget, codePage)) Require(Below(open, plan.installFolder, codePage));
  }
  return 0;
}
