// Setting the manager service up: the service with its privileges, the Run
// value that starts the per-user instance, the "NullSessionPipes" entry an
// earlier installation left, and the printer manager's product key.
#pragma once

#include "portmon/runtime/rtou.h"

#include <string>

ZK_RT_EXPORT BOOL CouSetupService(BOOL install);
ZK_RT_EXPORT BOOL CouUnsetupNullPipe(const WCHAR* pipeName);
ZK_RT_EXPORT BOOL CouPMSetupRegistry(BOOL create, const WCHAR* productKey);

extern "C" {
ZK_RT_EXPORT BOOL InfSetupEntry();
}

namespace zk::rt {

// How long the set-up follows a start or a stop, and how often it looks for
// a deleted service before it gives up.
inline constexpr DWORD kServiceProgressLimitMs = 10000;
inline constexpr DWORD kServiceStartPollMinMs = 1000;
inline constexpr DWORD kServiceStopPollMinMs = 100;
inline constexpr int kServiceGoneTries = 51;
inline constexpr DWORD kServiceGonePauseMs = 100;
// How long a removal waits for the per-user instances to end before it
// kills them; longer than an instance waits for its listener host.
inline constexpr DWORD kUserInstanceStopLimitMs = 10000;

// The printer manager's product key: Software\<kit>\<product key> (null:
// the build's service name), at most 259 characters.
std::u16string ProductKeyPath(const WCHAR* productKey);

}  // namespace zk::rt
