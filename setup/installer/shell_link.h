// Shortcut files (".lnk") in the shell-link binary format: a header with
// the icon index and show command, the target as a local base path, then
// the description, working folder, arguments and icon file as UTF-16
// strings. The installer writes them; tests and tools read them back.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zk::installer {

struct ShellLink {
  std::u16string target;  // the file the shortcut starts
  std::u16string description;
  std::u16string workingFolder;
  std::u16string arguments;
  std::u16string iconFile;  // empty: no icon location
  std::int32_t iconIndex = 0;
  std::uint32_t showCommand = 1;  // shown normally
  friend bool operator==(const ShellLink&, const ShellLink&) = default;
};

// The file's bytes. `ansiTarget` is the target in the system code page,
// kept beside its UTF-16 form for readers of the older layout.
std::vector<std::uint8_t> EncodeShellLink(const ShellLink& link, const std::string& ansiTarget);

// nullopt for bytes that are not a well-formed shell link.
std::optional<ShellLink> DecodeShellLink(std::span<const std::uint8_t> bytes);

// Writes (replacing) or reads the file at a Windows path of the sysroot.
bool SaveShellLink(const std::u16string& path, const ShellLink& link, const std::string& ansiTarget);
std::optional<ShellLink> LoadShellLink(const std::u16string& path);

}  // namespace zk::installer
