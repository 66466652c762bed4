// The parts the tabs' templates share: their frames (group boxes), numbered
// from a first id in the order given, their option pairs, and what every
// settings tab asks of the main window.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/windows/dialogs.h"
#include "statusmonitor/settings_transfer.h"

namespace zk::statmon {

struct FrameBox {
  std::u16string_view caption;
  int x, y, cx, cy;
};

inline void AddFrames(std::vector<DialogItem>& items, int firstId, std::span<const FrameBox> frames) {
  int id = firstId;
  for (const FrameBox& f : frames) {
    items.push_back({ControlClass::kButton, id++, std::u16string(f.caption), BS_GROUPBOX, f.x, f.y, f.cx, f.cy});
  }
}

// The drop-down list `id` emptied and filled with `entries`.
inline void FillList(HWND window, int id, std::span<const std::u16string_view> entries) {
  SendDlgItemMessageW(window, id, CB_RESETCONTENT, 0, 0);
  for (const std::u16string_view entry : entries) {
    SendDlgItemMessageW(window, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::u16string(entry).c_str()));
  }
}

inline void EnableItem(HWND window, int id, bool on) { EnableWindow(GetDlgItem(window, id), on ? TRUE : FALSE); }
inline bool ItemChecked(HWND window, int id) { return IsDlgButtonChecked(window, id) == BST_CHECKED; }

// An option pair is two buttons, `first` and the id after it. Checks the
// second when `second`, else the first, and clears the other.
inline void CheckPair(HWND window, int first, bool second) {
  CheckDlgButton(window, first, second ? BST_UNCHECKED : BST_CHECKED);
  CheckDlgButton(window, first + 1, second ? BST_CHECKED : BST_UNCHECKED);
}
inline void ClearPair(HWND window, int first) {
  CheckDlgButton(window, first, BST_UNCHECKED);
  CheckDlgButton(window, first + 1, BST_UNCHECKED);
}

// What a settings tab asks of the main window.
struct TabHost {
  HWND window = nullptr;
  std::function<Transfer()> transfer;
  std::function<bool()> waitUntilIdle;
  // The status poll, then the read of the tab in front.
  std::function<void()> pollAndRead;
  bool isAdministrator = false;
};

}  // namespace zk::statmon
