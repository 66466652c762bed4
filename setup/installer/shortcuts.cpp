/*
 * Makes, lists and removes the installer's shortcuts, and fills the Start-menu folder choice.
 * SplitShortcut breaks a [Group] entry into target, arguments, icon and working-folder parts, and
 * WorkingFolder turns the working part into a folder. Save builds a ShellLink from those parts,
 * and SaveRecorded writes it while the install record notes a created or replaced file.
 * MakeShortcuts either creates or removes the group shortcuts (Start menu) or the Title shortcut,
 * and ShortcutPaths lists the same paths without touching any file. Paths stay ANSI text in the
 * plan's code page and are widened with Wide only at each Windows call.
 */
#include "setup/installer/shortcuts.h"

#include "platform/fileapi/fileapi.h"
#include "platform/text/ansi.h"
#include "platform/text/case_fold.h"
#include "platform/windows/controls.h"
#include "setup/installer/ansi_path.h"
#include "setup/installer/file_finder.h"
#include "setup/installer/install_entries.h"
#include "setup/installer/install_record.h"
#include "setup/installer/protected_folders.h"
#include "setup/installer/shell_link.h"
#include "setup/installer/system_folders.h"

#include <cctype>

namespace zk::installer {

namespace {

// Appended alike when making, deleting and listing shortcuts, so the three produce the same paths.
constexpr std::string_view kLinkExtension = ".lnk";
// Save makes a shortcut the uninstall item when it starts the installer's own file with exactly
// these arguments; "/R" does not match.
constexpr std::string_view kUninstallArguments = "/r";

// The folder of a shortcut kind, with a final backslash; empty when the
// shell folder is unknown.
std::string KindFolder(const InstallPlan& plan, ShortcutKind kind) {
  // The Start menu uses the chosen plan.menuFolder; Desktop and Startup come from the registry,
  // for all users under commonMenu.
  std::string folder;
  switch (kind) {
    case ShortcutKind::kStartMenu: folder = plan.menuFolder; break;
    case ShortcutKind::kDesktop:
      folder = PlanShellFolder(plan, "Desktop");
      break;
    case ShortcutKind::kStartup:
      folder = PlanShellFolder(plan, "Startup");
      break;
  }
  // The separator lets callers append a name directly: "C:\Menu" becomes "C:\Menu\".
  if (!folder.empty() && !EndsWithSeparator(folder, plan.codePage)) folder += '\\';
  return folder;
}

// The folders directly in `folder` (which ends in a separator).
std::vector<std::string> SubFolders(const InstallPlan& plan, std::string_view folder) {
  std::vector<std::string> names;
  FileFinder finder(plan.codePage);
  // The final separator is cut before the search; a failed first search gives an empty list.
  if (!finder.First(folder.substr(0, folder.size() - 1))) return names;
  do {
    const FoundEntry& entry = finder.Entry();
    // Files and the dot entries are skipped, so only real subfolders become choices.
    if (entry.isFolder && !FileFinder::IsDotEntry(entry.name)) names.push_back(entry.name);
  } while (finder.Next());
  return names;
}

// Saves the link at `path`, keeping a file of the user's that is there
// first; the record learns what was made or replaced once the save
// succeeded.
bool SaveRecorded(Session& session, const std::string& path, const ShellLink& link, const std::string& target) {
  InstallPlan& plan = session.plan;
  const std::u16string wide = Wide(session, path);
  // Checked before the save, because afterwards the file always exists and a new shortcut could
  // not be told from a replaced one.
  const bool existed = GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
  std::optional<keep::KeptFile> kept;
  // Keeping is asked for only when a file is there and IsToBeKept says so; a false result stops
  // before anything is written.
  if (!KeepBeforeOverwrite(plan, wide, existed && IsToBeKept(plan, path), kept)) return false;
  const bool saved = SaveShellLink(wide, link, target);
  // A replaced file goes to NoteOverwrite even when the save failed, with `saved` passed on; a new
  // file is recorded only once it was written.
  if (existed) {
    NoteOverwrite(plan, path, wide, kept, saved);
  } else if (saved) {
    RecordCreatedFile(plan, path);
  }
  return saved;
}

// Deletes a shortcut: with the record, only one the install made.
void Delete(const Session& session, const std::string& path) {
  const InstallPlan& plan = session.plan;
  // With a record, only paths in its file list are deleted; without one, whatever is at the path
  // goes. A failed delete is ignored.
  if (plan.record && !RecordedPaths(plan.record->files, plan.codePage).Contains(path)) return;
  DeleteFileW(Wide(session, path).c_str());
}

// Returns false for an empty target or a path that does not fit.
bool Save(Session& session, const std::string& folder, const std::string& name, const std::string& shortcut) {
  InstallPlan& plan = session.plan;
  const ShortcutParts parts = SplitShortcut(plan, shortcut);
  // An empty target means joining it to the install folder failed.
  if (parts.target.empty()) return false;
  std::string expected = plan.installFolder + plan.ownFileName;
  // The target is compared case-insensitively in UTF-16, the arguments exactly.
  if (text::EqualsNoCase(Wide(session, parts.target), Wide(session, expected)) &&
      parts.arguments == kUninstallArguments) {
    plan.uninstallItemName = name;
  }
  ShellLink link;
  link.target = Wide(session, parts.target);
  link.description = Wide(session, name);
  link.arguments = Wide(session, parts.arguments);
  // Without an icon part the icon file stays empty, meaning no icon location.
  if (parts.iconIndex) {
    link.iconIndex = *parts.iconIndex;
    link.iconFile = Wide(session, parts.iconFile);
  }
  // Without a working part this is the install folder.
  link.workingFolder = Wide(session, WorkingFolder(session, parts.workingPart));
  // E.g. folder "C:\Menu\" and name "Editor" give "C:\Menu\Editor.lnk".
  std::string path = folder + name;
  path += kLinkExtension;
  if (!FitsPath(path)) return false;
  return SaveRecorded(session, path, link, parts.target);
}

}  // namespace

// E.g. "bin\app.exe?2=icons.dll?data,/x" gives arguments "/x", the target as the install folder
// plus "bin\app.exe", icon index 2 with the install folder plus "icons.dll", and working part
// "data".
ShortcutParts SplitShortcut(const InstallPlan& plan, std::string_view shortcut) {
  const unsigned codePage = plan.codePage;
  ShortcutParts parts;
  std::string_view head = shortcut;
  // Only the first comma splits, so the arguments may hold commas.
  const std::size_t comma = FindChar(shortcut, ',', codePage);
  if (comma != npos) {
    parts.arguments = Trim(shortcut.substr(comma + 1));
    head = shortcut.substr(0, comma);
  }
  std::size_t question = FindChar(head, '?', codePage);
  // Split before the install folder is joined: a comma or question mark in
  // the folder's own name must not cut the target.
  parts.target = plan.installFolder;
  // With no '?', substr takes the whole head.
  if (!AppendPath(parts.target, Trim(head.substr(0, question)), codePage)) parts.target.clear();
  // Each step takes the next part; a later part of the same kind overwrites an earlier one, so the
  // last one wins.
  while (question != npos) {
    head.remove_prefix(question + 1);
    question = FindChar(head, '?', codePage);
    const std::string_view part = head.substr(0, question);
    // A part starting with a digit is an icon part; any other, an empty one included, is the
    // working part.
    if (!part.empty() && std::isdigit(static_cast<unsigned char>(part[0])) != 0) {
      const std::size_t equals = FindChar(part, '=', codePage);
      int number = 0;
      // Digits are read up to '=' or the first non-digit: "12x=a.dll" gives 12.
      for (std::size_t i = 0; i < part.size() && i < equals && std::isdigit(static_cast<unsigned char>(part[i])) != 0;
           ++i) {
        // Growth stops at 100000 or more, so the value never exceeds 999999: "1234567" gives
        // 123456.
        if (number < 100000) number = number * 10 + (part[i] - '0');
      }
      parts.iconIndex = number;
      // Without '=' the icon comes from the target file.
      parts.iconFile = parts.target;
      if (equals != npos) {
        const std::string file = Trim(part.substr(equals + 1));
        parts.iconFile = file;
        // A path with a root is used as is; a relative one is joined to the install folder,
        // falling back to the target when too long.
        if (RootEnd(file, codePage) == npos) {
          parts.iconFile = plan.installFolder;
          if (!AppendPath(parts.iconFile, file, codePage)) parts.iconFile = parts.target;
        }
      }
    } else {
      parts.workingPart = std::string(part);
    }
  }
  return parts;
}

std::string WorkingFolder(const Session& session, const std::optional<std::string>& part) {
  const InstallPlan& plan = session.plan;
  const unsigned codePage = plan.codePage;
  std::string install = plan.installFolder;
  if (!part) return install;
  std::string folder;
  if (RootEnd(*part, codePage) != npos) {
    folder = *part;
  } else if (part->size() >= 2 && (*part)[1] == '!') {
    // The letter is case-insensitive: "W!" equals "w!".
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>((*part)[0])));
    const std::string_view rest = std::string_view(*part).substr(2);
    if (letter == 'w') {
      folder = WindowsFolder(codePage);
    } else if (letter == 'd' && !plan.commonMenu) {
      folder = ShellFolder(codePage, false, "Desktop");
    } else if (letter == 'm' && !plan.commonMenu) {
      folder = ShellFolder(codePage, false, "Personal");
    } else {
      folder = install;
    }
    // An unknown shell folder or a failed join gives the install folder.
    if (folder.empty() || (!rest.empty() && !AppendPath(folder, rest, codePage))) return install;
  } else {
    folder = install;
    if (!AppendPath(folder, *part, codePage)) return install;
  }
  // The result must be an existing folder once made full against the install folder.
  const auto full = FullPath(folder, install, codePage);
  if (!full || !FolderExists(*full, codePage)) return install;
  return *full;
}

