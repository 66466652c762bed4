// Listening instances, one worker thread per accepted connection, at most
// the worker limit of connections (further clients find the pipe busy).
#include "portmon/runtime/pipe_listener.h"

#include "platform/sync/event.h"
#include "platform/sync/thread.h"
#include "platform/sync/wait.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "portmon/runtime/result_codes.h"

#include <memory>

using namespace zk::rt;

namespace {

constexpr DWORD kMaxSlots = 63;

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
  const DWORD wanted = listener.instances < room ? listener.instances : room;
  for (auto& slot : listener.slots) {
    if (OpenInstances(listener) >= wanted) break;
    if (slot.pipe == nullptr && !OpenInstance(listener, slot)) return false;
  }
  return true;
}

bool AwaitIo(OU_PIPE_CLINENT_INFO_tag& connection, HANDLE stopEvent, DWORD* transferred) {
  const HANDLE waits[2] = {stopEvent, connection.overlapped.hEvent};
  if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0) {
    zk::pipe::CancelIo(connection.pipe);
    CouSetLastError(kServerStopping);
    return false;
  }
  return zk::pipe::GetOverlappedResult(connection.pipe, &connection.overlapped, transferred, TRUE) != FALSE;
}

DWORD Serve(OU_PIPE_CLINENT_INFO_tag& connection) {
  OU_PIPE_LISTENER_INFO_tag& listener = *connection.listener;
  DWORD ignored = 0;
  if (!zk::pipe::GetOverlappedResult(connection.pipe, &connection.overlapped, &ignored, TRUE)) {
    CouSetLastError(kSystemCallFailed);
    return 0;
  }
  const DWORD size = listener.bufferSize;
  auto* buffer = static_cast<BYTE*>(CouRefCountHeapAlloc(listener.heap, 2 * size));
  if (buffer == nullptr) {
    CouSetLastError(kOutOfMemory);
    return 0;
  }
  for (;;) {
    DWORD length = 0;
    const BOOL done = zk::pipe::ReadFile(connection.pipe, buffer, size, &length, &connection.overlapped);
    if (!done && GetLastError() != ERROR_IO_PENDING) {
      CouSetLastError(kReadFailed);
      break;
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
    DWORD written = 0;
    if (!zk::pipe::WriteFile(connection.pipe, buffer + size, replyLength, &written, &connection.overlapped) ||
        written != replyLength) {
      CouSetLastError(kWriteFailed);
      break;
    }
  }
  CouRefCountHeapFree(listener.heap, buffer);
  return RtouGetLastError();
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
  for (;;) {
    auto& waits = listener->waitList;
    waits.clear();
    waits.push_back(listener->stopEvent);
    std::vector<int> owner;  // >= 0: instance slot; < 0: -(worker slot) - 1
    owner.push_back(0);
    for (DWORD i = 0; i < listener->slots.size(); ++i) {
      if (listener->slots[i].pipe == nullptr) continue;
      waits.push_back(listener->slots[i].overlapped.hEvent);
      owner.push_back(static_cast<int>(i));
    }
    for (DWORD i = 0; i < listener->workers.size(); ++i) {
      if (listener->workers[i] == nullptr) continue;
      waits.push_back(listener->workers[i]);
      owner.push_back(-static_cast<int>(i) - 1);
    }
    const DWORD r = CouWaitForMultipleObjects(static_cast<DWORD>(waits.size()), waits.data(), FALSE, INFINITE);
    if (r == WAIT_OBJECT_0) return TRUE;
    if (r >= waits.size()) {
      CouSetLastError(kSystemCallFailed);
      return FALSE;
    }
    const int who = owner[r];
    if (who >= 0) {
      auto& slot = listener->slots[static_cast<std::size_t>(who)];
      auto connection = std::make_shared<OU_PIPE_CLINENT_INFO_tag>();
      connection->listener = listener;
      connection->pipe = slot.pipe;
      connection->overlapped = slot.overlapped;
      slot = {};
      std::size_t free = listener->workers.size();
      for (std::size_t i = 0; i < listener->workers.size(); ++i) {
        if (listener->workers[i] == nullptr) {
          free = i;
          break;
        }
      }
      if (free == listener->workers.size()) {
        CloseHandle(connection->pipe);
        CloseHandle(connection->overlapped.hEvent);
        CouSetLastError(kFailed);
        return FALSE;
      }
      HANDLE thread = CreateThread([connection] {
        const DWORD code = Serve(*connection);
        zk::pipe::FlushFileBuffers(connection->pipe);
        DisconnectNamedPipe(connection->pipe);
        CloseHandle(connection->pipe);
        CloseHandle(connection->overlapped.hEvent);
        CouFreeTlsThread();
        return code;
      });
      if (thread == nullptr) {
        CloseHandle(connection->pipe);
        CloseHandle(connection->overlapped.hEvent);
        CouSetLastError(kEventOrThreadFailed);
        return FALSE;
      }
      listener->workers[free] = thread;
      ++listener->running;
    } else {
      const auto index = static_cast<std::size_t>(-who - 1);
      DWORD code = 0;
      GetExitCodeThread(listener->workers[index], &code);
      CloseHandle(listener->workers[index]);
      listener->workers[index] = nullptr;
      --listener->running;
    }
    if (!Refill(*listener)) return FALSE;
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
  CouRefCountHeapDestroy(listener->heap);
  delete listener;
  return TRUE;
}
