// The install record (InstallRecord) in the uninstall entry, and the
// questions the uninstall asks of it.
#pragma once

#include "platform/text/case_fold.h"
#include "setup/installer/install_plan.h"
#include "setup/installer/reg_key.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zk::installer {

// The record of an open uninstall entry; nullopt for an entry written
// without one. A list that is missing, of another type or cut (no closing
// empty string), and a replaced file's value that is no record, mark it
// damaged.
std::optional<InstallRecord> ReadInstallRecord(const RegKey& entry, unsigned codePage);
void WriteInstallRecord(HKEY entry, const InstallRecord& record, unsigned codePage);

// Notes a file or a folder the install created, when the plan keeps a
// record.
void RecordCreatedFile(InstallPlan& plan, std::string_view path);
void RecordCreatedFolder(InstallPlan& plan, std::string_view path);

// Whether the file at `path`, there now, is to be kept before the install
// replaces it: the plan keeps a record, the install did not make the file
// and has not kept it already (the first copy kept is what was there).
bool IsToBeKept(const InstallPlan& plan, std::string_view path);
void RecordReplacedFile(InstallPlan& plan, std::string_view path, const keep::KeptFile& kept);
// Around an overwrite of `path` (`wide` its UTF-16 form), a file that is
// there: with `keep` it is first kept in the backup folder (false, the last
// error set, when it cannot be: then it must not be overwritten); it is
// recorded as replaced only once the overwrite succeeded, with the proof of
// the package's copy, which a reinstall's overwrite renews. A failed
// overwrite forgets the kept copy.
bool KeepBeforeOverwrite(InstallPlan& plan, const std::u16string& wide, bool keep,
                         std::optional<keep::KeptFile>& kept);
void NoteOverwrite(InstallPlan& plan, std::string_view path, const std::u16string& wide,
                   std::optional<keep::KeptFile>& kept, bool written);

// The record's kept file at `path`, if any.
ReplacedFile* FindReplaced(InstallPlan& plan, std::string_view path);

// The entry's backup folder, where replaced files are kept.
std::u16string BackupFolder(const InstallPlan& plan);

// The [Reg] values of the plan's file whose trees are there now; and
// whether a [Reg] value is one of them in the record (case ignored; true
// for every value when the record does not tell).
std::vector<std::string> ExistingRegTrees(const InstallPlan& plan);
bool IsKeptRegTree(const InstallRecord& record, std::string_view value, unsigned codePage);

// Recorded paths, looked up by their full form with case ignored.
class RecordedPaths {
 public:
  RecordedPaths(const std::vector<std::string>& paths, unsigned codePage);
  bool Contains(std::string_view path) const;

 private:
  std::optional<std::u16string> Key(std::string_view path) const;

  unsigned codePage_;
  std::set<std::u16string, text::LessNoCase> paths_;
};

}  // namespace zk::installer
