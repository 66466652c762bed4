/*
 * Maps a loaded object to the Windows path of its file. ModulePathOf finds the object that holds
 * an address, and HostFileOf gives that object's absolute host file, falling back to the running
 * program for the main object. WindowsModulePath then rewrites the folder through the sysroot and
 * the file name through WindowsFileName.
 */
#include "platform/loader/module_path.h"

#include "platform/loader/library_name.h"
#include "platform/loader/loader.h"
#include "platform/sysroot/library_naming.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/utf.h"

#include <dlfcn.h>
#include <link.h>

#include <system_error>

namespace zk::loader {

std::optional<std::filesystem::path> ProgramFile() {
  std::error_code error;
  // /proc/self/exe links to the running executable; a failed read gives nullopt instead of
  // throwing.
  auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    return std::nullopt;
  }
  return program;
}

std::optional<std::filesystem::path> HostFileOf(const link_map& object) {
  const std::filesystem::path name = object.l_name ? object.l_name : "";
  if (name.empty()) {  // the dynamic linker leaves the program's name empty
    return ProgramFile();
  }
  if (!name.is_absolute()) {  // e.g. the vDSO
    return std::nullopt;
  }
  return name;
}

std::optional<std::u16string> WindowsModulePath(const std::filesystem::path& hostFile) {
  auto path = sysroot::WindowsPath(hostFile.parent_path());
  const auto file = text::Utf8ToUtf16(hostFile.filename().string());
  if (!path || !file || file->empty()) {
    return std::nullopt;
  }
  // A separator is added only when the folder lacks one, so a drive root such as "C:\" is not
  // given a second backslash.
  if (path->empty() || path->back() != u'\\') {
    *path += u'\\';
  }
  *path += sysroot::WindowsFileName(*file);
  return path;
}

std::optional<std::u16string> ModulePathOf(const void* addressInModule) {
  Dl_info info{};
  link_map* object = nullptr;
  if (dladdr1(addressInModule, &info, reinterpret_cast<void**>(&object),
              RTLD_DL_LINKMAP) == 0 ||
      object == nullptr) {
    return std::nullopt;
  }
  const auto hostFile = HostFileOf(*object);
  if (!hostFile) {
    return std::nullopt;
  }
  return WindowsModulePath(*hostFile);
}

}  // namespace zk::loader
