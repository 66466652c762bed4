/*
 * Loads a named library with the libraries it needs on first use and caches entry addresses. Load
 * loads the needs in order and the library itself last, freeing all it loaded in that call when
 * any fails. Lookup binds entries from the last module, the library itself. The destructor frees
 * the modules in the reverse order of loading.
 */
#include "statusmonitor/library_binding.h"

#include <filesystem>
#include <system_error>

#include "platform/loader/library_name.h"
#include "platform/sysroot/sysroot.h"

namespace zk::statmon {
namespace {

// Each UTF-16 unit is copied to one char, so only ASCII names come through unchanged.
std::string Narrow(std::u16string_view text) { return std::string(text.begin(), text.end()); }

}  // namespace

bool LibraryFilePresent(std::u16string_view name) {
  const auto parsed = loader::ParseLibraryName(name);
  // A name with a folder part, or one that does not parse, counts as absent.
  if (!parsed || parsed->folder) return false;
  std::error_code error;
  return std::filesystem::is_regular_file(
      sysroot::LibraryDirectory() / std::filesystem::path(Narrow(parsed->hostFile)), error);
}

BoundLibrary::BoundLibrary(std::u16string name, std::vector<std::u16string> needs)
    : name_(std::move(name)), needs_(std::move(needs)) {}

BoundLibrary::~BoundLibrary() {
  for (auto it = modules_.rbegin(); it != modules_.rend(); ++it) FreeLibrary(*it);
}

void BoundLibrary::Load() {
  std::vector<HMODULE> loaded;
  // undo frees only this call's modules; modules_ stays empty, so a later Lookup tries the whole
  // load again.
  const auto undo = [&] {
    for (HMODULE module : loaded) FreeLibrary(module);
  };
  std::vector<std::u16string> all = needs_;
  all.push_back(name_);
  for (const std::u16string& file : all) {
    // A bare name: the loader opens it in the library folder by absolute path.
    if (const auto parsed = loader::ParseLibraryName(file); !parsed || parsed->folder) {
      undo();
      throw LibraryMissing(Narrow(file) + " is not a bare library name");
    }
    HMODULE module = LoadLibraryW(file.c_str());
    if (module == nullptr) {
      undo();
      throw LibraryMissing(Narrow(file) + " not found");
    }
    loaded.push_back(module);
  }
  // modules_ is set only after every library loaded.
  modules_ = std::move(loaded);
}

FARPROC BoundLibrary::Lookup(const char* name) {
  if (const auto it = entries_.find(std::string_view(name)); it != entries_.end()) return it->second;
  // The first uncached lookup loads; a failed load throws out of Lookup.
  if (modules_.empty()) Load();
  // back() is the library itself, pushed last in Load.
  FARPROC entry = GetProcAddress(modules_.back(), name);
  if (entry == nullptr) throw EntryMissing(std::string(name) + " not in " + Narrow(name_));
  // Only found entries are cached, so a missing entry throws on every lookup.
  entries_.emplace(name, entry);
  return entry;
}

}  // namespace zk::statmon
