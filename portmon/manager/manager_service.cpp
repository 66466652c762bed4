#include "portmon/manager/manager_service.h"

#include "platform/pipe/named_pipe.h"
#include "platform/sync/event.h"
#include "platform/sync/wait.h"
#include "platform/system/identity.h"
#include "platform/text/utf.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "portmon/runtime/pipe_listener.h"
#include "portmon/runtime/result_codes.h"
#include "portmon/runtime/rtou.h"
#include "product/product_build.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace zk::manager {
namespace {

using namespace zk::rt;

constexpr DWORD kListenerInstances = 4;
constexpr DWORD kListenerWorkers = 63;
constexpr DWORD kPipeTimeoutMs = 10000;
constexpr int kForwardTries = 3;

std::u16string RegistrationPipePath() {
  return u"\\\\.\\pipe\\" + std::u16string(product::CurrentBuild().runtime.registrationPipe);
}

std::u16string PipePrefix() {
  return std::u16string(product::CurrentBuild().runtime.serviceName) + u"." + text::Widen(std::to_string(::getpid()));
}

// The connection to a registered server that one worker (one sender's
// connection) uses; it ends with the worker's thread.
struct ForwardLink {
  std::u16string pipeName;
  HANDLE pipe = INVALID_HANDLE_VALUE;
  HANDLE event = nullptr;

  void Close() {
    if (pipe != INVALID_HANDLE_VALUE) CloseHandle(pipe);
    pipe = INVALID_HANDLE_VALUE;
    pipeName.clear();
  }
  ~ForwardLink() {
    Close();
    if (event != nullptr) CloseHandle(event);
  }
};

thread_local ForwardLink link;

bool OpenLink(const std::u16string& pipeName) {
  link.Close();
  if (link.event == nullptr) link.event = CreateEventW(TRUE, FALSE);
  if (link.event == nullptr) return false;
  const std::u16string path = u"\\\\.\\pipe\\" + pipeName;
  link.pipe = pipe::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OVERLAPPED, nullptr);
  if (link.pipe == INVALID_HANDLE_VALUE && GetLastError() == ERROR_PIPE_BUSY &&
      WaitNamedPipeW(path.c_str(), kPipeTimeoutMs)) {
    link.pipe = pipe::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OVERLAPPED, nullptr);
  }
  if (link.pipe == INVALID_HANDLE_VALUE) return false;
  link.pipeName = pipeName;
  return true;
}

// One read on the link, bounded. nullopt: failed or timed out (the link is
// then closed); else the outcome and the count.
enum class Read { kWhole, kMore, kFailed };
Read ReadBounded(std::span<BYTE> buffer, DWORD boundMs, DWORD* count) {
  OVERLAPPED overlapped{};
  overlapped.hEvent = link.event;
  *count = 0;
  if (!pipe::ReadFile(link.pipe, buffer.data(), static_cast<DWORD>(buffer.size()), nullptr, &overlapped) &&
      GetLastError() == ERROR_IO_PENDING) {
    if (WaitForSingleObject(link.event, boundMs) != WAIT_OBJECT_0) {
      pipe::CancelIo(link.pipe);
      return Read::kFailed;
    }
  }
  if (pipe::GetOverlappedResult(link.pipe, &overlapped, count, TRUE)) return Read::kWhole;
  return GetLastError() == ERROR_MORE_DATA ? Read::kMore : Read::kFailed;
}

int ListenerCallback(OU_PIPE_CLINENT_INFO_tag* connection, BYTE* request, DWORD requestLength, BYTE* reply,
                     DWORD replyCapacity, DWORD* replyLength, void* context, HANDLE);

}  // namespace

ManagerService::ManagerService(DWORD forwardBoundMs) : table_(PipePrefix()), forwardBoundMs_(forwardBoundMs) {}

DWORD ManagerService::Forward(const Registration& target, std::span<const BYTE> request, std::span<BYTE> reply,
                              DWORD* length) {
  bool written = false;
  for (int attempt = 0; attempt < kForwardTries && !written; ++attempt) {
    if (link.pipe == INVALID_HANDLE_VALUE || link.pipeName != target.pipeName) {
      if (!OpenLink(target.pipeName)) return kNotDelivered;
    }
    DWORD count = 0;
    written = pipe::WriteFile(link.pipe, request.data(), static_cast<DWORD>(request.size()), &count, nullptr) &&
              count == request.size();
    // The server may have ended the connection since the last message.
    if (!written) link.Close();
  }
  if (!written) return kNotDelivered;
  DWORD count = 0;
  const Read outcome = ReadBounded(reply, forwardBoundMs_, &count);
  if (outcome == Read::kMore) {
    // Longer than the sender accepts: drop the rest, answer for the server.
    std::array<BYTE, 512> sink;
    DWORD ignored = 0;
    while (ReadBounded(sink, forwardBoundMs_, &ignored) == Read::kMore) {
    }
    link.Close();
    return kNotDelivered;
  }
  if (outcome == Read::kFailed || count < kAnswerHeaderSize || !AnswerHeaderValid(reply.first(count))) {
    link.Close();
    return kNotDelivered;
  }
  *length = count;
  return kOk;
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
        answer.pipeName = table_.Register(header.serverName, caller.processId, caller.userName);
      }
      break;
    case Command::kUnregister:
      answer.result = table_.Unregister(header.serverName, caller.processId, caller.userName) ? kOk : kNotRegistrant;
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
      const auto target = table_.Route(header.serverName);
      if (!target) {
        answer.result = kNotDelivered;
        break;
      }
      // The most the sender reads back, and never more than this reply buffer.
      const std::size_t expected =
          kAnswerHeaderSize + (header.posted != 0 ? 0 : std::min<std::size_t>(header.replyCapacity, kMaxPayload));
      DWORD length = 0;
      answer.result = Forward(*target, request, reply.first(std::min(expected, reply.size())), &length);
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
  if (ready) ready();
  const BOOL stopped = CouPipeListenerWaitProc(listener);
  CouPipeListenerDestroy(listener, kPipeTimeoutMs);
  return stopped != FALSE;
}

namespace {

int ListenerCallback(OU_PIPE_CLINENT_INFO_tag* connection, BYTE* request, DWORD requestLength, BYTE* reply,
                     DWORD replyCapacity, DWORD* replyLength, void* context, HANDLE) {
  const auto peer = pipe::PeerOf(connection->pipe);
  if (!peer) return 0;
  Caller caller{peer->processId, pipe::UserNameOf(peer->userId).value_or(u"")};
  auto* service = static_cast<ManagerService*>(context);
  const auto length = service->Handle(caller, {request, requestLength}, {reply, replyCapacity});
  if (!length) return 0;
  *replyLength = *length;
  return 1;
}

}  // namespace
}  // namespace zk::manager
