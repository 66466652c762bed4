// Client side of the runtime's pipes: connect, send, receive and the manager
// service's procedure call.
#include "platform/clock/clock.h"
#include "platform/pipe/named_pipe.h"
#include "platform/system/identity.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "portmon/runtime/pipe_io.h"
#include "portmon/runtime/result_codes.h"
#include "product/product_build.h"

#include <unistd.h>

#include <array>
#include <vector>

namespace zk::rt {

// The name is copied out of the current build's runtime settings; ConnectToManager passes it to
// CouConnectToServer as the pipe name.
std::u16string RegistrationPipe() { return std::u16string(product::CurrentBuild().runtime.registrationPipe); }

// Fills `buffer` from one message of a pipe in message read mode, where ReadFile fails with
// ERROR_MORE_DATA while the message goes on. Example: a 16-byte buffer and a 40-byte message give
// one partial read of 16, then the rest is drained, *received is 16 and the outcome is kSurplus.
RecvOutcome RecvMessage(HANDLE pipe, std::span<BYTE> buffer, DWORD* received) {
  DWORD total = 0;
  *received = 0;
  for (;;) {
    DWORD n = 0;
    // Only the unused tail is offered, because the loop continues only while total is below the
    // buffer's size.
    const auto left = static_cast<DWORD>(buffer.size() - total);
    if (pipe::ReadFile(pipe, buffer.data() + total, left, &n, nullptr)) {
      *received = total + n;
      return RecvOutcome::kWhole;
    }
    // Any other error ends the read, and *received keeps the bytes gathered before it.
    if (GetLastError() != ERROR_MORE_DATA) {
      *received = total;
      CouSetLastError(kReadFailed);
      return RecvOutcome::kBroken;
    }
    total += n;
    if (total < buffer.size()) continue;
    *received = total;
    // The buffer is full and the message goes on: drop the rest.
    std::array<BYTE, 512> sink;
    // Each 512-byte piece fails with ERROR_MORE_DATA until the last one, whose successful read
    // ends the message.
    for (;;) {
      if (pipe::ReadFile(pipe, sink.data(), sink.size(), &n, nullptr)) return RecvOutcome::kSurplus;
      if (GetLastError() != ERROR_MORE_DATA) {
        CouSetLastError(kReadFailed);
        return RecvOutcome::kBroken;
      }
    }
  }
}

HANDLE ConnectToManager(const std::u16string& host) {
  HANDLE pipe = CouConnectToServer(host.c_str(), RegistrationPipe().c_str());
  if (pipe == INVALID_HANDLE_VALUE) return pipe;
  // Any user may serve a pipe of that name while no service does: only
  // root's, or this user's own, is a manager to speak to.
  const auto peer = pipe::PeerOf(pipe);
  // An empty PeerOf result counts as a refusal, like a peer of any other user.
  if (peer && (peer->userId == 0 || peer->userId == ::geteuid())) return pipe;
  CloseHandle(pipe);
  CouSetLastError(kConnectFailed);
  return INVALID_HANDLE_VALUE;
}

// Both INVALID_HANDLE_VALUE and nullptr mean there is no connection yet. After a failure that is
// not a closed peer, *pipe stays open and the caller must close it.
bool WriteWithReconnect(HANDLE* pipe, const std::u16string& host, std::span<const BYTE> request) {
  for (int attempt = 0; attempt < kReconnectTries; ++attempt) {
    if (*pipe == INVALID_HANDLE_VALUE || *pipe == nullptr) {
      *pipe = ConnectToManager(host);
      if (*pipe == INVALID_HANDLE_VALUE) return false;
    }
    DWORD written = 0;
    if (pipe::WriteFile(*pipe, request.data(), static_cast<DWORD>(request.size()), &written, nullptr) &&
        written == request.size()) {
      return true;
    }
    const DWORD error = GetLastError();
    // These two errors mean the peer has closed its end, so the handle is dropped and the next try
    // reconnects. Any other error stops at once.
    if (error != ERROR_NO_DATA && error != ERROR_PIPE_NOT_CONNECTED) {
      CouSetLastError(kWriteFailed);
      return false;
    }
    CloseHandle(*pipe);
    *pipe = INVALID_HANDLE_VALUE;
  }
  CouSetLastError(kWriteFailed);
  return false;
}

}  // namespace zk::rt

