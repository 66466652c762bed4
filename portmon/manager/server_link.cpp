/*
 * Wraps one overlapped client connection to a registered server's pipe. The constructor opens the
 * pipe before a deadline and then creates a manual-reset event; each Write or Read arms the single
 * OVERLAPPED with that event and hands off to Finish, which waits no longer than the deadline
 * allows. With one OVERLAPPED and one event per link, a link can carry only one operation at a
 * time.
 */
#include "portmon/manager/server_link.h"

#include "platform/clock/clock.h"
#include "platform/sync/event.h"
#include "platform/sync/wait.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

#include <algorithm>

namespace zk::manager {

// Deadline 1500 at tick 1000 gives 500; a past deadline gives 0, a mere poll, and the clamp below
// INFINITE keeps a far deadline from turning into an endless wait.
DWORD RemainingMs(std::uint64_t deadline) {
  const std::uint64_t now = CurrentClock().TickMs();
  return deadline > now ? static_cast<DWORD>(std::min<std::uint64_t>(deadline - now, INFINITE - 1)) : 0;
}

ServerLink::ServerLink(const std::u16string& path, std::uint64_t deadline)
    : pipe_(pipe::OpenClientBefore(path.c_str(), FILE_FLAG_OVERLAPPED, deadline)) {
  // The event is created only for an opened pipe; Open() requires both.
  if (pipe_ != INVALID_HANDLE_VALUE) event_ = CreateEventW(TRUE, FALSE);
}

ServerLink::~ServerLink() {
  if (pipe_ != INVALID_HANDLE_VALUE) CloseHandle(pipe_);
  if (event_ != nullptr) CloseHandle(event_);
}

BOOL ServerLink::Write(std::span<const BYTE> data, DWORD* count, std::uint64_t deadline) {
  return Finish(pipe::WriteFile(pipe_, data.data(), static_cast<DWORD>(data.size()), nullptr, Arm()), count,
                deadline);
}

BOOL ServerLink::Read(std::span<BYTE> buffer, DWORD* count, std::uint64_t deadline) {
  return Finish(pipe::ReadFile(pipe_, buffer.data(), static_cast<DWORD>(buffer.size()), nullptr, Arm()), count,
                deadline);
}

OVERLAPPED* ServerLink::Arm() {
  // Zeroed before each operation so no offset or result of the previous one carries over.
  overlapped_ = {};
  overlapped_.hEvent = event_;
  return &overlapped_;
}

BOOL ServerLink::Finish(BOOL started, DWORD* count, std::uint64_t deadline) {
  *count = 0;
  if (!started && GetLastError() == ERROR_IO_PENDING &&
      WaitForSingleObject(event_, RemainingMs(deadline)) != WAIT_OBJECT_0) {
    // Cancelled so the late I/O cannot still fill the buffer or the OVERLAPPED after return; the
    // timeout error is set after CancelIo so the caller sees it rather than the cancel's own
    // result.
    pipe::CancelIo(pipe_);
    SetLastError(ERROR_SEM_TIMEOUT);
    return FALSE;
  }
  // With the event already signalled, the wait asked for here returns at once with the transferred
  // count.
  return pipe::GetOverlappedResult(pipe_, &overlapped_, count, TRUE);
}

}  // namespace zk::manager
