// Sessions: a connection to a host's registration pipe through which
// messages reach a named server and its answers come back.
#include "platform/pipe/named_pipe.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/spooler.h"
#include "platform/system/identity.h"
#include "platform/win32/errors.h"
#include "portmon/runtime/entry_guard.h"
#include "portmon/runtime/live_records.h"
#include "portmon/runtime/pipe_io.h"
#include "portmon/runtime/result_codes.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace zk::rt;

namespace {

// OU_SESSION_INFO
struct SessionRecord {
  // Magic values and size bracket the record; Intact checks all three before a close accepts the
  // handle.
  static constexpr DWORD kMagic1 = 0x12342001, kMagic2 = 0x12342002;
  DWORD magic1 = kMagic1;
  DWORD size = sizeof(SessionRecord);
  std::u16string serverName;
  DWORD flags = 0;
  std::u16string printerName;
  std::u16string userName;
  std::u16string host;  // empty: this computer
  DWORD jobId = 0;
  // Invalid until connected; WriteWithReconnect may replace it, so it is passed by address.
  HANDLE pipe = INVALID_HANDLE_VALUE;
  // Copied into every request; RtouSetTimeout changes it for later exchanges.
  DWORD timeout = kNoTimeout;
  // One buffer for both directions: each request is built here and its answer read back into it,
  // so a reply must be copied out before the next exchange on the session.
  std::array<BYTE, kMaxRequest> buffer{};
  DWORD magic2 = kMagic2;

  bool Intact() const { return magic1 == kMagic1 && size == sizeof(SessionRecord) && magic2 == kMagic2; }
};

LiveRecords<SessionRecord>& Sessions() { return ImmortalRecords<SessionRecord>(); }

std::u16string Text(const WCHAR* text) { return text == nullptr ? std::u16string() : std::u16string(text); }

// Normalises the target and connects: a host naming this computer is stored empty, the user name
// is cut to kUserNameChars characters, and a failed connect or table insert leaves no record
// behind.
HANDLE OpenSession(const EntryGuard& entry, const WCHAR* serverName, DWORD flags, std::u16string host,
                   std::u16string user, std::u16string printer, DWORD jobId) {
  std::shared_ptr<SessionRecord> session;
  try {
    session = std::make_shared<SessionRecord>();
  } catch (...) {
    // entry.Fail sets the code; the comma operator then yields the null handle.
    return entry.Fail(kOutOfMemory), nullptr;
  }
  session->serverName = serverName;
  session->flags = flags;
  session->host = CouIsLocalComputer(host.c_str()) ? std::u16string() : std::move(host);
  session->userName = user.substr(0, kUserNameChars);
  session->printerName = std::move(printer);
  session->jobId = jobId;
  session->pipe = ConnectToManager(session->host);
  if (session->pipe == INVALID_HANDLE_VALUE) return entry.Fail(kConnectFailed), nullptr;
  void* handle = Sessions().Add(session);
  if (handle == nullptr) {
    CloseHandle(session->pipe);
    return entry.Fail(kOutOfMemory), nullptr;
  }
  return entry.Succeed(handle);
}

bool ServerNameValid(const WCHAR* name) {
  // A null name or one longer than kServerNameChars is refused.
  return name != nullptr && std::char_traits<char16_t>::length(name) <= kServerNameChars;
}

// Writes one message and reads its answer; returns the reply length.
std::optional<DWORD> Exchange(SessionRecord& session, const void* data, DWORD length, bool post, DWORD capacity) {
  Request request;
  request.command = static_cast<DWORD>(Command::kMessage);
  request.processId = GetCurrentProcessId();
  request.posted = post ? 1 : 0;
  request.serverName = session.serverName;
  request.userName = session.userName;
  request.timeout = session.timeout;
  request.sessionFlags = session.flags;
  // A post passes capacity 0, so only an answer header is read back below.
  request.replyCapacity = post ? 0 : capacity;
  EncodeRequest(request, std::span<std::uint8_t, kRequestHeaderSize>(session.buffer.data(), kRequestHeaderSize));
  // The payload follows the header in the session buffer; CheckedSession has already bounded
  // length by kMaxPayload.
  std::memcpy(session.buffer.data() + kRequestHeaderSize, data, length);
  if (!WriteWithReconnect(&session.pipe, session.host,
                          std::span<const BYTE>(session.buffer.data(), kRequestHeaderSize + length))) {
    return std::nullopt;
  }
  DWORD received = 0;
  const RecvOutcome outcome =
      RecvMessage(session.pipe, std::span<BYTE>(session.buffer.data(), kAnswerHeaderSize + capacity), &received);
  if (outcome == RecvOutcome::kBroken) return std::nullopt;
  // A longer answer than asked for is refused whole; its tail was drained.
  if (outcome == RecvOutcome::kSurplus || received < kAnswerHeaderSize) {
    CouSetLastError(kBadAnswer);
    return std::nullopt;
  }
  if (!AnswerHeaderValid({session.buffer.data(), received})) {
    CouSetLastError(kBadHeader);
    return std::nullopt;
  }
  const Answer answer =
      DecodeAnswer(std::span<const std::uint8_t, kAnswerHeaderSize>(session.buffer.data(), kAnswerHeaderSize));
  if (answer.result != kOk) {
    CouSetLastError(answer.result);
    return std::nullopt;
  }
  return received - static_cast<DWORD>(kAnswerHeaderSize);
}

}  // namespace

