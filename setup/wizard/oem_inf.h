// Removing the copies of a driver package's INF that the platform keeps in
// its INF folder (oemNN.inf with its precompiled oemNN.pnf).
#pragma once

#include "platform/win32/types.h"

#include <string_view>

namespace zk::setup {

// The platform's device-installation library, loaded only when needed.
inline constexpr std::u16string_view kSetupApiLibrary = u"setupapi.dll";

// SetupUninstallOEMInfW of `library` (resolved at run time) for a bare INF
// name; 0 when the library or the call is missing.
int UninstallOemInf(std::u16string_view infName, DWORD flags, void* reserved,
                    std::u16string_view library = kSetupApiLibrary);

// Removes every file of folder\pattern whose bytes equal the package INF:
// through the platform's call, else by deleting it and its ".pnf" directly.
// Files with other content stay. 0 when nothing matches the pattern or a
// removal fails.
int RemoveMatchingOemInfs(std::u16string_view packageInf, std::u16string_view folder, std::u16string_view pattern,
                          std::u16string_view library = kSetupApiLibrary);

// RemoveMatchingOemInfs over the Windows INF folder with "oem*.inf".
int RemoveOemInfCopies(std::u16string_view packageInf, std::u16string_view library = kSetupApiLibrary);

}  // namespace zk::setup
