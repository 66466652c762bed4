#include "portmon/manager/manager_service.h"

#include "platform/clock/clock.h"
#include "platform/pipe/named_pipe.h"
#include "platform/sync/event.h"
#include "platform/sync/wait.h"
#include "platform/system/identity.h"
#include "platform/text/case_fold.h"
#include "platform/text/utf.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "portmon/manager/server_link.h"
#include "portmon/runtime/pipe_io.h"
#include "portmon/runtime/pipe_listener.h"
#include "portmon/runtime/result_codes.h"
#include "portmon/runtime/rtou.h"
#include "product/product_build.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <random>

namespace zk::manager {
namespace {

using namespace zk::rt;

constexpr DWORD kListenerInstances = 4;
constexpr DWORD kListenerWorkers = 63;
constexpr DWORD kPipeTimeoutMs = 10000;
// The manager's own clients: a connection waiting for its next request
// holds a worker only while others are to spare, and one that does not take
// its answer within this time is ended, so neither can keep the service
// from the others or from stopping.
constexpr DWORD kReplyTakeBoundMs = 30000;

std::u16string RegistrationPipePath() {
  return u"\\\\.\\pipe\\" + std::u16string(product::CurrentBuild().runtime.registrationPipe);
}

std::u16string PipePrefix() {
  // The service's process id and a random word: names of an earlier run,
  // or guesses by another user, do not meet the names this run hands out.
  std::random_device random;
  char word[9];
  std::snprintf(word, sizeof word, "%08x", static_cast<unsigned>(random()));
  return std::u16string(product::CurrentBuild().runtime.serviceName) + u"." +
         text::Widen(std::to_string(::getpid())) + u"." + text::Widen(word);
}

int ListenerCallback(OU_PIPE_CLINENT_INFO_tag* connection, BYTE* request, DWORD requestLength, BYTE* reply,
                     DWORD replyCapacity, DWORD* replyLength, void* context, HANDLE);

}  // namespace

ManagerService::ManagerService(DWORD forwardBoundMs) : table_(PipePrefix()), forwardBoundMs_(forwardBoundMs) {}

ManagerService::~ManagerService() = default;

std::unique_ptr<ServerLink> ManagerService::TakeIdle(std::uint64_t sequence) {
  std::lock_guard guard(idleLock_);
  const auto found = idle_.find(sequence);
  if (found == idle_.end()) return nullptr;
  auto link = std::move(found->second);
  idle_.erase(found);
  return link;
}

void ManagerService::KeepIdle(std::uint64_t sequence, std::unique_ptr<ServerLink> link) {
  std::lock_guard guard(idleLock_);
  // One idle link per registration: it holds one of the server's workers.
  idle_.try_emplace(sequence, std::move(link));
}

void ManagerService::DropIdleOfGone() {
  std::lock_guard guard(idleLock_);
  std::erase_if(idle_, [&](const auto& entry) { return !table_.Has(entry.first); });
}

void ManagerService::DropAllIdle() {
  std::lock_guard guard(idleLock_);
  idle_.clear();
}

ManagerService::Exchange ManagerService::ExchangeOn(ServerLink& link, std::span<const BYTE> request,
                                                    std::span<BYTE> reply, std::uint64_t deadline, DWORD* length) {
  DWORD count = 0;
  if (!link.Write(request, &count, deadline) || count != request.size()) {
    // Closed at once (the server is stopping or full): nothing went out.
    return GetLastError() == ERROR_SEM_TIMEOUT ? Exchange::kFailed : Exchange::kNotSent;
  }
  if (!link.Read(reply, &count, deadline)) return Exchange::kFailed;  // a longer answer too
  if (count < kAnswerHeaderSize || !AnswerHeaderValid(reply.first(count))) return Exchange::kFailed;
  *length = count;
  return Exchange::kAnswered;
}

ManagerService::Delivery ManagerService::DeliverTo(const Registration& target, std::span<const BYTE> request,
                                                   std::span<BYTE> reply, std::uint64_t deadline, DWORD* length) {
  const std::u16string path = u"\\\\.\\pipe\\" + target.pipeName;
  // The connection of an earlier message first; the server may have closed
  // it since (stopping, or ending that worker), which the write tells.
  std::unique_ptr<ServerLink> link = TakeIdle(target.sequence);
  // Until the request has gone out a failed try is tried again, within the
  // bound; once it has, the server may be acting on it, so it is not sent twice.
  while (CurrentClock().TickMs() < deadline) {
    if (!link) {
      link = std::make_unique<ServerLink>(path, deadline);
      if (!link->Open()) {
        link.reset();
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) return Delivery::kGone;
        if (error != ERROR_PIPE_BUSY) return Delivery::kFailed;
        // Every instance busy: wait for one within what is left of the bound.
        if (!WaitNamedPipeW(path.c_str(), RemainingMs(deadline))) {
          if (GetLastError() == ERROR_FILE_NOT_FOUND) return Delivery::kGone;
        } else {
          rt::PauseBeforeRetry(deadline);
        }
        continue;
      }
      // The pipe must be served by the registrant itself.
      const auto peer = pipe::PeerOf(link->Pipe());
      if (!peer || peer->processId != target.processId || peer->userId != target.userId) return Delivery::kGone;
    }
    switch (ExchangeOn(*link, request, reply, deadline, length)) {
      case Exchange::kAnswered:
        KeepIdle(target.sequence, std::move(link));
        return Delivery::kDone;
      case Exchange::kFailed:
        return Delivery::kFailed;
      case Exchange::kNotSent:
        link.reset();
        break;
    }
  }
  return Delivery::kFailed;
}

