// One directory search of the installer: the entries of a folder, one at a
// time, named in ANSI text.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zk::installer {

struct FoundEntry {
  std::string name;  // without the folder
  bool isFolder = false;
  std::filesystem::file_time_type lastWrite{};
};

class FileFinder {
 public:
  explicit FileFinder(unsigned codePage) : codePage_(codePage) {}

  // Starts the search of "<folder>\*.*" (a Windows path of the sysroot) and
  // finds its first entry. Names the code page cannot spell are passed over.
  bool First(std::string_view folder);
  bool Next();
  const FoundEntry& Entry() const { return entry_; }

  // Ends the search; safe to repeat.
  void Close() { search_ = {}; }

  // "." and "..": a name that begins with "." followed by "." or its end.
  static bool IsDotEntry(std::string_view name);

 private:
  bool Advance();

  unsigned codePage_;
  std::filesystem::directory_iterator search_;  // the end iterator when closed
  FoundEntry entry_;
};

}  // namespace zk::installer
