#include "statusmonitor/popup_placement.h"

namespace zk::statmon {
PopupPlacement PlacePopup(const RECT& taskbar, const RECT& notifyArea, ScreenSize screen) {
  // Taskbar at the right or at the bottom.
  if (taskbar.left > 0 || taskbar.top > 0) {
    return {notifyArea.right, notifyArea.bottom, TPM_VERTICAL | TPM_RIGHTALIGN,
            {notifyArea.left, notifyArea.top, screen.cx, screen.cy}};
  }
  // At the left.
  if (screen.cx > taskbar.right) {
    return {notifyArea.left, notifyArea.bottom, TPM_VERTICAL, {0, notifyArea.top, notifyArea.right, screen.cy}};
  }
  // At the top.
  return {notifyArea.right, notifyArea.top, TPM_VERTICAL | TPM_RIGHTALIGN,
          {notifyArea.left, 0, screen.cx, notifyArea.bottom}};
}

}  // namespace zk::statmon