DWORD ManagerService::Forward(const std::vector<Registration>& targets, std::span<const BYTE> request,
                              std::span<BYTE> reply, DWORD* length) {
  const std::uint64_t deadline = CurrentClock().TickMs() + forwardBoundMs_;
  DropIdleOfGone();  // the links of registrations found dead meanwhile
  for (const Registration& target : targets) {
    switch (DeliverTo(target, request, reply, deadline, length)) {
      case Delivery::kDone:
        return kOk;
      case Delivery::kGone:
        table_.Drop(target.sequence);  // falls through to the next registration
        DropIdleOfGone();
        break;
      case Delivery::kFailed:
        return kNotDelivered;
    }
  }
  return kNotDelivered;
}

std::optional<DWORD> ManagerService::Handle(const Caller& caller, std::span<const BYTE> request,
                                            std::span<BYTE> reply) {
  if (!RequestHeaderValid(request) || reply.size() < kAnswerHeaderSize) return std::nullopt;
  const Request header = DecodeRequest(request.first<kRequestHeaderSize>());
  const auto answerHeader = reply.first<kAnswerHeaderSize>();
  Answer answer;
  const auto nameValid = [&] { return !header.serverName.empty() && header.serverName.size() <= kServerNameChars; };
  switch (static_cast<Command>(header.command)) {
    case Command::kRegister:
      if (!nameValid()) {
        answer.result = kBadServerName;
      } else {
        answer.pipeName = table_.Register(header.serverName, caller.processId, caller.userName, caller.userId);
      }
      break;
    case Command::kUnregister:
      answer.result = table_.Unregister(header.serverName, caller.processId, caller.userName) ? kOk : kNotRegistrant;
      DropIdleOfGone();
      break;
    case Command::kProcedure:
      answer.result = CouServerProcEx(header.argument);
      break;
    case Command::kMessage: {
      const std::size_t payload = request.size() - kRequestHeaderSize;
      if (!nameValid()) {
        answer.result = kBadServerName;
        break;
      }
      if (payload == 0 || payload > kMaxPayload) {
        answer.result = kBadLength;
        break;
      }
      // A message goes to a server of the sender's own user; only root may
      // name another user's, so no user reaches another's desktop.
      const bool otherUser =
          !header.userName.empty() && text::FoldCase(header.userName) != text::FoldCase(caller.userName);
      if (otherUser && caller.userId != 0) {
        answer.result = kAccessDenied;
        break;
      }
      const auto targets = otherUser ? table_.Candidates(header.serverName, header.userName)
                                     : table_.CandidatesOf(header.serverName, caller.userId);
      if (targets.empty()) {
        answer.result = kNotDelivered;
        break;
      }
      // The server learns the sender from the kernel's word, never from
      // what the sender wrote.
      std::array<BYTE, kMaxRequest> relayed;
      std::copy(request.begin(), request.end(), relayed.begin());
      SetRequestSender(std::span<std::uint8_t, kRequestHeaderSize>(relayed.data(), kRequestHeaderSize),
                       static_cast<DWORD>(caller.processId), static_cast<DWORD>(caller.userId));
      // The most the sender reads back, and never more than this reply buffer.
      const std::size_t expected =
          kAnswerHeaderSize + (header.posted != 0 ? 0 : std::min<std::size_t>(header.replyCapacity, kMaxPayload));
      DWORD length = 0;
      answer.result = Forward(targets, std::span<const BYTE>(relayed.data(), request.size()),
                              reply.first(std::min(expected, reply.size())), &length);
      if (answer.result == kOk) return length;
      break;
    }
    default:
      answer.result = kBadHeader;
      break;
  }
  EncodeAnswer(answer, answerHeader);
  return static_cast<DWORD>(kAnswerHeaderSize);
}

bool ManagerService::Run(HANDLE stopEvent, const std::function<void()>& ready) {
  const std::u16string path = RegistrationPipePath();
  OU_PIPE_LISTENER_INFO_tag* listener =
      CouPipeListenerInit(path.c_str(), static_cast<DWORD>(kMaxRequest), kListenerInstances, kListenerWorkers,
                          kPipeTimeoutMs, stopEvent, &ListenerCallback, this);
  if (listener == nullptr) return false;
  listener->parkIdle = true;
  listener->writeBoundMs = kReplyTakeBoundMs;
  if (ready) ready();
  const BOOL stopped = CouPipeListenerWaitProc(listener);
  CouPipeListenerDestroy(listener, kPipeTimeoutMs);
  DropAllIdle();  // frees the servers' workers they held
  return stopped != FALSE;
}

namespace {

int ListenerCallback(OU_PIPE_CLINENT_INFO_tag* connection, BYTE* request, DWORD requestLength, BYTE* reply,
                     DWORD replyCapacity, DWORD* replyLength, void* context, HANDLE) {
  const auto peer = pipe::PeerOf(connection->pipe);
  if (!peer) return 0;
  Caller caller{peer->processId, peer->userId, pipe::PeerUserNameOf(connection->pipe).value_or(u"")};
  auto* service = static_cast<ManagerService*>(context);
  const auto length = service->Handle(caller, {request, requestLength}, {reply, replyCapacity});
  if (!length) return 0;
  *replyLength = *length;
  return 1;
}

}  // namespace
}  // namespace zk::manager
