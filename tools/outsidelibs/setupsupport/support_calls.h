// What the stand-in setup-support library's call files share.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zk::setupsupport {

// The OS code of the running system (the OS number in the high byte).
std::int32_t RunningOsCode();
// Whether an OS code's driver environment is the running system's (x64).
bool SameEnvironmentAsRunning(std::int32_t osCode);
// A non-zero OS code of another environment.
bool OtherOsCode(std::int32_t osCode);

// The names of a registry key's sub-keys under HKEY_LOCAL_MACHINE.
std::vector<std::u16string> SubKeys(std::u16string_view path);
std::vector<std::u16string> ListDrivers();
// Deletes HKEY_LOCAL_MACHINE\<parent>\<name> with its sub-keys; the
// registry's error.
DWORD DeleteKeyTree(std::u16string_view parent, std::u16string_view name);
std::vector<std::u16string> PrintersOfDriver(std::u16string_view driver);

}  // namespace zk::setupsupport
