/*
 * Keeps the tray the host reported in a single slot guarded by a mutex. Taskbar returns that tray
 * when one is set. Otherwise it derives a bottom strip from the screen metrics on every call.
 * TaskbarAround builds a whole taskbar from a tray rectangle alone.
 */
#include "platform/windows/taskbar.h"

#include "platform/windows/menus.h"

#include <algorithm>
#include <mutex>

namespace zk::windows {
namespace {

constexpr int kTaskbarHeight = 40;
constexpr int kNotifyAreaWidth = 160;

struct Told {
  std::mutex lock;
  std::optional<TaskbarView> taskbar;
};

Told& TheTold() {
  // The object is never destroyed, so calls made while other statics are being destroyed still
  // find it.
  static auto& told = *new Told;
  return told;
}

}  // namespace

TaskbarView Taskbar() {
  {
    auto& told = TheTold();
    std::lock_guard guard(told.lock);
    // The inner scope releases the lock before the screen metrics are read.
    if (told.taskbar) return *told.taskbar;
  }
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  // Example: a 1920 x 1080 screen gives the taskbar {0,1040,1920,1080} and the notification area
  // {1760,1040,1920,1080}.
  return {{0, height - kTaskbarHeight, width, height}, {width - kNotifyAreaWidth, height - kTaskbarHeight, width, height}};
}

TaskbarView TaskbarAround(const RECT& area, int screenWidth, int screenHeight) {
  const int toTop = area.top, toBottom = screenHeight - area.bottom, toLeft = area.left,
            toRight = screenWidth - area.right;
  // On a tie the checks prefer top, then bottom, then left. Example: area {1700,1040,1900,1080} on
  // 1920 x 1080 has distances 1040, 0, 1700 and 20, so the strip is {0,1040,1920,1080}.
  const int nearest = std::min({toTop, toBottom, toLeft, toRight});
  if (nearest == toTop) return {{0, 0, screenWidth, area.bottom}, area};
  if (nearest == toBottom) return {{0, area.top, screenWidth, screenHeight}, area};
  if (nearest == toLeft) return {{0, 0, area.right, screenHeight}, area};
  return {{area.left, 0, screenWidth, screenHeight}, area};
}

namespace driver {

void SetTaskbar(std::optional<TaskbarView> taskbar) {
  auto& told = TheTold();
  std::lock_guard guard(told.lock);
  // Setting nullopt clears the slot, and Taskbar goes back to the derived strip.
  told.taskbar = taskbar;
}

}  // namespace driver
}  // namespace zk::windows
