// One directory search of the installer through the platform's find calls:
// the entries of a folder, one at a time, named in ANSI text.
#pragma once

#include "platform/fileapi/fileapi.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zk::installer {

struct FoundEntry {
  std::string name;  // without the folder; characters the code page lacks read as "?"
  bool isFolder = false;
  std::uint64_t lastWrite = 0;  // the find data's last-write time
};

class FileFinder {
 public:
  explicit FileFinder(unsigned codePage) : codePage_(codePage) {}
  ~FileFinder() { Close(); }
  FileFinder(const FileFinder&) = delete;
  FileFinder& operator=(const FileFinder&) = delete;

  // Starts the search of "<folder>\*.*", or of "*.*" without a folder, and
  // finds its first entry ("." and ".." included).
  bool First(std::string_view folder);
  bool Next();
  const FoundEntry& Entry() const { return entry_; }

  // Ends the search; safe to repeat.
  void Close();

  // "." and "..": a name that begins with "." followed by "." or its end.
  static bool IsDotEntry(std::string_view name);

 private:
  void Take(const WIN32_FIND_DATAW& data);

  unsigned codePage_;
  HANDLE search_ = INVALID_HANDLE_VALUE;
  FoundEntry entry_;
};

}  // namespace zk::installer
