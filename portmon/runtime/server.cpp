// Message servers: registration with the manager service, the listener on
// the pipe it names, callbacks, answers and closing.
#include "platform/pipe/named_pipe.h"
#include "platform/sync/event.h"
#include "platform/sync/thread.h"
#include "platform/sync/wait.h"
#include "platform/system/identity.h"
#include "platform/win32/errors.h"
#include "portmon/runtime/entry_guard.h"
#include "portmon/runtime/pipe_io.h"
#include "portmon/runtime/result_codes.h"
#include "portmon/runtime/server_records.h"

#include <array>
#include <cstdlib>
#include <cstring>

using namespace zk::rt;

namespace {

// Listener settings passed to CouPipeListenerInit for each server's pipe: two pipe instances and
// eight workers.
constexpr DWORD kServerInstances = 2;
constexpr DWORD kServerWorkers = 8;
constexpr DWORD kServerPipeTimeoutMs = 10000;
// Bounds used when stopping: how long to wait for the listener thread, then how long
// CouPipeListenerDestroy may take with its workers.
constexpr DWORD kListenerStopMs = 10000;
constexpr DWORD kWorkerStopMs = 5000;
// How long closing a server waits for the delivery threads of its ended
// messages to leave the library.
constexpr DWORD kDeliveryLeaveMs = 5000;

// The calling thread's user name, or empty if GetUserNameW fails. One extra slot holds the
// terminator, and size is passed in and out as the buffer's length.
std::u16string ThreadUser() {
  std::array<WCHAR, kUserNameChars + 1> user{};
  DWORD size = static_cast<DWORD>(user.size());
  if (!GetUserNameW(user.data(), &size)) return {};
  return user.data();
}

// One request of command 1 or 2 to the local registration pipe and its
// answer. Returns the answer, or nullopt with the code set. `manager`, when
// given, receives who served the pipe.
std::optional<Answer> AskManager(Command command, const std::u16string& name, const std::u16string& user,
                                 DWORD badAnswerCode, std::optional<zk::pipe::Peer>* manager = nullptr) {
  Request request;
  request.command = static_cast<DWORD>(command);
  request.processId = GetCurrentProcessId();
  request.serverName = name;
  request.userName = user;
  // The request is a fixed-size header of kRequestHeaderSize bytes, sent whole in one write.
  std::array<BYTE, kRequestHeaderSize> bytes{};
  EncodeRequest(request, std::span<std::uint8_t, kRequestHeaderSize>(bytes));
  HANDLE pipe = INVALID_HANDLE_VALUE;
  // The empty name selects the manager's registration pipe. A pipe opened before a failed write is
  // still closed here.
  if (!WriteWithReconnect(&pipe, u"", bytes)) {
    if (pipe != INVALID_HANDLE_VALUE) CloseHandle(pipe);
    return std::nullopt;
  }
  // The peer is taken right after connecting, so the caller learns who served the pipe even if the
  // answer later proves bad.
  if (manager != nullptr) *manager = zk::pipe::PeerOf(pipe);
  std::array<BYTE, kAnswerHeaderSize> answerBytes{};
  DWORD received = 0;
  const RecvOutcome outcome = RecvMessage(pipe, answerBytes, &received);
  std::optional<Answer> answer;
  // An answer counts only if it arrived whole, is exactly one answer header long and passes the
  // header check. Anything else yields nullopt.
  if (outcome == RecvOutcome::kWhole && received == kAnswerHeaderSize && AnswerHeaderValid(answerBytes)) {
    answer = DecodeAnswer(std::span<const std::uint8_t, kAnswerHeaderSize>(answerBytes));
  } else if (outcome != RecvOutcome::kBroken) {
    CouSetLastError(badAnswerCode);
  }
  // A failed close turns a good answer into a failure with kCloseFailed. When there was no answer,
  // the earlier code is kept.
  if (!CloseHandle(pipe) && answer) {
    CouSetLastError(kCloseFailed);
    return std::nullopt;
  }
  return answer;
}

// Waits for the delivery threads whose handlers have closed their messages
// (all but the caller's own) and releases every delivery's thread handle.
// Handlers still holding a message may call back later; they are the
// caller's to end before it unloads the library. False when one did not
// leave in time.
bool AwaitLeavingDeliveries(ServerRecord& server) {
  std::vector<Delivery> deliveries;
  {
    std::lock_guard guard(server.lock);
    // The list is taken out under the lock and then waited on without the lock, so handlers that
    // need the server lock to finish are not blocked.
    deliveries.swap(server.deliveries);
  }
  std::vector<HANDLE> leaving;
  for (const Delivery& delivery : deliveries) {
    const auto message = delivery.message.lock();
    // The message record is already gone, so its handler has finished with it and its thread is
    // waited for.
    if (!message) {
      leaving.push_back(delivery.thread);
      continue;
    }
    // The caller's own delivery is skipped, because waiting for the current thread would never
    // end.
    if (message.get() == DeliveredHere()) continue;
    std::lock_guard guard(message->lock);
    if (message->closed) leaving.push_back(delivery.thread);
  }
  bool left = true;
  if (!leaving.empty()) {
    // All chosen threads must exit within kDeliveryLeaveMs; any other wait result counts as not
    // left.
    left = CouWaitForMultipleObjects(static_cast<DWORD>(leaving.size()), leaving.data(), TRUE,
                                     kDeliveryLeaveMs) == WAIT_OBJECT_0;
  }
  // Every taken thread handle is closed, whether or not it was waited on, because the record's
  // list is now empty.
  for (const Delivery& delivery : deliveries) CloseHandle(delivery.thread);
  return left;
}

// Signals the stop event, waits a bounded time for the listener thread, then destroys the
// listener. The order lets the wait loop see the event before its listener is freed, and the
// wait's result is not checked.
void StopListening(ServerRecord& server) {
  if (server.listenerThread != nullptr) {
    SetEvent(server.stopEvent);
    WaitForSingleObject(server.listenerThread, kListenerStopMs);
    CloseHandle(server.listenerThread);
    server.listenerThread = nullptr;
  }
  if (server.listener != nullptr) {
    CouPipeListenerDestroy(server.listener, kWorkerStopMs);
    server.listener = nullptr;
  }
}

}  // namespace

