/*
 * Implements the shell calls Shell_NotifyIconW, ShellExecuteW, MessageBeep and WinHelpW on one
 * process-wide record guarded by a single mutex. Notification icons are kept as views keyed by
 * owner window and id, and icons whose window is gone are dropped or skipped. Beeps and help calls
 * are only recorded, in call order. The readers return copies taken under the lock. The driver
 * clicks an icon by posting its callback message to its window.
 */
#include "platform/windows/shell_notify.h"

#include "platform/process/command_line.h"
#include "platform/process/spawn.h"
#include "platform/text/case_fold.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "platform/windows/model_revision.h"
#include "platform/windows/window_info.h"

#include <algorithm>
#include <iterator>
#include <mutex>

namespace {

// One lock covers all three lists, and every entry point below takes it before touching any of
// them.
struct Records {
  std::mutex lock;
  std::vector<zk::windows::NotifyIconView> icons;
  std::vector<UINT> beeps;
  std::vector<zk::windows::HelpCall> help;
};

Records& AllRecords() {
  // The record is allocated once and never deleted, so calls made during static destruction still
  // find it.
  static auto& records = *new Records;
  return records;
}

// Copies only the fields whose NIF_ flag is set; the others keep their earlier values.
void Take(zk::windows::NotifyIconView& icon, const NOTIFYICONDATAW& data) {
  if ((data.uFlags & NIF_MESSAGE) != 0) icon.callbackMessage = data.uCallbackMessage;
  if ((data.uFlags & NIF_ICON) != 0) icon.icon = data.hIcon;
  if ((data.uFlags & NIF_TIP) != 0) {
    const auto* end = std::find(std::begin(data.szTip), std::end(data.szTip), u'\0');
    icon.tip.assign(std::begin(data.szTip), end);  // a tip without its terminator stops at the field's end
  }
}

}  // namespace

BOOL Shell_NotifyIconW(DWORD message, const NOTIFYICONDATAW* data) {
  // Only NIM_ADD needs a live window; for the other messages a dead window's icon is already
  // purged, so they answer FALSE.
  if (data == nullptr || (message == NIM_ADD && !IsWindow(data->hWnd))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto& r = AllRecords();
  // Declared before the guard, so it is destroyed after the lock is released.
  const zk::windows::ModelChangeNote note;
  std::lock_guard guard(r.lock);
  // Purging first means an id reused after its window died is added afresh, not refused as a
  // duplicate.
  std::erase_if(r.icons, [](const auto& icon) { return !IsWindow(icon.window); });
  const auto it = std::find_if(r.icons.begin(), r.icons.end(),
                               [&](const auto& icon) { return icon.window == data->hWnd && icon.id == data->uID; });
  switch (message) {
    case NIM_ADD: {
      // A second add of the same window and id fails without setting the last error.
      if (it != r.icons.end()) return FALSE;
      // The icon starts with callback message 0, so an icon added without NIF_MESSAGE cannot be
      // clicked by the driver.
      zk::windows::NotifyIconView icon{data->hWnd, data->uID, 0, nullptr, {}};
      Take(icon, *data);
      r.icons.push_back(std::move(icon));
      return TRUE;
    }
    case NIM_MODIFY:
      if (it == r.icons.end()) return FALSE;
      Take(*it, *data);
      return TRUE;
    case NIM_DELETE:
      if (it == r.icons.end()) return FALSE;
      r.icons.erase(it);
      return TRUE;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
}

HINSTANCE ShellExecuteW(HWND, const WCHAR* verb, const WCHAR* file, const WCHAR* parameters, const WCHAR*, int) {
  auto result = [](INT_PTR code) { return reinterpret_cast<HINSTANCE>(code); };
  if (file == nullptr) return result(SE_ERR_FNF);
  // A null verb counts as "open", and the comparison ignores case, so "OPEN" passes.
  if (verb != nullptr && !zk::text::EqualsNoCase(verb, u"open")) return result(SE_ERR_NOASSOC);
  if (!zk::process::ProgramHostPath(file)) {
    // Only programs open here: a document has no program to open it.
    const std::u16string_view name(file);
    // For example "Tool.EXE" answers SE_ERR_FNF and "notes.txt" answers SE_ERR_NOASSOC; a bare
    // ".exe" is too short to count as a program.
    const bool program = name.size() > 4 && zk::text::EqualsNoCase(name.substr(name.size() - 4), u".exe");
    return result(program ? SE_ERR_FNF : SE_ERR_NOASSOC);
  }
  // The file is the first argument, followed by the parameters split as a command line.
  std::vector<std::u16string> args{file};
  if (parameters != nullptr) {
    for (auto& argument : zk::process::SplitCommandLine(parameters)) args.push_back(std::move(argument));
  }
  if (!zk::process::Spawn(args)) return result(SE_ERR_FNF);
  return result(42);
}

BOOL MessageBeep(UINT type) {
  auto& r = AllRecords();
  std::lock_guard guard(r.lock);
  r.beeps.push_back(type);
  return TRUE;
}

BOOL WinHelpW(HWND owner, const WCHAR* helpFile, UINT command, ULONG_PTR data) {
  auto& r = AllRecords();
  std::lock_guard guard(r.lock);
  r.help.push_back({owner, helpFile == nullptr ? u"" : helpFile, command, data});
  return TRUE;
}

namespace zk::windows {

std::vector<NotifyIconView> NotifyIcons() {
  auto& r = AllRecords();
  std::lock_guard guard(r.lock);
  std::vector<NotifyIconView> alive;
  // Dead windows' icons are filtered out here but stay in the record until the next
  // Shell_NotifyIconW call.
  std::copy_if(r.icons.begin(), r.icons.end(), std::back_inserter(alive),
               [](const auto& icon) { return IsWindow(icon.window); });
  return alive;
}

std::vector<UINT> RecordedBeeps() {
  auto& r = AllRecords();
  std::lock_guard guard(r.lock);
  return r.beeps;
}

std::vector<HelpCall> RecordedHelpCalls() {
  auto& r = AllRecords();
  std::lock_guard guard(r.lock);
  return r.help;
}

namespace driver {

bool ClickNotifyIcon(HWND window, UINT id, UINT event) {
  const auto icons = NotifyIcons();
  const auto icon = std::find_if(icons.begin(), icons.end(),
                                 [&](const NotifyIconView& i) { return i.window == window && i.id == id; });
  if (icon == icons.end() || icon->callbackMessage == 0) return false;
  // The id goes in wParam and the event in lParam; after posting, the function waits for the
  // window to go idle before answering true.
  if (!PostMessageW(window, icon->callbackMessage, id, static_cast<LPARAM>(event))) return false;
  AwaitIdle(window);
  return true;
}

}  // namespace driver
}  // namespace zk::windows
