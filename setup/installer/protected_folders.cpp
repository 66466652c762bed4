#include "setup/installer/protected_folders.h"

#include "platform/text/ansi.h"
#include "platform/text/case_fold.h"
#include "setup/installer/ansi_path.h"
#include "setup/installer/system_folders.h"

#include <string>
#include <vector>

namespace zk::installer {

namespace {

// Relative paths are taken from the root, so that they name what the
// system would.
constexpr std::string_view kResolveFrom = "C:\\";

// The folder's full form in UTF-16, for a comparison ignoring case.
std::optional<std::u16string> Normal(std::string_view folder, unsigned codePage) {
  const auto full = FullPath(folder, kResolveFrom, codePage);
  if (!full) return std::nullopt;
  return text::AnsiToUtf16(*full, codePage);
}

}  // namespace

bool IsProtectedFolder(std::string_view folder, unsigned codePage) {
  const auto full = FullPath(folder, kResolveFrom, codePage);
  const auto normal = full ? text::AnsiToUtf16(*full, codePage) : std::nullopt;
  if (!normal) return true;  // what cannot be named cannot be checked
  const std::size_t root = RootEnd(*full, codePage);
  if (root == npos || root + 1 >= full->size()) return true;
  std::vector<std::string> kept = AllShellFolders(codePage);
  kept.push_back(WindowsFolder(codePage));
  kept.push_back(SystemFolder(codePage));
  kept.push_back(ProgramFilesFolder(codePage));
  for (const std::string& other : kept) {
    if (other.empty()) continue;
    const auto otherNormal = Normal(other, codePage);
    if (otherNormal && text::EqualsNoCase(*normal, *otherNormal)) return true;
  }
  return false;
}

}  // namespace zk::installer
