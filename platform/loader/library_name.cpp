#include "platform/loader/library_name.h"

#include "platform/text/case_fold.h"

namespace zk::loader {

namespace {
constexpr std::u16string_view kHostPrefix = u"lib";
constexpr std::u16string_view kHostSuffix = u".so";
constexpr std::u16string_view kWindowsExtension = u"DLL";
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
  if (component.empty() || component.find(u':') != component.npos) {
    return std::nullopt;
  }
  std::u16string_view stem = component;
  if (const auto dot = component.rfind(u'.'); dot != component.npos) {
    if (!text::EqualsNoCase(component.substr(dot + 1), kWindowsExtension)) {
      return std::nullopt;
    }
    stem = component.substr(0, dot);
  }
  if (stem.empty()) {
    return std::nullopt;
  }
  result.hostFile.reserve(kHostPrefix.size() + stem.size() + kHostSuffix.size());
  result.hostFile.append(kHostPrefix).append(stem).append(kHostSuffix);
  return result;
}

std::u16string WindowsFileName(std::u16string_view hostFile) {
  const auto affixes = kHostPrefix.size() + kHostSuffix.size();
  if (hostFile.size() <= affixes ||
      !text::EqualsNoCase(hostFile.substr(0, kHostPrefix.size()), kHostPrefix) ||
      !text::EqualsNoCase(hostFile.substr(hostFile.size() - kHostSuffix.size()),
                          kHostSuffix)) {
    return std::u16string(hostFile);
  }
  std::u16string name(hostFile.substr(kHostPrefix.size(), hostFile.size() - affixes));
  name += u'.';
  name += kWindowsExtension;
  return name;
}

}  // namespace zk::loader
