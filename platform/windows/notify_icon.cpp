/*
 * Keeps the process's notification-area icons in one list under a mutex. Shell_NotifyIconW adds,
 * changes and removes entries, NotifyIcons copies out those whose window still exists, and
 * ClickIcon posts an icon's callback message to its window. Entries of destroyed windows are
 * pruned on each Shell_NotifyIconW call and skipped on each read, so a window's icons go with it
 * without the window telling the list.
 */
#include "platform/windows/notify_icon.h"

#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "platform/windows/model_revision.h"

#include <algorithm>
#include <mutex>

namespace {

// Never destroyed, like the window tables.
struct Icons {
  std::mutex lock;
  std::vector<zk::windows::NotifyIconView> list;
};
Icons& icons = *new Icons;

// szTip need not be terminated: the text ends at the first null or at the array's last unit.
std::u16string TipOf(const NOTIFYICONDATAW& data) {
  const auto end = std::find(std::begin(data.szTip), std::end(data.szTip), u'\0');
  return std::u16string(std::begin(data.szTip), end);
}

}  // namespace

BOOL Shell_NotifyIconW(DWORD message, NOTIFYICONDATAW* data) {
  if (data == nullptr || (message == NIM_ADD && !IsWindow(data->hWnd))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  {
    std::lock_guard guard(icons.lock);
    auto& list = icons.list;
    std::erase_if(list, [](const auto& icon) { return !IsWindow(icon.window); });
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&](const auto& icon) { return icon.window == data->hWnd && icon.id == data->uID; });
    const bool present = it != list.end();
    // One test covers both cases: adding needs the icon absent, and modifying or deleting needs it
    // present. Codes above NIM_DELETE fail too.
    if ((message == NIM_ADD) == present || message > NIM_DELETE) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    if (message == NIM_DELETE) {
      list.erase(it);
    } else {
      // A new entry starts with no callback and no tip. Only the fields the flags name are then
      // set, so NIM_MODIFY without NIF_TIP keeps the old tip.
      auto& icon = present ? *it : list.emplace_back(zk::windows::NotifyIconView{data->hWnd, data->uID, 0, {}});
      if ((data->uFlags & NIF_MESSAGE) != 0) icon.callbackMessage = data->uCallbackMessage;
      if ((data->uFlags & NIF_TIP) != 0) icon.tip = TipOf(*data);
    }
  }
  zk::windows::NoteModelChange();
  return TRUE;
}

namespace zk::windows {

std::vector<NotifyIconView> NotifyIcons() {
  std::lock_guard guard(icons.lock);
  std::vector<NotifyIconView> alive;
  std::copy_if(icons.list.begin(), icons.list.end(), std::back_inserter(alive),
               [](const auto& icon) { return IsWindow(icon.window); });
  return alive;
}

}  // namespace zk::windows

namespace zk::windows::driver {

bool ClickIcon(HWND window, UINT id, UINT mouseMessage) {
  for (const auto& icon : NotifyIcons()) {
    if (icon.window != window || icon.id != id) continue;
    // An icon with no callback message counts as clicked, though nothing is posted.
    return icon.callbackMessage == 0 ||
           PostMessageW(window, icon.callbackMessage, static_cast<WPARAM>(id), static_cast<LPARAM>(mouseMessage));
  }
  return false;
}

}  // namespace zk::windows::driver
