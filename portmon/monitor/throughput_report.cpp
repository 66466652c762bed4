/*
 * Builds the throughput report's text from the printer name, document name, byte count and elapsed
 * time, and shows a text to users. On systems whose reduced version code is at most
 * kVersionWindows2000 it uses a system-modal box of its own; otherwise it sends a Terminal
 * Services message to each active session.
 */
#include "portmon/monitor/throughput_report.h"

#include "platform/spooler/monitor_calls.h"
#include "platform/text/utf.h"
#include "portmon/monitor/system_modal_box.h"
#include "portmon/monitor/version_code.h"

#include <cstdio>

namespace zk::portmon {

std::u16string ThroughputText(std::u16string_view printer, std::u16string_view document, std::uint32_t bytes,
                              std::uint32_t elapsedMs) {
  char time[96];
  // Gives the time as raw milliseconds and also split into hours, minutes, seconds and
  // milliseconds. For example, 3723004 ms gives 01:02:03:004; hours are not wrapped, so 100 hours
  // or more widen that field.
  std::snprintf(time, sizeof time, "%ld milliseconds(%02d:%02d:%02d:%03d)\n", static_cast<long>(elapsedMs),
                static_cast<int>(elapsedMs / 3600000), static_cast<int>(elapsedMs / 60000 % 60),
                static_cast<int>(elapsedMs / 1000 % 60), static_cast<int>(elapsedMs % 1000));
  std::u16string text = u"PrinterName : ";
  text += printer;
  text += u"\nDocumentName : ";
  text += document;
  text += u"\nJobSize : " + text::Widen(std::to_string(static_cast<long>(bytes)));
  text += u"\nTime : " + text::Widen(time);
  return text;
}

DWORD ShowSessionMessage(std::u16string_view text) {
  // WTSSendMessageW takes its lengths in bytes, so each UTF-16 character counts twice.
  const auto bytes = [](std::u16string_view s) { return static_cast<DWORD>(s.size() * sizeof(WCHAR)); };
  const std::u16string title(kThroughputTitle);
  const std::u16string message(text);
  // Each send overwrites this, so the value returned is the response from the last session sent
  // to.
  DWORD response = 0;
  auto send = [&](DWORD session) {
    WTSSendMessageW(WTS_CURRENT_SERVER_HANDLE, session, title.c_str(), bytes(title), message.c_str(), bytes(message),
                    MB_SYSTEMMODAL, 0xFFFFFFFFu, &response, FALSE);
  };
  if (ReducedVersionCode() <= kVersionWindows2000) {
    // No sessions to send to before XP: a box of its own on the desktop.
    return static_cast<DWORD>(ShowOwnerlessBox(text, title, MB_SYSTEMMODAL));
  }
  WTS_SESSION_INFOW* sessions = nullptr;
  DWORD count = 0;
  bool sent = false;
  if (WTSEnumerateSessionsW(WTS_CURRENT_SERVER_HANDLE, 0, 1, &sessions, &count)) {
    for (DWORD i = 0; i < count; ++i) {
      if (sessions[i].State != WTSActive) continue;
      send(sessions[i].SessionId);
      sent = true;
    }
    WTSFreeMemory(sessions);
  }
  // Used when enumeration failed or no session was active, so the message still reaches the
  // current session.
  if (!sent) send(WTS_CURRENT_SESSION);
  return response;
}

}  // namespace zk::portmon
