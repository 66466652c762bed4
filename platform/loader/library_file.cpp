#include "platform/loader/library_file.h"

#include "platform/loader/library_name.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/case_fold.h"
#include "platform/text/utf.h"

#include <algorithm>
#include <string>
#include <system_error>

namespace zk::loader {

namespace {

// The system folder holds the project's libraries, so that the path
// GetModuleFileNameW reports for them loads them again.
bool IsSystemFolder(std::u16string_view windowsFolder) {
  std::u16string folder(windowsFolder);
  std::replace(folder.begin(), folder.end(), u'/', u'\\');
  while (!folder.empty() && folder.back() == u'\\') {
    folder.pop_back();
  }
  return text::EqualsNoCase(folder, sysroot::SystemDirectory());
}

std::optional<std::filesystem::path> HostFolder(const LibraryName& name) {
  if (!name.folder || IsSystemFolder(*name.folder)) {
    return sysroot::LibraryDirectory();
  }
  return sysroot::HostPath(*name.folder);
}

// The entry of `folder` named `file` in any case, the exact spelling first
// and else the first in byte order, so the choice never depends on the order
// the folder lists its entries in.
std::optional<std::filesystem::path> FindInFolder(const std::filesystem::path& folder,
                                                  std::u16string_view file) {
  std::optional<std::string> best;
  const auto exact = text::Utf16ToUtf8(file);
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    std::string entry = it->path().filename().string();
    const auto wide = text::Utf8ToUtf16(entry);
    if (!wide || !text::EqualsNoCase(*wide, file)) {
      continue;
    }
    std::error_code statError;
    if (!std::filesystem::is_regular_file(it->path(), statError)) {
      continue;
    }
    if (entry == exact) {
      best = std::move(entry);
      break;
    }
    if (!best || entry < *best) {
      best = std::move(entry);
    }
  }
  if (!best) {
    return std::nullopt;
  }
  return folder / *best;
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
