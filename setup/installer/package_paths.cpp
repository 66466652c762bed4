/*
 * Builds, once per uninstall, the set of paths the package itself names. Files are the deletable
 * destinations of its entries plus its shortcuts; folders are every folder above any of those or
 * above the install folder. Lookups compare case-folded full UTF-16 keys, and anything strictly
 * below the install folder counts as a file, and therefore as a folder too.
 */
#include "setup/installer/package_paths.h"

#include "platform/text/ansi.h"
#include "platform/text/case_fold.h"
#include "setup/installer/ansi_path.h"
#include "setup/installer/install_entries.h"
#include "setup/installer/shortcuts.h"

namespace zk::installer {

namespace {

std::vector<std::string> DestinationsOf(InstallPlan& plan) {
  std::vector<std::string> paths;
  // Numbers run from -1 through entries.size(), one past the entry indexes at each end; each
  // kDeletable result adds plan.destPath as ResolveInstallEntry just left it.
  for (int number = -1; number <= static_cast<int>(plan.entries.size()); ++number) {
    if (ResolveInstallEntry(plan, number) == EntryUse::kDeletable) paths.push_back(plan.destPath);
  }
  return paths;
}

// Every folder that holds one of the paths, up to its root.
std::vector<std::string> FoldersAbove(const std::vector<std::string>& paths, unsigned codePage) {
  std::vector<std::string> folders;
  // path is a copy cut back one separator at a time: "C:\App\bin\a.exe" yields "C:\App\bin",
  // "C:\App" and "C:". Duplicates are kept.
  for (std::string path : paths) {
    for (std::size_t last = LastSeparator(path, codePage); last != npos && last > 0;
         last = LastSeparator(path, codePage)) {
      path.resize(last);
      folders.push_back(path);
    }
  }
  return folders;
}

}  // namespace

PackagePaths::PackagePaths(InstallPlan& plan)
    : codePage_(plan.codePage),
      destinations_(DestinationsOf(plan)),
      files_({}, plan.codePage),
      folders_({}, plan.codePage) {
  std::vector<std::string> files = destinations_;
  for (std::string& link : ShortcutPaths(plan)) files.push_back(std::move(link));
  files_ = RecordedPaths(files, codePage_);
  std::vector<std::string> anchors = files;
  // The appended "x" gives the install folder a leaf, so "C:\App\" records "C:\App" and "C:".
  anchors.push_back(plan.installFolder + "x");  // the install folder and those above it
  folders_ = RecordedPaths(FoldersAbove(anchors, codePage_), codePage_);
  // An unresolvable install folder leaves the key empty, which turns off the below-the-folder rule
  // in IsFile. The added separator keeps "C:\AppData\f" from matching "C:\App".
  installFolder_ = Key(plan.installFolder).value_or(std::u16string());
  if (!installFolder_.empty() && installFolder_.back() != u'\\') installFolder_ += u'\\';
}

// Full path, UTF-16 and case folding, so differently cased spellings compare equal; any failing
// step gives nullopt.
std::optional<std::u16string> PackagePaths::Key(std::string_view path) const {
  const auto full = FullPath(path, {}, codePage_);
  if (!full) return std::nullopt;
  const auto wide = text::AnsiToUtf16(*full, codePage_);
  return wide ? std::optional(text::FoldCase(*wide)) : std::nullopt;
}

bool PackagePaths::IsFile(std::string_view path) const {
  if (files_.Contains(path)) return true;
  const auto key = Key(path);
  // The size check leaves out the install folder itself: it is a folder, not a file.
  return key && !installFolder_.empty() && key->size() > installFolder_.size() && key->starts_with(installFolder_);
}

bool PackagePaths::IsFolder(std::string_view path) const { return folders_.Contains(path) || IsFile(path); }

}  // namespace zk::installer
