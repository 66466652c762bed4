// The numbered entries of the information file: [Install] file entries and
// [Group] shortcut entries, parsed and resolved to a source and a
// destination.
#pragma once

#include "setup/installer/install_plan.h"

#include <string_view>

namespace zk::installer {

enum class EntryPlace { kInstallFolder, kSystemFolder, kWindowsFolder };

// "source[, destination]": a destination that begins with "S!" or "W!" (any
// case) names a file of the system or the Windows folder.
struct FileEntry {
  std::string_view source;
  std::string_view destination;  // the source when the entry has none
  EntryPlace place = EntryPlace::kInstallFolder;
};
FileEntry ParseFileEntry(std::string_view value, unsigned codePage);

// "name,shortcut": the shortcut's name, then its target with its icon and
// working-folder parts after "?" and its arguments after a comma; both
// empty without a comma.
struct GroupEntry {
  std::string_view name;
  std::string_view shortcut;
};
GroupEntry ParseGroupEntry(std::string_view value, unsigned codePage);

// The shortcut's target: its text up to the first "?" or ",",
// trimmed.
std::string GroupTarget(std::string_view shortcut, unsigned codePage);

// Whether every path of the entry stays below the folder it is joined to.
bool IsSafeFileEntry(std::string_view value, unsigned codePage);
bool IsSafeGroupEntry(std::string_view value, unsigned codePage);

enum class EntryUse {
  kDeletable,     // the uninstall deletes the destination
  kSystemFolder,  // a system-folder file: never deleted
  kNone,          // no such entry, or a path that does not fit
};

// Sets plan.sourceName and plan.destPath for entry `number`: -1 the program
// itself, 0 the information file (installed under the program's own name
// with extension INF), 1.. the file entries. Both are left empty for kNone.
EntryUse ResolveInstallEntry(InstallPlan& plan, int number);

// Sets plan.sourceName to the shortcut's name and plan.destPath to the
// install folder joined with its shortcut (both empty for an entry
// without a comma). False, both empty, for no such entry or a path that does
// not fit.
bool ResolveGroupEntry(InstallPlan& plan, int number);

}  // namespace zk::installer
