/*
 * Finds the copies of a package INF in a folder by comparing file bytes, then removes each one. It
 * first tries SetupUninstallOEMInfW from a library loaded for that single call, and otherwise
 * deletes the file and its .pnf directly. Two small holders release the loaded library and the
 * find handle on every return path.
 */
#include "setup/wizard/oem_inf.h"

#include "platform/fileapi/fileapi.h"
#include "platform/loader/loader.h"
#include "platform/setupapi/setupapi.h"
#include "platform/win32/last_error.h"
#include "setup/wizard/file_removal.h"
#include "setup/wizard/files_equal.h"

#include <string>

namespace zk::setup {
namespace {

// GetProcAddress takes a narrow name, so the export name is a char array.
constexpr char kUninstallExport[] = "SetupUninstallOEMInfW";

// Releases a library loaded here on every path.
class LoadedLibrary {
 public:
  explicit LoadedLibrary(std::u16string_view name) : module_(LoadLibraryW(std::u16string(name).c_str())) {}
  ~LoadedLibrary() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;
  HMODULE Get() const { return module_; }

 private:
  HMODULE module_;
};

class FindHandle {
 public:
  explicit FindHandle(HANDLE find) : find_(find) {}
  ~FindHandle() {
    // A failed FindFirstFileW gives INVALID_HANDLE_VALUE, and that value is never passed to
    // FindClose.
    if (find_ != INVALID_HANDLE_VALUE) FindClose(find_);
  }
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;
  HANDLE Get() const { return find_; }

 private:
  HANDLE find_;
};

// Removes one stored copy; 1 when it and its .pnf are gone.
int RemoveCopy(std::u16string_view path, std::u16string_view library) {
  // The platform call receives only the file name part of the path, for example oem12.inf.
  if (UninstallOemInf(FileNamePart(path), SUOI_FORCEDELETE, nullptr, library) == 1) return 1;
  if (DeleteFileOrFolder(path) != 1) return 0;
  const auto dot = path.find_last_of(u'.');
  // The extension is cut at the last dot, so Inf\oem12.inf gives Inf\oem12.pnf; a path without a
  // dot just gets .pnf appended.
  std::u16string pnf(path.substr(0, dot == std::u16string_view::npos ? path.size() : dot));
  pnf += u".pnf";
  // The direct path gives 1 only when the INF delete and then the .pnf delete both return 1.
  return DeleteFileOrFolder(pnf);
}

}  // namespace

int UninstallOemInf(std::u16string_view infName, DWORD flags, void* reserved, std::u16string_view library) {
  // The library is loaded and freed within each call, and the holder frees it even when the export
  // is missing.
  const LoadedLibrary module(library);
  if (module.Get() == nullptr) return 0;
  const auto uninstall = reinterpret_cast<SetupUninstallOEMInfWProc>(GetProcAddress(module.Get(), kUninstallExport));
  if (uninstall == nullptr) return 0;
  const std::u16string name(infName);
  return uninstall(name.c_str(), flags, reserved) ? 1 : 0;
}

int RemoveMatchingOemInfs(std::u16string_view packageInf, std::u16string_view folder, std::u16string_view pattern,
                          std::u16string_view library) {
  // Empty arguments and a package file that does not exist give 0 before any search starts.
  if (packageInf.empty() || folder.empty() || pattern.empty()) return 0;
  const std::u16string package(packageInf);
  if (GetFileAttributesW(package.c_str()) == INVALID_FILE_ATTRIBUTES) return 0;
  const auto search = JoinPath(folder, pattern);
  if (!search) return 0;
  WIN32_FIND_DATAW data{};
  const FindHandle find(FindFirstFileW(search->c_str(), &data));
  if (find.Get() == INVALID_HANDLE_VALUE) return 0;
  // One failed removal sets the result to 0, but the loop goes on and still tries the remaining
  // matches.
  int result = 1;
  do {
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    const auto listed = JoinPath(folder, data.cFileName);
    // Files whose path cannot be joined, or whose bytes differ from the package, are left alone.
    if (!listed || FilesEqual(*listed, package) != 1) continue;
    if (RemoveCopy(*listed, library) != 1) result = 0;
  } while (FindNextFileW(find.Get(), &data));
  return result;
}

int RemoveOemInfCopies(std::u16string_view packageInf, std::u16string_view library) {
  const auto infFolder = WindowsSubfolder(u"Inf");
  if (!infFolder) return 0;
  return RemoveMatchingOemInfs(packageInf, *infFolder, u"oem*.inf", library);
}

}  // namespace zk::setup