extern "C" HANDLE RtouInitServerW(const WCHAR* serverName) {
  EntryGuard entry;
  if (!entry) return nullptr;
  const std::size_t length = serverName == nullptr ? 0 : std::char_traits<char16_t>::length(serverName);
  // A null or empty name, or one longer than kServerNameChars, is refused before anything is
  // allocated or sent.
  if (length == 0 || length > kServerNameChars) return entry.Fail(kBadServerName), nullptr;
  std::shared_ptr<ServerRecord> server;
  try {
    server = std::make_shared<ServerRecord>();
    server->name.assign(serverName, length);
  } catch (...) {
    return entry.Fail(kOutOfMemory), nullptr;
  }
  const std::u16string user = ThreadUser();
  if (user.empty()) return entry.Fail(kUserNameFailed), nullptr;
  // Registers the name and user with the manager and records in server->manager who served the
  // pipe.
  const auto answer = AskManager(Command::kRegister, server->name, user, kBadAnswer, &server->manager);
  if (!answer) return nullptr;
  // The manager's own refusal code, such as kAccessDenied, is passed on unchanged.
  if (answer->result != kOk) return entry.Fail(answer->result), nullptr;
  // Without a known peer the registration is undone. Each later failure also sends kUnregister, so
  // the manager never keeps a name that has no live server.
  if (!server->manager) {
    AskManager(Command::kUnregister, server->name, user, kBadUnregisterAnswer);
    return entry.Fail(kConnectFailed), nullptr;
  }
  server->pipeName = answer->pipeName;
  // Manual-reset and not signalled, so one SetEvent stops both the listener and its wait thread
  // and stays signalled.
  server->stopEvent = CreateEventW(TRUE, FALSE);
  if (server->stopEvent == nullptr) {
    AskManager(Command::kUnregister, server->name, user, kBadUnregisterAnswer);
    return entry.Fail(kEventOrThreadFailed), nullptr;
  }
  // The table handle is also the listener's context for Dispatch, so requests find the server
  // through the table.
  void* handle = Servers().Add(server);
  if (handle == nullptr) {
    CloseHandle(server->stopEvent);
    AskManager(Command::kUnregister, server->name, user, kBadUnregisterAnswer);
    return entry.Fail(kOutOfMemory), nullptr;
  }
  // The pipe name comes from the manager's answer, for example "\\.\pipe\" followed by
  // answer->pipeName.
  const std::u16string path = u"\\\\.\\pipe\\" + server->pipeName;
  server->listener = CouPipeListenerInit(path.c_str(), static_cast<DWORD>(kMaxRequest), kServerInstances,
                                         kServerWorkers, kServerPipeTimeoutMs, server->stopEvent, &Dispatch, handle);
  if (server->listener != nullptr) {
    OU_PIPE_LISTENER_INFO_tag* listener = server->listener;
    // The thread runs the listener's wait loop, then frees its own thread storage before exiting.
    server->listenerThread = CreateThread([listener] {
      CouPipeListenerWaitProc(listener);
      CouFreeTlsThread();
      return DWORD{0};
    });
    if (server->listenerThread == nullptr) CouSetLastError(kEventOrThreadFailed);
  }
  // Covers both a failed listener and a failed thread. The code is read first because the cleanup
  // calls below may set their own.
  if (server->listenerThread == nullptr) {
    const DWORD code = RtouGetLastError();
    StopListening(*server);
    Servers().Remove(handle);
    CloseHandle(server->stopEvent);
    AskManager(Command::kUnregister, server->name, user, kBadUnregisterAnswer);
    return entry.Fail(code), nullptr;
  }
  return entry.Succeed(handle);
}