// Host and user may be null and then become empty, so the session targets this computer; the
// server name is checked before any allocation.
extern "C" HANDLE RtouOpenSessionByAddrW(const WCHAR* serverName, DWORD flags, const WCHAR* host,
                                         const WCHAR* user) {
  EntryGuard entry;
  if (!entry) return nullptr;
  if (!ServerNameValid(serverName)) return entry.Fail(kBadServerName), nullptr;
  return OpenSession(entry, serverName, flags, Text(host), Text(user), {}, 0);
}

extern "C" HANDLE RtouOpenSessionByAddrA(const char* serverName, DWORD flags, const char* host, const char* user) {
  if (!CouInitLibrary()) return nullptr;
  WCHAR* name = CouA2W(serverName);
  // Null host and user become empty strings before conversion; a null server name stays null so
  // the wide call reports it as kBadServerName.
  WCHAR* wideHost = CouA2W(host == nullptr ? "" : host);
  WCHAR* wideUser = CouA2W(user == nullptr ? "" : user);
  HANDLE session = nullptr;
  // A null result for a non-null input means the conversion failed.
  if ((name == nullptr && serverName != nullptr) || wideHost == nullptr || wideUser == nullptr) {
    CouSetLastError(kOutOfMemory);
  } else {
    session = RtouOpenSessionByAddrW(name, flags, wideHost, wideUser);
  }
  std::free(name);
  std::free(wideHost);
  std::free(wideUser);
  return session;
}

// Finds the sending user and machine from a spooler job: the first GetJobW call only asks for the
// size, and a size of 0 means the job could not be read.
extern "C" HANDLE RtouOpenSessionW(const WCHAR* serverName, DWORD flags, const WCHAR* printerName, DWORD jobId) {
  EntryGuard entry;
  if (!entry) return nullptr;
  if (!ServerNameValid(serverName)) return entry.Fail(kBadServerName), nullptr;
  if (printerName == nullptr) return entry.Fail(kBadLength), nullptr;
  HANDLE printer = nullptr;
  if (!OpenPrinterW(printerName, &printer, nullptr)) return entry.Fail(kOpenPrinterFailed), nullptr;
  DWORD needed = 0;
  GetJobW(printer, jobId, 1, nullptr, 0, &needed);
  std::vector<BYTE> info;
  try {
    info.resize(needed == 0 ? sizeof(JOB_INFO_1W) : needed);
  } catch (...) {
    ClosePrinter(printer);
    return entry.Fail(kOutOfMemory), nullptr;
  }
  if (needed == 0 || !GetJobW(printer, jobId, 1, info.data(), static_cast<DWORD>(info.size()), &needed)) {
    ClosePrinter(printer);
    return entry.Fail(kJobInfoFailed), nullptr;
  }
  JOB_INFO_1W job;
  // Copied out of the byte buffer for alignment; its string pointers still point into info, which
  // lives until the function returns.
  std::memcpy(&job, info.data(), sizeof job);
  const std::u16string user = Text(job.pUserName);
  // The spooler names the machine "\\NAME"; the pipe path wants the bare name.
  std::u16string host = Text(job.pMachineName);
  while (!host.empty() && host.front() == u'\\') host.erase(0, 1);
  // OpenSession sets the result code on every path; the printer is closed afterwards whatever it
  // returned.
  HANDLE session = OpenSession(entry, serverName, flags, host, user, printerName, jobId);
  ClosePrinter(printer);
  return session;
}

