/*
 * Turns a Windows library name into the absolute path of an existing host file. ParseLibraryName
 * splits the name, HostFolder picks the host folder, and FindInFolder looks there for the parsed
 * host file name in any case. Any step that fails ends the lookup with nullopt, and the reason is
 * not kept.
 */
#include "platform/loader/library_file.h"

#include "platform/loader/library_name.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/case_fold.h"

#include <algorithm>
#include <string>
#include <system_error>

namespace zk::loader {

namespace {

// The system folder holds the project's libraries, so that the path
// GetModuleFileNameW reports for them loads them again.
bool IsSystemFolder(std::u16string_view windowsFolder) {
  std::u16string folder(windowsFolder);
  // Forward slashes become backslashes and trailing separators are dropped, so
  // "c:/windows/system32/" compares with SystemDirectory() like its plain backslash form.
  std::replace(folder.begin(), folder.end(), u'/', u'\\');
  while (!folder.empty() && folder.back() == u'\\') {
    folder.pop_back();
  }
  return text::EqualsNoCase(folder, sysroot::SystemDirectory());
}

std::optional<std::filesystem::path> HostFolder(const LibraryName& name) {
  // A bare name and the system folder both map to the library directory; any other folder goes
  // through HostPath, which may give no host folder.
  if (!name.folder || IsSystemFolder(*name.folder)) {
    return sysroot::LibraryDirectory();
  }
  return sysroot::HostPath(*name.folder);
}

// The library file of `folder` named `file` in any case.
std::optional<std::filesystem::path> FindInFolder(const std::filesystem::path& folder,
                                                  std::u16string_view file) {
  const auto entry = sysroot::FindEntryNoCase(folder, file, [](const std::filesystem::path& path) {
    std::error_code error;
    // The error_code form makes an entry that cannot be checked count as no file instead of
    // throwing.
    return std::filesystem::is_regular_file(path, error);
  });
  if (!entry) {
    return std::nullopt;
  }
  return folder / *entry;
}

}  // namespace

std::optional<std::filesystem::path> FindLibraryFile(std::u16string_view name) {
  const auto parsed = ParseLibraryName(name);
  if (!parsed) {
    return std::nullopt;
  }
  const auto folder = HostFolder(*parsed);
  if (!folder) {
    return std::nullopt;
  }
  std::error_code error;
  const auto absolute = std::filesystem::absolute(*folder, error);
  if (error) {
    return std::nullopt;
  }
  return FindInFolder(absolute, parsed->hostFile);
}

}  // namespace zk::loader