extern "C" HANDLE RtouInitServerA(const char* serverName) {
  // The library is initialised before CouA2W runs. A null name passes through as null, and the
  // wide call rejects it with kBadServerName.
  if (!CouInitLibrary()) return nullptr;
  WCHAR* wide = CouA2W(serverName);
  if (wide == nullptr && serverName != nullptr) {
    CouSetLastError(kBadServerName);
    return nullptr;
  }
  HANDLE server = RtouInitServerW(wide);
  std::free(wide);
  return server;
}

extern "C" BOOL RtouSetMessageCallback(HANDLE handle, RtouMessageCallback callback, void* userData) {
  EntryGuard entry;
  if (!entry) return FALSE;
  auto server = Servers().Find(handle);
  if (!server) return entry.Fail(kInvalidHandle);
  if (callback == nullptr) return entry.Fail(kNullArgument);
  // Kind, callback and user data change together under the server lock.
  std::lock_guard guard(server->lock);
  server->kind = CallbackKind::kMessage;
  server->callback = callback;
  server->userData = userData;
  return entry.Succeed();
}

extern "C" BOOL RtouSetWindowCallback(HANDLE handle, HWND window, UINT messageId) {
  EntryGuard entry;
  if (!entry) return FALSE;
  auto server = Servers().Find(handle);
  if (!server) return entry.Fail(kInvalidHandle);
  std::lock_guard guard(server->lock);
  server->kind = CallbackKind::kWindow;
  server->window = window;
  server->windowMessage = messageId;
  return entry.Succeed();
}

extern "C" BOOL RtouResponseMessage(HANDLE serverHandle, HANDLE messageHandle, const void* data, DWORD length) {
  EntryGuard entry;
  if (!entry) return FALSE;
  if (!Servers().Find(serverHandle)) return entry.Fail(kInvalidHandle);
  auto message = Messages().Find(messageHandle);
  if (!message || message->server != serverHandle) return entry.Fail(kInvalidMessage);
  // Null data is allowed only with zero length, which stores an empty reply.
  if (data == nullptr && length != 0) return entry.Fail(kBadLength);
  std::lock_guard guard(message->lock);
  // A posted message has no reply area at all: that, not the length, is
  // what a caller needs to hear.
  if (!message->expectsReply) return entry.Fail(kNoReplyExpected);
  // Checks run in order: posted, too long, then already answered or closed. For example, an 8-byte
  // reply to a 4-byte capacity gets kBadReply even if the message was already answered.
  if (length > message->replyCapacity) return entry.Fail(kBadReply);
  if (message->answered || message->closed) return entry.Fail(kNoReplyExpected);
  const auto* bytes = static_cast<const BYTE*>(data);
  if (length == 0) {
    message->reply.clear();
  } else {
    message->reply.assign(bytes, bytes + length);
  }
  // The flag is set before the event, so a waiter woken by the event sees the reply already
  // stored.
  message->answered = true;
  if (!SetEvent(message->answeredEvent)) return entry.Fail(kSystemCallFailed);
  return entry.Succeed();
}