extern "C" HANDLE RtouOpenSessionA(const char* serverName, DWORD flags, const char* printerName, DWORD jobId) {
  if (!CouInitLibrary()) return nullptr;
  WCHAR* name = CouA2W(serverName);
  WCHAR* printer = CouA2W(printerName);
  // A null left by a failed conversion reaches the wide function, which reports it through its own
  // checks.
  HANDLE session = RtouOpenSessionW(name, flags, printer, jobId);
  std::free(name);
  std::free(printer);
  return session;
}

// The checks a send and a post share, in their order: the session, then
// the message. Null with the code set when one fails.
static std::shared_ptr<SessionRecord> CheckedSession(const EntryGuard& entry, HANDLE handle, const void* data,
                                                     DWORD length) {
  // Checks run handle first, then data, then a length of 1 to kMaxPayload, so a bad handle is
  // reported even when the data is also bad.
  auto session = Sessions().Find(handle);
  if (!session) return entry.Fail(kInvalidHandle), nullptr;
  if (data == nullptr) return entry.Fail(kNullArgument), nullptr;
  if (length == 0 || length > kMaxPayload) return entry.Fail(kBadLength), nullptr;
  return session;
}

extern "C" BOOL RtouSendMessage(HANDLE handle, const void* data, DWORD length, void* reply, DWORD replyCapacity,
                                DWORD* replyLength) {
  EntryGuard entry;
  if (!entry) return FALSE;
  auto session = CheckedSession(entry, handle, data, length);
  if (!session) return FALSE;
  // Reply checks follow the session checks in this order; each sets its own code.
  if (reply == nullptr) return entry.Fail(kBadReply);
  if (replyCapacity == 0 || replyCapacity > kMaxPayload) return entry.Fail(kBadReplyCapacity);
  if (replyLength == nullptr) return entry.Fail(kNullReplyLength);
  const auto got = Exchange(*session, data, length, false, replyCapacity);
  if (!got) return FALSE;
  // Copied straight from the session buffer, after the answer header, before another exchange can
  // reuse it.
  std::memcpy(reply, session->buffer.data() + kAnswerHeaderSize, *got);
  *replyLength = *got;
  return entry.Succeed();
}

extern "C" BOOL RtouPostMessage(HANDLE handle, const void* data, DWORD length) {
  EntryGuard entry;
  if (!entry) return FALSE;
  auto session = CheckedSession(entry, handle, data, length);
  if (!session) return FALSE;
  if (!Exchange(*session, data, length, true, 0)) return FALSE;
  return entry.Succeed();
}

extern "C" BOOL RtouSetTimeout(HANDLE handle, DWORD milliseconds) {
  EntryGuard entry;
  if (!entry) return FALSE;
  auto session = Sessions().Find(handle);
  if (!session) return entry.Fail(kInvalidHandle);
  // Only stored; it travels with each later request.
  session->timeout = milliseconds;
  return entry.Succeed();
}

extern "C" BOOL RtouCloseSession(HANDLE handle) {
  EntryGuard entry;
  if (!entry) return FALSE;
  // Removed from the table first, so the handle is unusable afterwards even if the checks or the
  // pipe close below fail.
  auto session = Sessions().Remove(handle);
  if (!session || !session->Intact()) return entry.Fail(kInvalidHandle);
  if (session->pipe != INVALID_HANDLE_VALUE && !CloseHandle(session->pipe)) return entry.Fail(kCloseFailed);
  return entry.Succeed();
}
