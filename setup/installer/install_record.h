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