MenuChoices MenuFolderChoices(const Session& session) {
  const InstallPlan& plan = session.plan;
  const unsigned codePage = plan.codePage;
  MenuChoices choices;
  std::string start = PlanShellFolder(plan, "Start Menu");
  const std::string startup = PlanShellFolder(plan, "Startup");
  // Both are needed: Startup is left out of the list by exact string comparison.
  if (start.empty() || startup.empty()) return choices;
  if (!EndsWithSeparator(start, codePage)) start += '\\';
  for (const std::string& first : SubFolders(plan, start)) {
    const std::string path = start + first;
    if (path != startup) choices.folders.push_back(first);
    // Two levels: e.g. "Programs" and "Programs\Accessories".
    for (const std::string& second : SubFolders(plan, path + '\\')) {
      if (path + '\\' + second != startup) choices.folders.push_back(first + '\\' + second);
    }
  }
  // The characters of menuFolder past the Start Menu prefix's length; empty when menuFolder is not
  // longer.
  choices.selected = plan.menuFolder.size() > start.size() ? plan.menuFolder.substr(start.size()) : std::string();
  // Appended when missing, even an empty selection, so the list is never empty past the early
  // return.
  if (std::find(choices.folders.begin(), choices.folders.end(), choices.selected) == choices.folders.end()) {
    choices.folders.push_back(choices.selected);
  }
  return choices;
}

