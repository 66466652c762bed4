// Named pipes in message mode, as AF_UNIX SOCK_SEQPACKET sockets in the
// sysroot's run folder (<run>/pipes). Every local user may open a pipe, and
// the server learns who connected from the socket (SO_PEERCRED).
//
// Each listening instance is a socket file of its own; a client takes a free
// instance, the server accepts it, answers with a one-byte welcome and
// removes the instance's file, so clients that queued on the same instance
// are turned away and try the next one. A pipe whose server is alive but
// has no free instance answers ERROR_PIPE_BUSY; a pipe nobody serves
// ERROR_FILE_NOT_FOUND. Only the local computer is served ("." or this
// computer's name); another host fails with ERROR_BAD_NETPATH.
//
// Reads keep message boundaries: a message longer than the buffer fills it,
// fails with ERROR_MORE_DATA and keeps the rest for the next read. Overlapped
// reads and writes complete at once when they can (a write can while the
// peer's queue has room) and otherwise on a helper thread that sets the
// OVERLAPPED's event; CancelIo, from any thread, waits until that thread is
// done, so the caller's buffer and OVERLAPPED are free again when it returns.
// A synchronous write waits for room. Zero-length writes send nothing.
#pragma once

#include "platform/sync/handle.h"
#include "platform/win32/access_rights.h"
#include "platform/win32/file_dispositions.h"
#include "platform/win32/types.h"

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

struct OVERLAPPED {
  ULONG_PTR Internal = 0;      // completion: a Win32 error, kIoPending while pending
  ULONG_PTR InternalHigh = 0;  // bytes transferred
  DWORD Offset = 0;
  DWORD OffsetHigh = 0;
  HANDLE hEvent = nullptr;
};

struct SECURITY_ATTRIBUTES;

inline constexpr DWORD PIPE_ACCESS_DUPLEX = 0x00000003;
inline constexpr DWORD FILE_FLAG_OVERLAPPED = 0x40000000;
inline constexpr DWORD PIPE_TYPE_MESSAGE = 0x00000004;
inline constexpr DWORD PIPE_READMODE_MESSAGE = 0x00000002;
inline constexpr DWORD PIPE_WAIT = 0x00000000;
inline constexpr DWORD PIPE_UNLIMITED_INSTANCES = 255;
inline constexpr DWORD NMPWAIT_USE_DEFAULT_WAIT = 0;

// "\\.\pipe\NAME". INVALID_HANDLE_VALUE on failure (ERROR_INVALID_NAME for
// another path form or a remote host, ERROR_FILENAME_EXCED_RANGE when the
// socket path would be too long). Only message type and duplex access are
// served; the instance count and the buffer sizes are not enforced beyond
// the socket's own buffers.
HANDLE CreateNamedPipeW(const WCHAR* name, DWORD openMode, DWORD pipeMode, DWORD maxInstances,
                        DWORD outBufferSize, DWORD inBufferSize, DWORD defaultTimeout,
                        SECURITY_ATTRIBUTES* security);
// Waits for a client on a listening instance. Overlapped: TRUE never;
// FALSE with ERROR_IO_PENDING (the event is set when a client arrives) or
// ERROR_PIPE_CONNECTED (a client was already waiting; the event is not set).
BOOL ConnectNamedPipe(HANDLE pipe, OVERLAPPED* overlapped);
// Ends the instance's connection; the client's next read fails.
BOOL DisconnectNamedPipe(HANDLE pipe);
// Waits until an instance of the pipe listens, at most `timeout` ms
// (NMPWAIT_USE_DEFAULT_WAIT: 50 ms) on the current clock. FALSE with
// ERROR_SEM_TIMEOUT, or ERROR_FILE_NOT_FOUND when nobody serves the pipe.
BOOL WaitNamedPipeW(const WCHAR* name, DWORD timeout);
// Only PIPE_READMODE_MESSAGE is accepted as mode; the other two must be null.
BOOL SetNamedPipeHandleState(HANDLE pipe, DWORD* mode, DWORD* maxCollection, DWORD* collectTimeout);
// The process at the other end of a connected server instance.
BOOL GetNamedPipeClientProcessId(HANDLE pipe, ULONG* processId);
// Only the client's user name is served; every other pointer must be null.
BOOL GetNamedPipeHandleStateW(HANDLE pipe, DWORD* state, DWORD* currentInstances, DWORD* maxCollection,
                              DWORD* collectTimeout, WCHAR* userName, DWORD userNameSize);

namespace zk::pipe {

// Completion value of OVERLAPPED::Internal while an operation runs.
inline constexpr ULONG_PTR kIoPending = 0x103;

// How long a client waits for the server to accept it on the instance it
// reached before it counts the instance as taken.
inline constexpr DWORD kAcceptBoundMs = 10000;

// The file calls, for pipe handles only. A future file stand-in takes the
// same names; until then they live here so nothing else is shadowed.
// CreateFileW opens "\\.\pipe\NAME" or "\\HOST\pipe\NAME" for the client.
HANDLE CreateFileW(const WCHAR* path, DWORD access, DWORD shareMode, SECURITY_ATTRIBUTES* security,
                   DWORD disposition, DWORD flags, HANDLE templateFile);
// The client end, read and write, for a caller bound by `deadline` (a tick
// of the current clock): an instance whose server has not accepted by then
// counts as taken, so a stopped server costs no more than the caller's bound.
HANDLE OpenClientBefore(const WCHAR* path, DWORD flags, std::uint64_t deadline);
BOOL ReadFile(HANDLE file, void* buffer, DWORD length, DWORD* read, OVERLAPPED* overlapped);
BOOL WriteFile(HANDLE file, const void* buffer, DWORD length, DWORD* written, OVERLAPPED* overlapped);
BOOL GetOverlappedResult(HANDLE file, OVERLAPPED* overlapped, DWORD* transferred, BOOL wait);
BOOL CancelIo(HANDLE file);

// An OVERLAPPED's outcome as the thread that finished its I/O published it;
// read this way, never field by field, while the I/O may still run.
struct Completion {
  bool pending = false;
  DWORD error = 0;
  DWORD bytes = 0;
};
Completion CompletionOf(OVERLAPPED& overlapped);
BOOL FlushFileBuffers(HANDLE file);

// The process and user at the other end of a connected pipe handle, taken
// from the socket's credentials when the connection was made.
struct Peer {
  pid_t processId = 0;
  uid_t userId = 0;
};
std::optional<Peer> PeerOf(HANDLE pipe);
// The user name of the peer of a connected pipe handle, looked up once per
// connection.
std::optional<std::u16string> PeerUserNameOf(HANDLE pipe);

// The user name of a host user id, as GetUserNameW reports users.
std::optional<std::u16string> UserNameOf(uid_t userId);

}  // namespace zk::pipe
