// The parts the tabs' templates share: their frames (group boxes), numbered
// from a first id in the order given, and what every settings tab asks of
// the main window.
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