void FillMenuCombo(Session& session, HWND combo) {
  const MenuChoices choices = MenuFolderChoices(session);
  for (const std::string& folder : choices.folders) {
    const std::u16string wide = Wide(session, folder);
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
  }
  // No folders happens only when a shell folder was unknown.
  if (choices.folders.empty()) return;
  const std::u16string selected = Wide(session, choices.selected);
  // -1 searches from the start of the list; CB_ERR leaves nothing selected.
  const LRESULT index = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>(selected.c_str()));
  if (index != CB_ERR) SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void MakeShortcuts(Session& session, ShortcutKind kind, bool remove) {
  InstallPlan& plan = session.plan;
  const unsigned codePage = plan.codePage;
  const std::string folder = KindFolder(plan, kind);
  // An unknown shell folder means no shortcut of this kind is made or removed.
  if (folder.empty()) return;
  // Without [Group] entries the Start menu gets the single Title shortcut like the other kinds.
  if (kind == ShortcutKind::kStartMenu && plan.groupCount > 0) {
    if (remove) {
      for (int number = 1; number <= plan.groupCount; ++number) {
        // plan.sourceName is read after each ResolveGroupEntry call, so that call must come first.
        if (ResolveGroupEntry(plan, number) && !plan.sourceName.empty()) {
          Delete(session, folder + plan.sourceName + std::string(kLinkExtension));
        }
      }
      // The menu folder and its parents while they are empty; never the
      // shell's own folders, and with the record only those it made.
      std::optional<RecordedPaths> made;
      // Without a record any empty folder up the chain may be removed.
      if (plan.record) made.emplace(plan.record->folders, codePage);
      std::string current = folder;
      while (EndsWithSeparator(current, codePage)) current.pop_back();
      // Stops at the first folder that is protected, not made by the install, or not removable
      // because it holds something.
      while (!current.empty() && !IsProtectedFolder(current, codePage) && (!made || made->Contains(current)) &&
             RemoveDirectoryW(Wide(session, current).c_str())) {
        const std::size_t last = LastSeparator(current, codePage);
        if (last == npos) break;
        current.resize(last);
      }
      return;
    }
    // MakeDirectoryChain with its messages belongs to the copy sequence;
    // shortcuts show none, so the levels are made quietly here.
    for (std::size_t at = 0; at < folder.size(); at = NextChar(folder, at, codePage)) {
      // Only levels CreateDirectoryW actually made are recorded, so folders there before are not
      // removed later.
      if (IsSeparator(folder[at]) && at > 2 && CreateDirectoryW(Wide(session, folder.substr(0, at)).c_str(), nullptr)) {
        RecordCreatedFolder(plan, folder.substr(0, at));
      }
    }
    for (int number = 1; number <= plan.groupCount; ++number) {
      if (!ResolveGroupEntry(plan, number) || plan.sourceName.empty()) continue;
      const std::string name = plan.sourceName;
      // Group numbers are 1-based; the index is number - 1.
      const GroupEntry entry = ParseGroupEntry(plan.groups[static_cast<std::size_t>(number) - 1], codePage);
      Save(session, folder, name, std::string(entry.shortcut));
    }
    return;
  }
  // The shortcut named Title must stay in its folder, as [Group] names do.
  if (!IsContainedRelativePath(plan.title, codePage)) return;
  if (remove) {
    Delete(session, folder + plan.title + std::string(kLinkExtension));
    return;
  }
  // Without install entry 1 there is no target.
  if (ResolveInstallEntry(plan, 1) == EntryUse::kNone) return;
  // Entry 1's destination is a file name, not [Group] syntax: commas or
  // question marks in it stay part of the name.
  ShellLink link;
  link.target = Wide(session, plan.destPath);
  link.description = Wide(session, plan.title);
  link.workingFolder = Wide(session, WorkingFolder(session, std::nullopt));
  const std::string path = folder + plan.title + std::string(kLinkExtension);
  if (FitsPath(path)) SaveRecorded(session, path, link, plan.destPath);
}

// Mirrors MakeShortcuts' path choices in Start menu, Desktop, Startup order; the plan is non-const
// because ResolveGroupEntry changes it.
std::vector<std::string> ShortcutPaths(InstallPlan& plan) {
  std::vector<std::string> paths;
  for (const ShortcutKind kind : {ShortcutKind::kStartMenu, ShortcutKind::kDesktop, ShortcutKind::kStartup}) {
    const std::string folder = KindFolder(plan, kind);
    if (folder.empty()) continue;
    if (kind == ShortcutKind::kStartMenu && plan.groupCount > 0) {
      for (int number = 1; number <= plan.groupCount; ++number) {
        if (ResolveGroupEntry(plan, number) && !plan.sourceName.empty()) {
          paths.push_back(folder + plan.sourceName + std::string(kLinkExtension));
        }
      }
    } else if (IsContainedRelativePath(plan.title, plan.codePage)) {
      paths.push_back(folder + plan.title + std::string(kLinkExtension));
    }
  }
  return paths;
}

}  // namespace zk::installer
