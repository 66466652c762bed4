/*
 * Parses the information file's numbered entries and resolves one onto the plan. The parsers split
 * a value at its first comma, found with the code page. The IsSafe checks reject any path that
 * leaves its folder. The Resolve functions first clear plan.sourceName and plan.destPath, then set
 * both only when every path fits.
 */
#include "setup/installer/install_entries.h"

#include "setup/installer/ansi_path.h"
#include "setup/installer/system_folders.h"

namespace zk::installer {

namespace {

// Takes the upper-case letter or its lower-case form before the '!', so "S!" and "s!" both match.
bool HasPrefix(std::string_view text, char upper) {
  return text.size() >= 2 && (text[0] == upper || text[0] == upper - 'A' + 'a') && text[1] == '!';
}

}  // namespace

FileEntry ParseFileEntry(std::string_view value, unsigned codePage) {
  FileEntry entry;
  // With no comma, npos makes substr keep the whole value as both source and destination.
  const std::size_t comma = FindChar(value, ',', codePage);
  entry.source = value.substr(0, comma);
  entry.destination = entry.source;
  if (comma == npos) return entry;
  std::string_view destination = value.substr(comma + 1);
  while (!destination.empty() && destination.front() == ' ') destination.remove_prefix(1);
  // Spaces after the comma are skipped first. So "a.dll, S!b.dll" gives source "a.dll", the system
  // folder and destination "b.dll".
  if (HasPrefix(destination, 'S')) {
    entry.place = EntryPlace::kSystemFolder;
    destination.remove_prefix(2);
  } else if (HasPrefix(destination, 'W')) {
    entry.place = EntryPlace::kWindowsFolder;
    destination.remove_prefix(2);
  }
  entry.destination = destination;
  return entry;
}

GroupEntry ParseGroupEntry(std::string_view value, unsigned codePage) {
  const std::size_t comma = FindChar(value, ',', codePage);
  // Without a comma both parts are empty, which ResolveGroupEntry treats as an entry making no
  // shortcut.
  if (comma == npos) return {};
  return {value.substr(0, comma), value.substr(comma + 1)};
}

std::string GroupTarget(std::string_view shortcut, unsigned codePage) {
  const std::size_t question = FindChar(shortcut, '?', codePage);
  const std::size_t comma = FindChar(shortcut, ',', codePage);
  // A missing mark gives npos, the largest size, so min takes whichever mark comes first, or the
  // whole text. For example, " app.exe ?icon,args" gives "app.exe".
  return Trim(shortcut.substr(0, std::min(question, comma)));
}

bool IsSafeFileEntry(std::string_view value, unsigned codePage) {
  const FileEntry entry = ParseFileEntry(value, codePage);
  return IsContainedRelativePath(entry.source, codePage) &&
         IsContainedRelativePath(entry.destination, codePage);
}

bool IsSafeGroupEntry(std::string_view value, unsigned codePage) {
  if (FindChar(value, ',', codePage) == npos) return true;  // makes no shortcut
  const GroupEntry entry = ParseGroupEntry(value, codePage);
  // Only the name and the target are checked, not the parts after "?" or the comma.
  return IsContainedRelativePath(entry.name, codePage) &&
         IsContainedRelativePath(GroupTarget(entry.shortcut, codePage), codePage);
}

EntryUse ResolveInstallEntry(InstallPlan& plan, int number) {
  const unsigned codePage = plan.codePage;
  plan.sourceName.clear();
  plan.destPath.clear();
  std::string source;
  std::string destination = plan.installFolder;
  bool fits = true;
  EntryUse use = EntryUse::kDeletable;
  // Number 0 takes the information file's own name as its source, but it is installed under the
  // program's name with extension INF.
  if (number == -1) {
    source = plan.ownFileName;
    fits = AppendPath(destination, plan.ownFileName, codePage);
  } else if (number == 0) {
    source = plan.infFileName;
    std::string installed = plan.ownFileName;
    fits = ChangeExtension(installed, "INF", codePage) && AppendPath(destination, installed, codePage);
  } else if (number >= 1 && static_cast<std::size_t>(number) <= plan.entries.size()) {
    const FileEntry entry = ParseFileEntry(plan.entries[static_cast<std::size_t>(number) - 1], codePage);
    source = entry.source;
    if (entry.place == EntryPlace::kSystemFolder) {
      destination = SystemFolder(codePage);
      use = EntryUse::kSystemFolder;
    } else if (entry.place == EntryPlace::kWindowsFolder) {
      destination = WindowsFolder(codePage);
    }
    // An empty system or Windows folder counts as a path that does not fit.
    fits = !destination.empty() && AppendPath(destination, entry.destination, codePage);
  } else {
    return EntryUse::kNone;
  }
  if (!fits || !FitsPath(source)) return EntryUse::kNone;
  plan.sourceName = std::move(source);
  plan.destPath = std::move(destination);
  return use;
}

bool ResolveGroupEntry(InstallPlan& plan, int number) {
  plan.sourceName.clear();
  plan.destPath.clear();
  if (number < 1 || static_cast<std::size_t>(number) > plan.groups.size()) return false;
  const GroupEntry entry = ParseGroupEntry(plan.groups[static_cast<std::size_t>(number) - 1], plan.codePage);
  // An entry without a comma succeeds with both fields left empty.
  if (entry.name.empty() && entry.shortcut.empty()) return true;
  std::string destination = plan.installFolder;
  if (!FitsPath(entry.name) || !AppendPath(destination, entry.shortcut, plan.codePage)) return false;
  plan.sourceName = entry.name;
  plan.destPath = std::move(destination);
  return true;
}

}  // namespace zk::installer
