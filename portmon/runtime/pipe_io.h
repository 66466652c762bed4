// Client-side pipe helpers shared by the library's calls and the manager
// service: one whole answer message read with its surplus drained, and a
// request written with a bounded reconnect when the peer closed the pipe.
#pragma once

#include "platform/clock/clock.h"
#include "platform/win32/types.h"
#include "portmon/runtime/rtou.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

namespace zk::rt {

// Tries of a connect-and-write when the peer keeps closing new connections.
inline constexpr int kReconnectTries = 3;
// How long a client waits in all for a free instance of a busy pipe.
inline constexpr DWORD kBusyWaitMs = 10000;
// The pause before trying a busy pipe again when an instance is listed but
// took nobody (another client was first, or its server accepts nobody), so
// the retry loop cannot spin.
inline constexpr DWORD kBusyRetryPauseMs = 10;

// Waits kBusyRetryPauseMs on the current clock, not past `deadline`.
inline void PauseBeforeRetry(std::uint64_t deadline) {
  const std::uint64_t now = CurrentClock().TickMs();
  CurrentClock().Poll({}, std::min<std::uint64_t>(now + kBusyRetryPauseMs, deadline));
}

enum class RecvOutcome { kWhole, kSurplus, kBroken };

// Reads one message into `buffer`. kSurplus: the message was longer than the
// buffer; the buffer is full and the rest has been read and dropped, so it
// cannot reach a later exchange. kBroken sets 0x3004.
RecvOutcome RecvMessage(HANDLE pipe, std::span<BYTE> buffer, DWORD* received);

// The registration pipe of `host` (empty: this computer), served by root
// or by the caller's own user; INVALID_HANDLE_VALUE with 0x3001 otherwise,
// so a pipe another user set up under the name is never spoken to.
HANDLE ConnectToManager(const std::u16string& host);

// Writes `request` on *pipe; when the peer has closed the connection (or
// there is none yet), opens a new one with ConnectToManager and writes
// again, at most kReconnectTries times in all. Failure sets 0x3001 (no
// connection) or 0x3003 (write).
bool WriteWithReconnect(HANDLE* pipe, const std::u16string& host, std::span<const BYTE> request);

// The local manager service's registration pipe name of this build.
std::u16string RegistrationPipe();

}  // namespace zk::rt
