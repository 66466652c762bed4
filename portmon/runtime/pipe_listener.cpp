// Listening instances, one worker thread per accepted connection, at most
// the worker limit of connections (further clients find the pipe busy).
#include "portmon/runtime/pipe_listener.h"

#include "platform/sync/dispatcher.h"
#include "platform/sync/event.h"
#include "platform/sync/thread.h"
#include "platform/sync/wait.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "portmon/runtime/result_codes.h"

#include <poll.h>

#include <cerrno>
#include <memory>
#include <utility>

using namespace zk::rt;

namespace {

constexpr DWORD kMaxSlots = 63;
// With parkIdle: the most connections one listener keeps (each parked one
// holds a descriptor and a waiting helper thread of the pipe).
constexpr std::size_t kMaxConnections = 256;

void CloseInstance(OU_PIPE_LISTENER_INFO_tag::Instance& slot) {
  if (slot.pipe == nullptr) return;
  zk::pipe::CancelIo(slot.pipe);
  zk::pipe::FlushFileBuffers(slot.pipe);
  DisconnectNamedPipe(slot.pipe);
  CloseHandle(slot.pipe);
  CloseHandle(slot.overlapped.hEvent);
  slot = {};
}

bool OpenInstance(OU_PIPE_LISTENER_INFO_tag& listener, OU_PIPE_LISTENER_INFO_tag::Instance& slot) {
  HANDLE pipe = CreateNamedPipeW(listener.pipeName.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                 PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, PIPE_UNLIMITED_INSTANCES,
                                 listener.bufferSize, listener.bufferSize, listener.defaultTimeout, nullptr);
  if (pipe == INVALID_HANDLE_VALUE) {
    CouSetLastError(kSystemCallFailed);
    return false;
  }
  HANDLE event = CreateEventW(TRUE, TRUE);
  if (event == nullptr) {
    CloseHandle(pipe);
    CouSetLastError(kEventOrThreadFailed);
    return false;
  }
  slot.pipe = pipe;
  slot.overlapped = {};
  slot.overlapped.hEvent = event;
  if (ConnectNamedPipe(pipe, &slot.overlapped)) return true;
  const DWORD error = GetLastError();
  if (error == ERROR_IO_PENDING) return true;
  if (error == ERROR_PIPE_CONNECTED) {
    slot.overlapped.Internal = 0;
    SetEvent(event);
    return true;
  }
  CloseInstance(slot);
  CouSetLastError(kSystemCallFailed);
  return false;
}

DWORD OpenInstances(const OU_PIPE_LISTENER_INFO_tag& listener) {
  DWORD open = 0;
  for (const auto& slot : listener.slots) open += slot.pipe != nullptr ? 1 : 0;
  return open;
}

// Keeps min(instances, worker limit - running workers) instances listening.
bool Refill(OU_PIPE_LISTENER_INFO_tag& listener) {
  const DWORD room = listener.workerLimit - listener.running;
  DWORD wanted = listener.instances < room ? listener.instances : room;
  if (listener.parkIdle && listener.parked.size() + listener.running >= kMaxConnections) wanted = 0;
  for (auto& slot : listener.slots) {
    if (OpenInstances(listener) >= wanted) break;
    if (slot.pipe == nullptr && !OpenInstance(listener, slot)) return false;
  }
  return true;
}

// Waits for the connection's pending I/O, at most `boundMs`. The stop event
// or the bound cancels it (0x4007 for the stop).
bool AwaitIo(OU_PIPE_CLINENT_INFO_tag& connection, HANDLE stopEvent, DWORD* transferred, DWORD boundMs = INFINITE) {
  const HANDLE waits[2] = {stopEvent, connection.overlapped.hEvent};
  const DWORD r = WaitForMultipleObjects(2, waits, FALSE, boundMs);
  if (r == WAIT_OBJECT_0 || r == WAIT_TIMEOUT) {
    zk::pipe::CancelIo(connection.pipe);
    if (r == WAIT_OBJECT_0) CouSetLastError(kServerStopping);
    return false;
  }
  return zk::pipe::GetOverlappedResult(connection.pipe, &connection.overlapped, transferred, TRUE) != FALSE;
}

// The worker's end of a connection: the client is let go, the instance's
// handle stays open.
void EndExchanges(OU_PIPE_CLINENT_INFO_tag& connection) {
  zk::pipe::CancelIo(connection.pipe);
  zk::pipe::FlushFileBuffers(connection.pipe);
  DisconnectNamedPipe(connection.pipe);
  if (connection.buffer != nullptr) CouRefCountHeapFree(connection.listener->heap, connection.buffer);
  connection.buffer = nullptr;
}

// Closes the instance. The loop does it for an ended worker only after it
// has opened the instances that replace it: a pipe whose last instance
// closes stops existing, and a client arriving in that gap would be told
// there is no such pipe instead of waiting for a free instance.
void CloseConnection(OU_PIPE_CLINENT_INFO_tag& connection) {
  if (connection.pipe == nullptr) return;
  CloseHandle(connection.pipe);
  CloseHandle(connection.overlapped.hEvent);
  connection.pipe = nullptr;
  connection.overlapped.hEvent = nullptr;
}

void EndConnection(OU_PIPE_CLINENT_INFO_tag& connection) {
  EndExchanges(connection);
  CloseConnection(connection);
}

// With parkIdle: waits for the connection's next request while the
// listener has workers to spare, so a client that comes back soon costs no
// new worker thread. False when the loop runs short (shed) and the
// connection is to be handed back; true when the read or the stop event is
// due, which AwaitIo then takes. The wait has no time limit, so it is a
// plain poll of the objects' descriptors, not a wait on the clock.
bool Linger(OU_PIPE_CLINENT_INFO_tag& connection) {
  const OU_PIPE_LISTENER_INFO_tag& listener = *connection.listener;
  const std::shared_ptr<zk::sync::Waitable> objects[3] = {
      zk::sync::ObjectAs<zk::sync::Waitable>(listener.stopEvent),
      zk::sync::ObjectAs<zk::sync::Waitable>(connection.overlapped.hEvent),
      zk::sync::ObjectAs<zk::sync::Waitable>(listener.shed)};
  pollfd fds[3];
  for (std::size_t i = 0; i < 3; ++i) {
    if (!objects[i]) return false;
    fds[i] = {objects[i]->ReadyFd(), POLLIN, 0};
  }
  for (;;) {
    const int n = ::poll(fds, 3, -1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (fds[0].revents != 0 || fds[1].revents != 0) return true;
    if (fds[2].revents != 0) return false;
  }
}

// Serves the connection's exchanges. Returns the worker's code; with
// parkIdle a connection whose next request has not come yet is handed back
// to the loop (handedBack) when the loop runs short of workers.
DWORD Serve(OU_PIPE_CLINENT_INFO_tag& connection) {
  OU_PIPE_LISTENER_INFO_tag& listener = *connection.listener;
  const DWORD size = listener.bufferSize;
  if (connection.buffer == nullptr) {
    DWORD ignored = 0;
    if (!zk::pipe::GetOverlappedResult(connection.pipe, &connection.overlapped, &ignored, TRUE)) {
      CouSetLastError(kSystemCallFailed);
      return 0;
    }
    connection.buffer = static_cast<BYTE*>(CouRefCountHeapAlloc(listener.heap, 2 * size));
    if (connection.buffer == nullptr) {
      CouSetLastError(kOutOfMemory);
      return 0;
    }
  }
  BYTE* buffer = connection.buffer;
  for (;;) {
    DWORD length = 0;
    if (!std::exchange(connection.resumed, false)) {
      const BOOL done = zk::pipe::ReadFile(connection.pipe, buffer, size, &length, &connection.overlapped);
      if (!done && GetLastError() != ERROR_IO_PENDING) {
        CouSetLastError(kReadFailed);
        break;
      }
      if (!done && listener.parkIdle && !Linger(connection)) {
        CouSetLastError(kOk);
        connection.handedBack.store(true, std::memory_order_release);
        return kOk;
      }
    }
    if (!AwaitIo(connection, listener.stopEvent, &length)) {
      if (RtouGetLastError() != kServerStopping) CouSetLastError(kReadFailed);
      break;
    }
    if (length == 0) {
      CouSetLastError(kReadFailed);
      break;
    }
    DWORD replyLength = 0;
    CouSetLastError(kOk);
    if (!listener.callback(&connection, buffer, length, buffer + size, size, &replyLength, listener.context,
                           listener.stopEvent)) {
      if (RtouGetLastError() == kOk) CouSetLastError(kFailed);
      break;
    }
    // A client that does not read its answers cannot hold the worker past
    // the stop event (or the owner's bound).
    DWORD written = 0;
    const BOOL sent =
        zk::pipe::WriteFile(connection.pipe, buffer + size, replyLength, &written, &connection.overlapped);
    if (!sent && GetLastError() == ERROR_IO_PENDING) {
      if (!AwaitIo(connection, listener.stopEvent, &written, listener.writeBoundMs)) {
        if (RtouGetLastError() != kServerStopping) CouSetLastError(kWriteFailed);
        break;
      }
    } else if (!sent) {
      CouSetLastError(kWriteFailed);
      break;
    }
    if (written != replyLength) {
      CouSetLastError(kWriteFailed);
      break;
    }
  }
  return RtouGetLastError();
}

bool StartWorker(OU_PIPE_LISTENER_INFO_tag& listener, std::shared_ptr<OU_PIPE_CLINENT_INFO_tag> connection) {
  std::size_t free = listener.workers.size();
  for (std::size_t i = 0; i < listener.workers.size(); ++i) {
    if (listener.workers[i] == nullptr) {
      free = i;
      break;
    }
  }
  if (free == listener.workers.size()) {
    EndConnection(*connection);
    CouSetLastError(kFailed);
    return false;
  }
  connection->handedBack.store(false, std::memory_order_relaxed);
  HANDLE thread = CreateThread([connection] {
    const DWORD code = Serve(*connection);
    if (!connection->handedBack.load(std::memory_order_acquire)) EndExchanges(*connection);
    CouFreeTlsThread();
    return code;
  });
  if (thread == nullptr) {
    EndConnection(*connection);
    CouSetLastError(kEventOrThreadFailed);
    return false;
  }
  listener.workers[free] = thread;
  listener.served[free] = std::move(connection);
  ++listener.running;
  return true;
}

}  // namespace

OU_PIPE_LISTENER_INFO_tag* CouPipeListenerInit(const WCHAR* pipePath, DWORD bufferSize, DWORD instances,
                                               DWORD workers, DWORD defaultTimeout, HANDLE stopEvent,
                                               CouPipeRequestCallback callback, void* context) {
  if (pipePath == nullptr || callback == nullptr || bufferSize == 0) {
    CouSetLastError(kNullArgument);
    return nullptr;
  }
  auto listener = std::make_unique<OU_PIPE_LISTENER_INFO_tag>();
  listener->pipeName = pipePath;
  listener->bufferSize = bufferSize;
  listener->defaultTimeout = defaultTimeout;
  listener->workerLimit = workers >= 64 ? kMaxSlots : (workers == 0 ? 1 : workers);
  listener->instances = instances >= 64 ? kMaxSlots : instances;
  if (listener->instances > listener->workerLimit) listener->instances = listener->workerLimit;
  listener->stopEvent = stopEvent;
  listener->callback = callback;
  listener->context = context;
  listener->heap = CouRefCountHeapInit();
  if (listener->heap == nullptr) {
    CouSetLastError(kOutOfMemory);
    return nullptr;
  }
  listener->slots.resize(listener->instances);
  listener->workers.assign(listener->workerLimit, nullptr);
  listener->served.resize(listener->workerLimit);
  listener->waitList.reserve(listener->workerLimit + 1 + listener->instances);
  for (auto& slot : listener->slots) {
    if (!OpenInstance(*listener, slot)) {
      CouPipeListenerDestroy(listener.release(), 0);
      return nullptr;
    }
  }
  return listener.release();
}

BOOL CouPipeListenerWaitProc(OU_PIPE_LISTENER_INFO_tag* listener) {
  if (listener == nullptr) {
    CouSetLastError(kFailed);
    return FALSE;
  }
  // Who each wait-list entry is: an instance slot, a worker slot or a
  // parked connection.
  enum class Kind { kStop, kInstance, kWorker, kParked };
  if (listener->parkIdle && listener->shed == nullptr) {
    listener->shed = CreateEventW(TRUE, FALSE);
    if (listener->shed == nullptr) {
      CouSetLastError(kEventOrThreadFailed);
      return FALSE;
    }
  }
  struct Owner {
    Kind kind;
    std::size_t index;
  };
  std::vector<Owner> owners;
  for (;;) {
    auto& waits = listener->waitList;
    waits.clear();
    owners.clear();
    waits.push_back(listener->stopEvent);
    owners.push_back({Kind::kStop, 0});
    for (std::size_t i = 0; i < listener->slots.size(); ++i) {
      if (listener->slots[i].pipe == nullptr) continue;
      waits.push_back(listener->slots[i].overlapped.hEvent);
      owners.push_back({Kind::kInstance, i});
    }
    for (std::size_t i = 0; i < listener->workers.size(); ++i) {
      if (listener->workers[i] == nullptr) continue;
      waits.push_back(listener->workers[i]);
      owners.push_back({Kind::kWorker, i});
    }
    // A parked request can only be taken up while a worker is free.
    if (listener->running < listener->workerLimit) {
      for (std::size_t i = 0; i < listener->parked.size(); ++i) {
        waits.push_back(listener->parked[i]->overlapped.hEvent);
        owners.push_back({Kind::kParked, i});
      }
    }
    const DWORD r = CouWaitForMultipleObjects(static_cast<DWORD>(waits.size()), waits.data(), FALSE, INFINITE);
    if (r == WAIT_OBJECT_0) return TRUE;
    if (r >= waits.size()) {
      CouSetLastError(kSystemCallFailed);
      return FALSE;
    }
    const Owner who = owners[r];
    std::shared_ptr<OU_PIPE_CLINENT_INFO_tag> ended;  // closed once replaced
    if (who.kind == Kind::kInstance) {
      auto& slot = listener->slots[who.index];
      auto connection = std::make_shared<OU_PIPE_CLINENT_INFO_tag>();
      connection->listener = listener;
      connection->pipe = slot.pipe;
      // The connect's outcome as its helper left it; the worker reads it.
      const zk::pipe::Completion done = zk::pipe::CompletionOf(slot.overlapped);
      connection->overlapped.hEvent = slot.overlapped.hEvent;
      connection->overlapped.Internal = done.error;
      connection->overlapped.InternalHigh = done.bytes;
      slot = {};
      if (!StartWorker(*listener, std::move(connection))) return FALSE;
    } else if (who.kind == Kind::kWorker) {
      DWORD code = 0;
      GetExitCodeThread(listener->workers[who.index], &code);
      CloseHandle(listener->workers[who.index]);
      listener->workers[who.index] = nullptr;
      --listener->running;
      auto connection = std::move(listener->served[who.index]);
      if (connection && connection->handedBack.load(std::memory_order_acquire)) {
        listener->parked.push_back(std::move(connection));
      } else {
        ended = std::move(connection);
      }
    } else {
      auto connection = std::move(listener->parked[who.index]);
      listener->parked.erase(listener->parked.begin() + static_cast<std::ptrdiff_t>(who.index));
      connection->resumed = true;
      if (!StartWorker(*listener, std::move(connection))) return FALSE;
    }
    const bool refilled = Refill(*listener);
    if (ended) CloseConnection(*ended);
    if (!refilled) return FALSE;
    if (listener->shed != nullptr) {
      if (listener->running >= listener->workerLimit) {
        SetEvent(listener->shed);
      } else {
        ResetEvent(listener->shed);
      }
    }
  }
}

BOOL CouPipeListenerDestroy(OU_PIPE_LISTENER_INFO_tag* listener, DWORD milliseconds) {
  if (listener == nullptr) return TRUE;
  std::vector<HANDLE> running;
  for (HANDLE worker : listener->workers) {
    if (worker != nullptr) running.push_back(worker);
  }
  if (!running.empty()) {
    SetEvent(listener->stopEvent);
    if (WaitForMultipleObjects(static_cast<DWORD>(running.size()), running.data(), TRUE, milliseconds) ==
        WAIT_TIMEOUT) {
      CouSetLastError(kSystemCallFailed);
      return FALSE;
    }
  }
  for (auto& slot : listener->slots) CloseInstance(slot);
  for (HANDLE worker : listener->workers) {
    if (worker != nullptr) CloseHandle(worker);
  }
  // Connections of workers that ended after the loop's last turn are still
  // open, as are the ones handed back.
  for (auto& connection : listener->served) {
    if (!connection) continue;
    if (connection->handedBack.load(std::memory_order_acquire)) {
      EndConnection(*connection);
    } else {
      CloseConnection(*connection);
    }
  }
  for (auto& connection : listener->parked) EndConnection(*connection);
  if (listener->shed != nullptr) CloseHandle(listener->shed);
  CouRefCountHeapDestroy(listener->heap);
  delete listener;
  return TRUE;
}
