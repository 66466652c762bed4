// Who and where the running code is: process id, the user's name and the
// computer's NetBIOS name. The computer name belongs to the sysroot (the
// machine it stands for); the user is the host user running the process.
#pragma once

#include "platform/win32/types.h"

#include <optional>
#include <string>
#include <string_view>

DWORD GetCurrentProcessId();
// Win32 rules: *size counts units with the terminator; a buffer too small
// fails with ERROR_INSUFFICIENT_BUFFER and the needed size in *size.
BOOL GetUserNameW(WCHAR* buffer, DWORD* size);
BOOL GetComputerNameW(WCHAR* buffer, DWORD* size);

namespace zk::system {

inline constexpr std::size_t kMaxComputerNameLength = 15;

// The value "ComputerName" under
// HKLM\SYSTEM\CurrentControlSet\Control\ComputerName\ComputerName, else the
// host name in capitals, cut to 15 characters.
std::u16string ComputerName();
// Stores the sysroot's computer name. False when the registry refuses.
bool SetComputerName(std::u16string_view name);

// The host user running this process; empty when it has no name.
std::u16string UserName();
// Makes this process run as a user of this name (empty: a user without a
// name, as a service's account may be); nullopt goes back to the host user.
void SetUserName(std::optional<std::u16string> name);

}  // namespace zk::system
