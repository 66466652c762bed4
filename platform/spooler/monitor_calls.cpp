/*
 * Implements the Win32 calls a port monitor makes back into the spooler. SetJobW checks the
 * handle, level, printer and user, then moves the job through the port side using the job
 * functions of jobs_internal.h. The other calls log to the monitor event log and answer with fixed
 * or sysroot-derived values. No call shows a message or changes the thread's identity.
 */
#include "platform/spooler/monitor_calls.h"

#include "platform/loader/loader.h"
#include "platform/spooler/job_files.h"
#include "platform/spooler/jobs_internal.h"
#include "platform/spooler/monitor_events.h"
#include "platform/spooler/printer_handle.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/case_fold.h"
#include "platform/text/utf.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

#include <cstring>
#include <string>

namespace {

using namespace zk::spooler;

// A null text is logged as "(null)" so that log lines still show where a text was missing.
std::string Text(const WCHAR* text) { return text == nullptr ? "(null)" : zk::text::Narrow(text); }

// The token of a thread that reverted to the spooler.
class ImpersonationToken final : public zk::sync::KernelObject {};

// Only names commands for the log; an unknown command logs as "?" and SetJobW's default case
// rejects it.
const char* CommandName(DWORD command) {
  switch (command) {
    case JOB_CONTROL_PAUSE: return "PAUSE";
    case JOB_CONTROL_RESUME: return "RESUME";
    case JOB_CONTROL_CANCEL: return "CANCEL";
    case JOB_CONTROL_RESTART: return "RESTART";
    case JOB_CONTROL_DELETE: return "DELETE";
    case JOB_CONTROL_SENT_TO_PRINTER: return "SENT_TO_PRINTER";
    case JOB_CONTROL_LAST_PAGE_EJECTED: return "LAST_PAGE_EJECTED";
    default: return "?";
  }
}

}  // namespace

// Needs only read rights on the handle, level 0, and a job whose printer matches the handle's
// printer name ignoring case; the job data argument is never read.
BOOL SetJobW(HANDLE printer, DWORD jobId, DWORD level, BYTE* /*job*/, DWORD command) {
  LogMonitorEvent("SetJobW job=" + std::to_string(jobId) + " command=" + CommandName(command));
  const auto record = detail::HandlePrinter(printer, detail::kReadRights);
  if (!record) return FALSE;
  if (level != 0) return FailWith(ERROR_INVALID_LEVEL);
  const auto job = detail::FindJob(jobId);
  if (!job || !zk::text::EqualsNoCase(job->printer, record->name)) return FailWith(ERROR_INVALID_PARAMETER);
  // Another user's job is seen, never changed (root may change any).
  if (command != JOB_CONTROL_LAST_PAGE_EJECTED && !detail::MayAdminister(*job)) return FailWith(ERROR_ACCESS_DENIED);
  switch (command) {
    case JOB_CONTROL_CANCEL:
    case JOB_CONTROL_DELETE:
      // Cancel and delete both go through DeleteJob, whose nonzero error code becomes the last
      // error.
      if (const DWORD error = detail::DeleteJob(jobId)) return FailWith(error);
      return TRUE;
    case JOB_CONTROL_RESTART: {
      // This process despools it now: claimed before it waits again. Only
      // a job in error is claimed anew: any other may have its thread.
      if (job->state != JobState::kError) return FailWith(ERROR_INVALID_PARAMETER);
      // Without a renewed claim RequeueJob is skipped, so the job stays in error; a job that left
      // error meanwhile also fails the requeue, and both cases give ERROR_INVALID_PARAMETER.
      auto claim = detail::JobClaim::Renew(*job);
      const auto requeued = claim ? detail::RequeueJob(jobId) : std::nullopt;
      if (!requeued) return FailWith(ERROR_INVALID_PARAMETER);
      // Nothing can take it now (its port or monitor is gone): back in
      // error, where a later restart finds it.
      if (!detail::OnJobSpooled(*requeued, std::move(*claim))) detail::MarkJobError(jobId);
      return TRUE;
    }
    case JOB_CONTROL_SENT_TO_PRINTER:
      // Only a job at its port can have been sent.
      if (!detail::MarkSent(jobId)) return FailWith(ERROR_INVALID_PARAMETER);
      return TRUE;
    // Accepted for any user, since the rights check above skips it, and it changes nothing.
    case JOB_CONTROL_LAST_PAGE_EJECTED:
      return TRUE;
    default:
      return FailWith(ERROR_INVALID_PARAMETER);
  }
}

