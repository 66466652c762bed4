// The naming rule between Windows library names and host files:
// "NAME", "NAME.DLL" (any case) <-> lib<NAME>.so.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zk::loader {

struct LibraryName {
  // The Windows folder part, as given (a drive root keeps its backslash);
  // nullopt for a bare name.
  std::optional<std::u16string> folder;
  // The host file to look for: lib<NAME>.so.
  std::u16string hostFile;
};

// Splits a name at its last separator ('\' or '/'). nullopt when the last
// component is empty, holds a ':' (drive-relative names, streams), has an
// extension other than .DLL or nothing before it.
std::optional<LibraryName> ParseLibraryName(std::u16string_view name);

}  // namespace zk::loader
