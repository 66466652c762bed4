/*
 * Loads an outside library from the folder the monitor module was loaded from and resolves one
 * entry point in it. It loads nothing unless the file is found and passes an owner-only-write
 * check. The destructor frees the module, and Call hands the entry the printer, a zeroed value
 * slot, the name buffer and the payload.
 */
#include "portmon/monitor/outside_library.h"

#include "platform/loader/library_file.h"
#include "platform/loader/loader.h"

#include <sys/stat.h>
#include <unistd.h>

namespace zk::portmon {
namespace {

constexpr std::u16string_view kSystemFolder = u"C:\\Windows\\System32";

// A regular file that only its owner (this user or the administrator) can
// write.
bool OnlyOwnerWrites(const std::filesystem::path& file) {
  struct stat status {};
  // A stat failure or anything but a regular file, such as a directory, counts as not owner-only.
  if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) return false;
  return status.st_uid == ::getuid() || status.st_uid == 0;
}

}  // namespace

std::u16string MonitorFolder() {
  const auto path = loader::ModulePathOf(reinterpret_cast<const void*>(&MonitorFolder));
  // Falls back to the fixed system folder when the module path is unknown or has no backslash;
  // otherwise D:\m\mon.dll gives D:\m.
  if (!path) return std::u16string(kSystemFolder);
  const auto slash = path->rfind(u'\\');
  if (slash == std::u16string::npos) return std::u16string(kSystemFolder);
  return path->substr(0, slash);
}

OutsideLibrary::OutsideLibrary(std::u16string_view file, const char* entry) {
  const std::u16string path = MonitorFolder() + u"\\" + std::u16string(file);
  const auto host = loader::FindLibraryFile(path);
  // Returning early leaves module_ and entry_ null, so Loaded() reports false.
  if (!host || !OnlyOwnerWrites(*host)) return;
  module_ = LoadLibraryW(path.c_str());
  if (module_ == nullptr) return;
  entry_ = reinterpret_cast<OutsideEntry>(GetProcAddress(module_, entry));
}

OutsideLibrary::~OutsideLibrary() {
  if (module_ != nullptr) FreeLibrary(module_);
}

std::int32_t OutsideLibrary::Call(void* printer, PrinterNameBuffer& name, std::span<const std::uint8_t> payload) const {
  std::int32_t value = 0;
  // Callers must check Loaded() first, since entry_ is called without a null test.
  return entry_(printer, &value, name.data(), payload.data(), static_cast<std::uint32_t>(payload.size()));
}

}  // namespace zk::portmon
