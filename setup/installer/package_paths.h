// What the package's own entries name: the only paths an uninstall may
// write back or remove, whatever its record says. A record is outside
// input at the uninstall; a path that only it names (another
// application's file, a user's folder elsewhere) is left alone.
#pragma once

#include "setup/installer/install_record.h"

#include <string>
#include <string_view>
#include <vector>

namespace zk::installer {

class PackagePaths {
 public:
  // Resolves the plan's entries (plan.sourceName and plan.destPath are
  // left as the last entry set them).
  explicit PackagePaths(InstallPlan& plan);

  // A destination of a file entry other than a system-folder one, a file
  // below the install folder, or one of the package's shortcuts.
  bool IsFile(std::string_view path) const;
  // The install folder, a folder below it, a folder that holds a
  // destination or a shortcut, or one above those.
  bool IsFolder(std::string_view path) const;

  const std::vector<std::string>& Destinations() const { return destinations_; }

 private:
  std::optional<std::u16string> Key(std::string_view path) const;

  unsigned codePage_;
  std::u16string installFolder_;  // its key, with a final separator
  std::vector<std::string> destinations_;
  RecordedPaths files_;
  RecordedPaths folders_;
};

}  // namespace zk::installer