// Level 3 only; the port's status is logged and kept nowhere.
BOOL SetPortW(const WCHAR* /*serverName*/, const WCHAR* portName, DWORD level, BYTE* portInfo) {
  if (level != 3) return FailWith(ERROR_INVALID_LEVEL);
  if (portName == nullptr || portInfo == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
  const auto& info = *reinterpret_cast<const PORT_INFO_3W*>(portInfo);
  LogMonitorEvent("SetPortW port=" + Text(portName) + " status=" + std::to_string(info.dwStatus) +
                  " text=" + Text(info.pszStatus) + " severity=" + std::to_string(info.dwSeverity));
  return TRUE;
}

// Hands out a new handle to a fresh token object.
HANDLE RevertToPrinterSelf() {
  LogMonitorEvent("RevertToPrinterSelf");
  return zk::sync::OpenHandle(std::make_shared<ImpersonationToken>());
}

// Takes only handles of that token type and closes them, so each token serves one revert and
// impersonate pair.
BOOL ImpersonatePrinterClient(HANDLE token) {
  LogMonitorEvent("ImpersonatePrinterClient");
  if (!zk::sync::ObjectAs<ImpersonationToken>(token)) return FALSE;
  return CloseHandle(token);
}

// The result ends in a backslash. For a temp directory "C:\Temp" the path is 8 characters: a
// buffer of 8 or fewer gets nothing and 9 is returned (terminator counted), while 9 or more
// receives the path and its terminator and 8 is returned.
DWORD GetTempPathW(DWORD bufferLength, WCHAR* buffer) {
  LogMonitorEvent("GetTempPathW");
  const std::u16string path = zk::sysroot::TempDirectory() + u"\\";
  if (buffer == nullptr || bufferLength <= path.size()) return static_cast<DWORD>(path.size() + 1);
  std::memcpy(buffer, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
  return static_cast<DWORD>(path.size());
}

int LoadStringW(HMODULE module, UINT id, WCHAR* buffer, int bufferMax) {
  LogMonitorEvent("LoadStringW id=" + std::to_string(id));
  if (buffer == nullptr || bufferMax <= 0) return FailWith(ERROR_INVALID_PARAMETER);
  // Cleared first, so a failed lookup leaves an empty string.
  buffer[0] = 0;
  const auto table = reinterpret_cast<ZkStringTableProc>(GetProcAddress(module, "ZkStringTable"));
  if (table != nullptr) {
    // The module's table ends at the first entry with a null text.
    for (const ZkStringResource* entry = table(); entry->text != nullptr; ++entry) {
      if (entry->id != id) continue;
      const std::u16string_view text(entry->text);
      // Long texts are cut to fit: with bufferMax 4, "Hello" becomes "Hel" and 3 is returned.
      const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(bufferMax) - 1);
      std::memcpy(buffer, text.data(), n * sizeof(WCHAR));
      buffer[n] = 0;
      return static_cast<int>(n);
    }
  }
  return FailWith(ERROR_RESOURCE_NAME_NOT_FOUND);
}

void OutputDebugStringW(const WCHAR* text) { LogMonitorEvent("OutputDebugStringW " + Text(text)); }

// Always reports the same two sessions: session 0 disconnected and session 1 active.
BOOL WTSEnumerateSessionsW(HANDLE /*server*/, DWORD reserved, DWORD version, WTS_SESSION_INFOW** sessions,
                           DWORD* count) {
  LogMonitorEvent("WTSEnumerateSessionsW");
  if (reserved != 0 || version != 1 || sessions == nullptr || count == nullptr) {
    return FailWith(ERROR_INVALID_PARAMETER);
  }
  // The services' session 0 and the user at the console.
  static const WCHAR kServices[] = u"Services";
  static const WCHAR kConsole[] = u"Console";
  // The names are static, so only the array is allocated; it must go back through WTSFreeMemory,
  // which frees it with delete[].
  auto* list = new (std::nothrow) WTS_SESSION_INFOW[2]{
      {0, const_cast<WCHAR*>(kServices), WTSDisconnected},
      {1, const_cast<WCHAR*>(kConsole), WTSActive},
  };
  if (list == nullptr) return FailWith(ERROR_NOT_ENOUGH_MEMORY);
  *sessions = list;
  *count = 2;
  return TRUE;
}

void WTSFreeMemory(void* memory) { delete[] static_cast<WTS_SESSION_INFOW*>(memory); }

BOOL WTSSendMessageW(HANDLE /*server*/, DWORD sessionId, const WCHAR* title, DWORD titleBytes, const WCHAR* message,
                     DWORD messageBytes, DWORD style, DWORD timeoutSeconds, DWORD* response, BOOL wait) {
  if (title == nullptr || message == nullptr || response == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
  // Lengths come in bytes and are halved into characters; an odd last byte is dropped.
  const std::u16string_view titleText(title, titleBytes / sizeof(WCHAR));
  const std::u16string_view messageText(message, messageBytes / sizeof(WCHAR));
  // The session id is logged as signed, so 0xFFFFFFFF shows as -1.
  LogMonitorEvent("WTSSendMessageW session=" + std::to_string(static_cast<long long>(static_cast<int>(sessionId))) +
                  " style=" + std::to_string(style) + " timeout=" + std::to_string(timeoutSeconds) +
                  " wait=" + std::to_string(wait) + " title=" + zk::text::Narrow(titleText) +
                  " text=" + zk::text::Narrow(messageText));
  *response = wait ? IDOK : IDASYNC;
  return TRUE;
}
