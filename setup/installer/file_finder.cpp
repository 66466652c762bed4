/*
 * Wraps one FindFirstFileW/FindNextFileW search. First opens it on the folder's *.* pattern
 * converted from ANSI, and Next moves on. Each hit is converted back into the single entry that
 * Entry() returns until the next call overwrites it.
 */
#include "setup/installer/file_finder.h"

#include "platform/text/ansi.h"

namespace zk::installer {

bool FileFinder::First(std::string_view folder) {
  Close();
  const std::string pattern = folder.empty() ? std::string("*.*") : std::string(folder) + "\\*.*";
  // A pattern the code page cannot convert fails before any search handle is opened.
  const auto wide = text::AnsiToUtf16(pattern, codePage_);
  if (!wide) return false;
  WIN32_FIND_DATAW data{};
  search_ = FindFirstFileW(wide->c_str(), &data);
  if (search_ == INVALID_HANDLE_VALUE) return false;
  Take(data);
  return true;
}

bool FileFinder::Next() {
  if (search_ == INVALID_HANDLE_VALUE) return false;
  WIN32_FIND_DATAW data{};
  if (!FindNextFileW(search_, &data)) return false;
  Take(data);
  return true;
}

void FileFinder::Close() {
  if (search_ != INVALID_HANDLE_VALUE) FindClose(search_);
  search_ = INVALID_HANDLE_VALUE;
}

void FileFinder::Take(const WIN32_FIND_DATAW& data) {
  const std::u16string_view name(data.cFileName, std::char_traits<char16_t>::length(data.cFileName));
  entry_.name = text::Utf16ToAnsiReplacing(name, codePage_);
  entry_.isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // The high 32-bit half is shifted up and joined with the low half into one 64-bit count.
  entry_.lastWrite = (std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime;
}

bool FileFinder::IsDotEntry(std::string_view name) {
  return name.size() >= 1 && name[0] == '.' && (name.size() == 1 || name[1] == '.');
}

}  // namespace zk::installer
