// The installer's state: what the information file and the registry say
// about the application being installed or removed.
#pragma once

#include "setup/installer/install_texts.h"
#include "setup/keep/kept_file.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zk::installer {

inline constexpr std::size_t kMaxTitle = 99;

// A file that was there before the install and that the install replaced:
// its copy in the entry's backup folder, put back by the uninstall.
struct ReplacedFile {
  std::string path;
  keep::KeptFile kept;
};

// What an install made, kept in its uninstall entry so that the uninstall
// removes nothing that was there before the install: the files and folders
// the install created (full paths), the [Reg] values whose trees already
// existed and the files it replaced. A list the entry lacks proves nothing
// made: none of its files or folders is removed, and without the kept
// trees no tree at all. Such a record is `damaged`: the uninstall cannot
// tell what is the package's, so it keeps the entry while anything of the
// package stays.
struct InstallRecord {
  std::vector<std::string> files;
  std::vector<std::string> folders;
  std::optional<std::vector<std::string>> keptRegTrees;
  std::vector<ReplacedFile> replaced;
  bool damaged = false;
};
inline constexpr std::size_t kMaxSourceFiles = 1000;

struct InstallPlan {
  unsigned codePage = 932;     // the system's ANSI code page; every text below is in it
  std::string baseFolder;      // ends in a backslash; source names are relative to it
  std::string ownFileName;     // file name of the base path
  std::string ownPath;         // full path of the running program
  std::string infPath;
  std::string infFileName;
  std::string title;           // at most kMaxTitle bytes
  std::string installFolder;   // always ends in a backslash
  std::string installKey;      // never empty
  std::string menuFolder;      // the uninstall entry's "MenuDir"
  bool tsr = false;
  bool removeNone = false;
  bool commonMenu = false;
  bool copyAll = false;
  int entryCount = 0;          // [Install] file entries (the copy sequence adds SourceList)
  int groupCount = 0;          // [Group] shortcut entries
  std::vector<std::string> entries;  // [Install] "1".."EntryCount" as read
  std::vector<std::string> groups;   // [Group] "1".."GroupCount" as read
  std::string sourceName;      // set by ResolveInstallEntry / ResolveGroupEntry
  std::string destPath;
  std::string uninstallItemName;
  std::string openTarget;      // [Install] Open, relative to the install folder
  std::vector<std::string> sourceList;  // CopyAll: paths relative to the base folder
  bool entryFound = false;     // an uninstall entry of this application was there
  // The entry's record; an install without an entry starts its own. None
  // for an entry written without one: its uninstall removes as it always did.
  std::optional<InstallRecord> record;
  // Folders made before the record starts (the destination page's), taken
  // into the record of a first install.
  std::vector<std::string> foldersMadeEarly;
  // The wizard's choices and the copy sequence's progress.
  bool wantMenu = false;
  bool wantDesktop = false;
  int stepIndex = 0;           // copy steps done
  bool completed = false;      // the copy sequence ran to its end
};

// Why the plan cannot be made: the text to show, with its argument.
struct PlanFailure {
  TextId text = TextId::kDamagedFile;
  std::string argument;
};

// The registry keys the plan reads (local machine unless noted).
inline constexpr std::string_view kCurrentVersionKey = "Software\\Microsoft\\Windows\\CurrentVersion";
inline constexpr std::string_view kShellFoldersKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";  // also the user's
inline constexpr std::string_view kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

}  // namespace zk::installer