using namespace zk::rt;

HANDLE CouConnectToServer(const WCHAR* host, const WCHAR* pipeName) {
  std::u16string path = u"\\\\";
  path += (host == nullptr || host[0] == u'\0') ? std::u16string(u".") : std::u16string(host);
  path += u"\\pipe\\";
  if (pipeName != nullptr) path += pipeName;
  // A busy pipe is waited for up to kBusyWaitMs in all: an instance that
  // frees up may be taken by another client first, so one wait and one more
  // try would fail callers that a moment later would have got in.
  const std::uint64_t deadline = zk::CurrentClock().TickMs() + kBusyWaitMs;
  for (;;) {
    HANDLE pipe = zk::pipe::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                                        nullptr);
    if (pipe != INVALID_HANDLE_VALUE) {
      // Message read mode is what lets RecvMessage see ERROR_MORE_DATA for a message longer than
      // its buffer. If the mode cannot be set, the handle is closed and the connect fails.
      DWORD mode = PIPE_READMODE_MESSAGE;
      if (SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr)) return pipe;
      CloseHandle(pipe);
      break;
    }
    const std::uint64_t now = zk::CurrentClock().TickMs();
    // Only a busy pipe is retried, and WaitNamedPipeW gets just the time left. Example: after 3000
    // ms it waits at most 7000 ms.
    if (GetLastError() != ERROR_PIPE_BUSY || now >= deadline ||
        !WaitNamedPipeW(path.c_str(), static_cast<DWORD>(deadline - now))) {
      break;
    }
    PauseBeforeRetry(deadline);
  }
  CouSetLastError(kConnectFailed);
  return INVALID_HANDLE_VALUE;
}

BOOL CouSendData(HANDLE pipe, BYTE* data, DWORD length) {
  DWORD written = 0;
  // A short write counts as a failure, just like a failed one.
  if (!zk::pipe::WriteFile(pipe, data, length, &written, nullptr) || written != length) {
    CouSetLastError(kWriteFailed);
    return FALSE;
  }
  return TRUE;
}

BOOL CouRecvData(HANDLE pipe, BYTE* buffer, DWORD length, DWORD* received) {
  DWORD count = 0;
  const RecvOutcome outcome = RecvMessage(pipe, {buffer, length}, &count);
  if (received != nullptr) *received = count;
  // kSurplus counts as success: the caller gets a full buffer, and the rest of the message has
  // been dropped.
  return outcome != RecvOutcome::kBroken;
}

DWORD CouServerProcEx(DWORD) { return kServerProcResult; }

// Each call opens its own connection to this computer's manager, sends one request header, and
// reads one answer header. Every failure returns 0xFFFFFFFF.
DWORD CouCallServerProcEx(DWORD argument) {
  std::array<BYTE, kRequestHeaderSize> request{};
  Request header;
  header.command = static_cast<DWORD>(Command::kProcedure);
  header.argument = argument;
  EncodeRequest(header, std::span<std::uint8_t, kRequestHeaderSize>(request));
  HANDLE pipe = INVALID_HANDLE_VALUE;
  if (!WriteWithReconnect(&pipe, u"", request)) {
    if (pipe != INVALID_HANDLE_VALUE) CloseHandle(pipe);
    return 0xFFFFFFFF;
  }
  std::array<BYTE, kAnswerHeaderSize> answer{};
  DWORD received = 0;
  const RecvOutcome outcome = RecvMessage(pipe, answer, &received);
  DWORD result = 0xFFFFFFFF;
  // Only a whole answer of exactly kAnswerHeaderSize bytes with a valid header is decoded. A short
  // or overlong answer sets kBadAnswer, while a broken read keeps RecvMessage's read error.
  if (outcome == RecvOutcome::kWhole && received == kAnswerHeaderSize && AnswerHeaderValid(answer)) {
    result = DecodeAnswer(std::span<const std::uint8_t, kAnswerHeaderSize>(answer)).result;
  } else if (outcome != RecvOutcome::kBroken) {
    CouSetLastError(kBadAnswer);
  }
  // The handle is closed on every path once the write has succeeded.
  if (!CloseHandle(pipe)) CouSetLastError(kCloseFailed);
  return result;
}
