#include "setup/installer/file_finder.h"

#include "platform/sysroot/sysroot.h"
#include "platform/text/ansi.h"
#include "platform/text/utf.h"

#include <system_error>

namespace zk::installer {

bool FileFinder::First(std::string_view folder) {
  Close();
  const auto wide = text::AnsiToUtf16(folder, codePage_);
  if (!wide) return false;
  const auto host = sysroot::HostPath(*wide);
  if (!host) return false;
  std::error_code error;
  std::filesystem::directory_iterator search(*host, error);
  if (error) return false;
  search_ = std::move(search);
  return Advance();
}

bool FileFinder::Next() {
  if (search_ == std::filesystem::directory_iterator()) return false;
  std::error_code error;
  search_.increment(error);
  if (error) {
    Close();
    return false;
  }
  return Advance();
}

// Takes the entry the search stands on, passing over names that have no
// ANSI spelling; false and closed at the end.
bool FileFinder::Advance() {
  std::error_code error;
  for (; search_ != std::filesystem::directory_iterator(); search_.increment(error)) {
    if (error) break;
    const auto wide = text::Utf8ToUtf16(search_->path().filename().string());
    const auto name = wide ? text::Utf16ToAnsi(*wide, codePage_) : std::nullopt;
    if (!name) continue;
    entry_.name = *name;
    entry_.isFolder = search_->is_directory(error);
    entry_.lastWrite = search_->last_write_time(error);
    return true;
  }
  Close();
  return false;
}

bool FileFinder::IsDotEntry(std::string_view name) {
  return name.size() >= 1 && name[0] == '.' && (name.size() == 1 || name[1] == '.');
}

}  // namespace zk::installer
