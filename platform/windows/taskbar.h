// Where the shell's taskbar and its notification area lie on the screen,
// which a program asks to put a notification icon's menu beside it. The
// desktop host tells the model where its display's tray really is once an
// icon has docked there; without a host the model has a taskbar of its own
// along the bottom of its screen.
#pragma once

#include "platform/windows/messages.h"

#include <optional>

namespace zk::windows {

struct TaskbarView {
  RECT taskbar{};     // the strip along the screen's edge
  RECT notifyArea{};  // the icons' area in it
};

// The host's tray where it told one, else the model's taskbar: 40 pixels
// high along the screen's bottom, the notification area its right 160.
TaskbarView Taskbar();

// The taskbar a tray at `notifyArea` stands in: the strip along the edge
// of the screen that the area is nearest to, as deep as the area reaches.
TaskbarView TaskbarAround(const RECT& notifyArea, int screenWidth, int screenHeight);

namespace driver {
// The display's tray as the desktop host found it; nullopt goes back to
// the model's own taskbar.
void SetTaskbar(std::optional<TaskbarView> taskbar);
}  // namespace driver

}  // namespace zk::windows