extern "C" BOOL RtouCloseMessage(HANDLE serverHandle, HANDLE messageHandle) {
  EntryGuard entry;
  if (!entry) return FALSE;
  if (!Servers().Find(serverHandle)) return entry.Fail(kInvalidHandle);
  auto message = Messages().Find(messageHandle);
  if (!message || message->server != serverHandle) return entry.Fail(kInvalidMessage);
  // The handle is removed from the table first, so no later call can find the message. Marking it
  // closed is what lets AwaitLeavingDeliveries wait for its thread.
  Messages().Remove(messageHandle);
  std::lock_guard guard(message->lock);
  message->closed = true;
  // The same event as an answer wakes whoever waits on the message.
  if (!SetEvent(message->answeredEvent)) return entry.Fail(kSystemCallFailed);
  return entry.Succeed();
}

extern "C" BOOL RtouGetMessageSender(HANDLE serverHandle, HANDLE messageHandle, DWORD* processId, DWORD* userId) {
  EntryGuard entry;
  if (!entry) return FALSE;
  if (!Servers().Find(serverHandle)) return entry.Fail(kInvalidHandle);
  auto message = Messages().Find(messageHandle);
  if (!message || message->server != serverHandle) return entry.Fail(kInvalidMessage);
  if (processId == nullptr || userId == nullptr) return entry.Fail(kNullArgument);
  *processId = message->senderProcess;
  *userId = message->senderUser;
  return entry.Succeed();
}

extern "C" BOOL RtouCloseServer(HANDLE handle) {
  EntryGuard entry;
  if (!entry) return FALSE;
  auto server = Servers().Find(handle);
  if (!server) return entry.Fail(kInvalidHandle);
  // The server leaves the table first, so no new call can find it while it shuts down. After that,
  // each failed step overwrites failure, so only the last failure is reported.
  Servers().Remove(handle);
  DWORD failure = kOk;
  if (server->listenerThread != nullptr) {
    if (!SetEvent(server->stopEvent)) failure = kEventOrThreadFailed;
    if (WaitForSingleObject(server->listenerThread, kListenerStopMs) != WAIT_OBJECT_0) failure = kSystemCallFailed;
    CloseHandle(server->listenerThread);
    server->listenerThread = nullptr;
  }
  if (server->listener != nullptr && !CouPipeListenerDestroy(server->listener, kWorkerStopMs)) {
    failure = kSystemCallFailed;
  }
  server->listener = nullptr;
  // Must follow the listener's shutdown so no new deliveries are added while they are collected.
  if (!AwaitLeavingDeliveries(*server)) failure = kSystemCallFailed;
  // Messages whose handlers have not ended them yet go with the server: no
  // call can name them any more, and a record left behind would never be freed.
  Messages().RemoveIf([handle](const MessageRecord& message) { return message.server == handle; });
  // Unregisters under the closing thread's user name. A missing answer reports the code AskManager
  // set, and a refusal reports the manager's code.
  const auto answer = AskManager(Command::kUnregister, server->name, ThreadUser(), kBadUnregisterAnswer);
  if (!answer) {
    failure = RtouGetLastError();
  } else if (answer->result != kOk) {
    failure = answer->result;
  }
  // The stop event is closed last, once the listener and its thread no longer use it.
  CloseHandle(server->stopEvent);
  if (failure != kOk) return entry.Fail(failure);
  return entry.Succeed();
}
