/*
 * Converts between nullable UTF-16 strings, NUL-separated multi-strings and name lists, maps a
 * Windows folder and a bare file name to a host path in the sysroot, and copies, deletes and
 * checks files through that mapping. HostFile is the shared step: CopyInto, DeleteFrom and
 * FileExists resolve their paths through it, so a name or folder it refuses fails each of them.
 * CopyOut and AnswerList hand results back in callers' buffers, and AnswerList also sets the
 * thread's status through Fail or Succeed.
 */
#include "tools/outsidelibs/setupsupport/support_files.h"

#include "platform/sysroot/library_naming.h"
#include "platform/sysroot/sysroot.h"
#include "platform/win32/errors.h"
#include "setup/wizard/setup_info.h"
#include "tools/outsidelibs/setupsupport/support_status.h"

#include <system_error>

namespace zk::setupsupport {

std::u16string_view View(Text text) { return text == nullptr ? std::u16string_view() : std::u16string_view(text); }

// The walk stops at the first empty name, so an empty name inside the list ends it; "a\0bc\0\0"
// gives {"a", "bc"}.
std::vector<std::u16string> Names(Text multiString) {
  std::vector<std::u16string> names;
  if (multiString == nullptr) return names;
  for (const char16_t* at = multiString; *at != u'\0';) {
    std::u16string name(at);
    at += name.size() + 1;
    names.push_back(std::move(name));
  }
  return names;
}

// For {"a", "bc"} the result is "a\0bc\0\0", 6 characters; an empty list gives a lone NUL.
std::u16string MultiString(const std::vector<std::u16string>& names) {
  std::u16string list;
  for (const auto& name : names) {
    list += name;
    list += u'\0';
  }
  list += u'\0';
  return list;
}

std::optional<std::filesystem::path> HostFile(std::u16string_view folder, std::u16string_view name) {
  if (!setup::IsBareFileName(name) || folder.empty()) return std::nullopt;
  auto hostFolder = sysroot::HostPath(folder);
  if (!hostFolder) return std::nullopt;
  std::u16string fileName = sysroot::LibraryHostFileOf(name);
  // When the library naming does not map the name, it comes back empty and the name keeps its own
  // spelling.
  if (fileName.empty()) fileName = name;
  // An existing file of any case is that file.
  if (const auto entry = sysroot::FindEntryNoCase(*hostFolder, fileName)) return *hostFolder / *entry;
  // With no existing entry in any case, the path uses the mapped spelling unchanged.
  return *hostFolder / std::filesystem::path(std::u16string_view(fileName));
}

bool CopyInto(std::u16string_view sourceFolder, std::u16string_view name, std::u16string_view targetFolder,
              unsigned long& error) {
  const auto source = HostFile(sourceFolder, name);
  const auto target = HostFile(targetFolder, name);
  // Either side failing to map is reported as ERROR_INVALID_NAME, before the source is looked at.
  if (!source || !target) {
    error = ERROR_INVALID_NAME;
    return false;
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(*source, ec)) {
    error = ERROR_FILE_NOT_FOUND;
    return false;
  }
  std::filesystem::create_directories(target->parent_path(), ec);
  // Copied beside the target and renamed over it: a library a process has
  // loaded keeps its old file instead of changing under it.
  const auto temporary = target->parent_path() / (".zkcopy." + target->filename().string());
  if (!std::filesystem::copy_file(*source, temporary, std::filesystem::copy_options::overwrite_existing, ec)) {
    error = ERROR_ACCESS_DENIED;
    return false;
  }
  std::filesystem::rename(temporary, *target, ec);
  if (ec) {
    // The temporary is removed so that a failed rename leaves nothing beside the target.
    std::filesystem::remove(temporary, ec);
    error = ERROR_ACCESS_DENIED;
    return false;
  }
  return true;
}

bool DeleteFrom(std::u16string_view targetFolder, std::u16string_view name) {
  const auto target = HostFile(targetFolder, name);
  if (!target) return false;
  std::error_code ec;
  // std::filesystem::remove reports no error for a missing file, so that case returns true.
  std::filesystem::remove(*target, ec);
  return !ec;
}

bool FileExists(std::u16string_view folder, std::u16string_view name) {
  const auto file = HostFile(folder, name);
  std::error_code ec;
  return file && std::filesystem::is_regular_file(*file, ec);
}

bool CopyOut(std::u16string_view value, char16_t* buffer, std::size_t chars) {
  // There must be room for the closing NUL: a 5-character value needs chars of at least 6;
  // otherwise the buffer is untouched.
  if (buffer == nullptr || value.size() + 1 > chars) return false;
  value.copy(buffer, value.size());
  buffer[value.size()] = u'\0';
  return true;
}

std::int32_t AnswerList(const std::vector<std::u16string>& names, char16_t* buffer, std::uint32_t* size) {
  if (size == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  const std::u16string list = MultiString(names);
  // Too small a buffer gets the needed length, both NULs counted: {"a", "bc"} needs 6, so a size
  // of 4 becomes 6 and the call returns 0.
  if (buffer == nullptr || *size < list.size()) {
    *size = static_cast<std::uint32_t>(list.size());
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  list.copy(buffer, list.size());
  Succeed();
  // Success returns the number of names, not characters, and leaves *size as the caller set it.
  return static_cast<std::int32_t>(names.size());
}

}  // namespace zk::setupsupport
