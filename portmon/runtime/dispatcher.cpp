// Delivers each request of a server's connections to its handler, one sent
// message at a time, and writes the answer for the listener's worker.
#include "platform/pipe/named_pipe.h"
#include "platform/sync/event.h"
#include "platform/sync/thread.h"
#include "platform/sync/wait.h"
#include "platform/win32/errors.h"
#include "platform/windows/window_types.h"
#include "platform/windows/messages.h"
#include "portmon/runtime/pipe_listener.h"
#include "portmon/runtime/result_codes.h"
#include "portmon/runtime/server_records.h"

#include <algorithm>
#include <cstring>

namespace zk::rt {

LiveRecords<ServerRecord>& Servers() { return ImmortalRecords<ServerRecord>(); }

LiveRecords<MessageRecord>& Messages() { return ImmortalRecords<MessageRecord>(); }

namespace {

// Each delivery runs on a thread of its own, so this tells code running inside a callback which
// message it is handling.
thread_local const MessageRecord* deliveredHere = nullptr;

// Delivery threads that have ended give their handles back.
void DropEndedDeliveries(std::vector<Delivery>& deliveries) {
  // A zero-timeout wait returns WAIT_OBJECT_0 only for ended threads. Only those are closed and
  // removed, and running ones stay listed.
  std::erase_if(deliveries, [](const Delivery& delivery) {
    if (WaitForSingleObject(delivery.thread, 0) != WAIT_OBJECT_0) return false;
    CloseHandle(delivery.thread);
    return true;
  });
}

DWORD Deliver(void* serverHandle, void* messageHandle,
              std::shared_ptr<MessageRecord> message, CallbackKind kind, RtouMessageCallback callback,
              HWND window, UINT windowMessage) {
  deliveredHere = message.get();
  // Presetting kOk makes a callback that never sets a code report success.
  CouSetLastError(kOk);
  if (kind == CallbackKind::kMessage) {
    callback(serverHandle, messageHandle, message->userData, message->payload.data(),
             static_cast<DWORD>(message->payload.size()));
  } else {
    SendWindowBlock(window, windowMessage, messageHandle, message->payload.data(),
                    static_cast<DWORD>(message->payload.size()));
  }
  // The code is read before the thread's slot is freed; in the other order the freed slot's code
  // would be lost.
  const DWORD code = RtouGetLastError();
  CouFreeTlsThread();
  return code;
}

}  // namespace

const MessageRecord* DeliveredHere() { return deliveredHere; }

int Dispatch(OU_PIPE_CLINENT_INFO_tag* connection, BYTE* request, DWORD requestLength, BYTE* reply,
             DWORD replyCapacity, DWORD* replyLength, void* context, HANDLE stopEvent) {
  auto server = Servers().Find(context);
  if (!server) {
    CouSetLastError(kInvalidHandle);
    return 0;
  }
  // Only the manager service the server registered with speaks on its pipe:
  // anyone else could write any sender into the header.
  const auto peer = connection != nullptr ? pipe::PeerOf(connection->pipe) : std::nullopt;
  if (!peer || !server->manager || peer->processId != server->manager->processId ||
      peer->userId != server->manager->userId) {
    CouSetLastError(kAccessDenied);
    return 0;
  }
  return DispatchFromManager(request, requestLength, reply, replyCapacity, replyLength, context, stopEvent);
}

int DispatchFromManager(BYTE* request, DWORD requestLength, BYTE* reply, DWORD replyCapacity, DWORD* replyLength,
                        void* context, HANDLE stopEvent) {
  // Only this check and the unknown server return 0. Every later outcome returns 1, with
  // answer.result carrying the code.
  if (!RequestHeaderValid({request, requestLength}) || replyCapacity < kAnswerHeaderSize) {
    CouSetLastError(kBadHeader);
    return 0;
  }
  auto server = Servers().Find(context);
  if (!server) {
    CouSetLastError(kInvalidHandle);
    return 0;
  }
  const Request header = DecodeRequest(std::span<const std::uint8_t, kRequestHeaderSize>(request, kRequestHeaderSize));
  Answer answer;
  DWORD replyBytes = 0;
  // Writes the answer header into the first kAnswerHeaderSize bytes of reply and counts any
  // payload copied after it.
  auto finish = [&] {
    EncodeAnswer(answer, std::span<std::uint8_t, kAnswerHeaderSize>(reply, kAnswerHeaderSize));
    *replyLength = static_cast<DWORD>(kAnswerHeaderSize) + replyBytes;
    return 1;
  };

  // The server lock is held until return, including the wait below, so a server's requests are
  // handled one at a time.
  std::lock_guard serverLock(server->lock);
  if (server->kind == CallbackKind::kNone) {
    answer.result = kNoCallback;
    return finish();
  }
  std::shared_ptr<MessageRecord> message;
  // A failed allocation in make_shared or assign is caught and reported as kEventOrThreadFailed.
  try {
    message = std::make_shared<MessageRecord>();
    message->server = context;
    message->userData = server->userData;
    message->payload.assign(request + kRequestHeaderSize, request + requestLength);
    message->senderProcess = header.processId;
    message->senderUser = header.argument;
    // A posted request (posted != 0) gets no reply space and is not waited for.
    message->expectsReply = header.posted == 0;
    if (message->expectsReply) {
      // What the sender accepts and what this connection can carry back.
      message->replyCapacity = std::min<DWORD>(
          {header.replyCapacity, replyCapacity - static_cast<DWORD>(kAnswerHeaderSize), static_cast<DWORD>(kMaxPayload)});
    }
    message->answeredEvent = CreateEventW(TRUE, FALSE);
  } catch (...) {
    message.reset();
  }
  if (!message || message->answeredEvent == nullptr) {
    answer.result = kEventOrThreadFailed;
    return finish();
  }
  void* messageHandle = Messages().Add(message);
  if (messageHandle == nullptr) {
    answer.result = kEventOrThreadFailed;
    return finish();
  }
  // The callback, window and message number are copied now, so the delivery uses them even if the
  // server record changes later. The captured shared_ptr keeps the message alive for the thread.
  HANDLE thread = CreateThread([context, messageHandle, message, kind = server->kind,
                                callback = server->callback, window = server->window,
                                windowMessage = server->windowMessage] {
    return Deliver(context, messageHandle, message, kind, callback, window, windowMessage);
  });
  // Removing the message makes its handle stop resolving, since no thread will ever deliver it.
  if (thread == nullptr) {
    Messages().Remove(messageHandle);
    answer.result = kEventOrThreadFailed;
    return finish();
  }
  DropEndedDeliveries(server->deliveries);
  // If the list cannot grow, only the handle is closed; the thread still runs and delivers.
  try {
    server->deliveries.push_back({thread, message});
  } catch (...) {
    CloseHandle(thread);
  }
  if (!message->expectsReply) return finish();

  // Without the session's timeout flag the wait has no limit.
  const DWORD timeout = (header.sessionFlags & kSessionTimeoutValid) != 0 ? header.timeout : INFINITE;
  const HANDLE waits[2] = {stopEvent, message->answeredEvent};
  // stopEvent comes first because, when both events are set, WaitForMultipleObjects reports the
  // lowest index, so stopping wins.
  const DWORD r = WaitForMultipleObjects(2, waits, FALSE, timeout);
  if (r == WAIT_OBJECT_0) {
    answer.result = kServerStopping;
  } else if (r == WAIT_TIMEOUT) {
    answer.result = kTimedOut;
  } else if (r == WAIT_OBJECT_0 + 1) {
    std::lock_guard messageLock(message->lock);
    // If the event fires without an answer stored, the reply carries the header alone.
    if (message->answered) {
      replyBytes = static_cast<DWORD>(message->reply.size());
      if (replyBytes != 0) std::memcpy(reply + kAnswerHeaderSize, message->reply.data(), replyBytes);
    }
  } else {
    // Any other wait result, such as WAIT_FAILED, ends here.
    answer.result = kSystemCallFailed;
  }
  return finish();
}

}  // namespace zk::rt
