// Client-side pipe helpers shared by the library's calls and the manager
// service: one whole answer message read with its surplus drained, and a
// request written with a bounded reconnect when the peer closed the pipe.
#pragma once

#include "platform/win32/types.h"
#include "portmon/runtime/rtou.h"

#include <span>
#include <string>

namespace zk::rt {

// Tries of a connect-and-write when the peer keeps closing new connections.
inline constexpr int kReconnectTries = 3;
// How long a client waits for a free instance of a busy pipe, per try.
inline constexpr DWORD kBusyWaitMs = 10000;

enum class RecvOutcome { kWhole, kSurplus, kBroken };

// Reads one message into `buffer`. kSurplus: the message was longer than the
// buffer; the buffer is full and the rest has been read and dropped, so it
// cannot reach a later exchange. kBroken sets 0x3004.
RecvOutcome RecvMessage(HANDLE pipe, std::span<BYTE> buffer, DWORD* received);

// Writes `request` on *pipe; when the peer has closed the connection, opens
// a new one to host/pipeName and writes again, at most kReconnectTries times
// in all. Failure sets 0x3001 (no connection) or 0x3003 (write).
bool WriteWithReconnect(HANDLE* pipe, const std::u16string& host, const std::u16string& pipeName,
                        std::span<const BYTE> request);

// The local manager service's registration pipe name of this build.
std::u16string RegistrationPipe();

}  // namespace zk::rt
