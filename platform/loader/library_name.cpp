/*
 * Parses a Windows library name into its folder part and the host file name for its stem, and
 * refuses names that cannot stand for a library.
 */
#include "platform/loader/library_name.h"

#include "platform/sysroot/library_naming.h"
#include "platform/text/case_fold.h"

namespace zk::loader {

namespace {
using sysroot::kLibraryExtension;
}  // namespace

std::optional<LibraryName> ParseLibraryName(std::u16string_view name) {
  LibraryName result;
  std::u16string_view component = name;
  if (const auto slash = name.find_last_of(u"\\/"); slash != name.npos) {
    std::u16string folder(name.substr(0, slash));
    if (!folder.empty() && folder.back() == u':') {
      folder += u'\\';  // "C:" alone would mean the drive's current folder
    }
    result.folder = std::move(folder);
    component = name.substr(slash + 1);
  }
  // A ':' after the last separator, as in "C:tkw.dll", is refused.
  if (component.empty() || component.find(u':') != component.npos) {
    return std::nullopt;
  }
  std::u16string_view stem = component;
  // Only the last dot counts, so "A.B.DLL" has stem "A.B"; any extension that is not
  // kLibraryExtension, compared without case, fails.
  if (const auto dot = component.rfind(u'.'); dot != component.npos) {
    if (!text::EqualsNoCase(component.substr(dot + 1), kLibraryExtension)) {
      return std::nullopt;
    }
    stem = component.substr(0, dot);
  }
  if (stem.empty()) {
    return std::nullopt;
  }
  result.hostFile = sysroot::LibraryHostFile(stem);
  return result;
}

}  // namespace zk::loader
