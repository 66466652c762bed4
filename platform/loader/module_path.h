// Windows form of the file behind a loaded object.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

struct link_map;

namespace zk::loader {

// The running program's host file.
std::optional<std::filesystem::path> ProgramFile();

// The host file of a loaded object; the running program for the main
// object. nullopt when the dynamic linker knows no absolute path for it.
std::optional<std::filesystem::path> HostFileOf(const link_map& object);

// The folder through zk::sysroot::WindowsPath(), lib<NAME>.so as <NAME>.DLL.
// nullopt when the folder has no Windows form.
std::optional<std::u16string> WindowsModulePath(const std::filesystem::path& hostFile);

}  // namespace zk::loader
