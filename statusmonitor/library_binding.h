// A printer access library bound by name at the first call of any of its
// functions, each function looked up at its own first call. The file is
// taken only from the installation's library folder (by absolute path, never
// from the working folder or a search path); a library that failed to load
// is tried again at its next call, a binding once made stays.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/loader/loader.h"

namespace zk::statmon {

// The library, or one it needs, is not there.
class LibraryMissing : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The library has no function of that name.
class EntryMissing : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// True when the library's file is in the installation's library folder.
bool LibraryFilePresent(std::u16string_view name);

class BoundLibrary {
 public:
  // `needs`: libraries the library cannot work without, bound first.
  explicit BoundLibrary(std::u16string name, std::vector<std::u16string> needs = {});
  ~BoundLibrary();
  BoundLibrary(const BoundLibrary&) = delete;
  BoundLibrary& operator=(const BoundLibrary&) = delete;

  // The function `name` as type Fn; throws LibraryMissing or EntryMissing.
  template <typename Fn>
  Fn Entry(const char* name) {
    return reinterpret_cast<Fn>(Lookup(name));
  }

 private:
  FARPROC Lookup(const char* name);
  void Load();

  std::u16string name_;
  std::vector<std::u16string> needs_;
  std::vector<HMODULE> modules_;  // the needed ones, then the library itself
  std::map<std::string, FARPROC, std::less<>> entries_;
};

}  // namespace zk::statmon
