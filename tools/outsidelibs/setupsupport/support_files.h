// Files of the stand-in setup-support library: a file named in a record
// is copied from its source folder into a folder of the sysroot. A library
// ("NAME.DLL") is the host file lib<NAME>.so on both sides, as the loader
// names it; any other file keeps its name.
#pragma once

#include "setup/wizard/setup_support_calls.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk::setupsupport {

using setup::Text;

std::u16string_view View(Text text);
// The names of a multi-string; none for an absent one.
std::vector<std::u16string> Names(Text multiString);
// The other way: each name with its NUL, then the list's closing NUL.
std::u16string MultiString(const std::vector<std::u16string>& names);

// The host file that stands for `name` in the Windows folder `folder`.
// None when the name is no bare file name or the folder cannot be mapped.
std::optional<std::filesystem::path> HostFile(std::u16string_view folder, std::u16string_view name);

// Copies folder\name into target\name, replacing what is there. False with
// the Win32 error: ERROR_INVALID_NAME for a name that is not bare,
// ERROR_FILE_NOT_FOUND for a missing source, ERROR_ACCESS_DENIED otherwise.
bool CopyInto(std::u16string_view sourceFolder, std::u16string_view name, std::u16string_view targetFolder,
              unsigned long& error);

// Deletes target\name; a missing file counts as deleted.
bool DeleteFrom(std::u16string_view targetFolder, std::u16string_view name);

bool FileExists(std::u16string_view folder, std::u16string_view name);

// Writes `value` into a caller's buffer of `chars` characters, never cut.
bool CopyOut(std::u16string_view value, char16_t* buffer, std::size_t chars);

// An enumeration's answer by the shared convention (setup_support_calls.h).
std::int32_t AnswerList(const std::vector<std::u16string>& names, char16_t* buffer, std::uint32_t* size);

}  // namespace zk::setupsupport
