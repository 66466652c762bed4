// Where the notification icon's popup menu opens: by the notification area,
// on the side of the screen away from the taskbar's edge.
#pragma once

#include "platform/windows/menus.h"

namespace zk::statmon {

struct PopupPlacement {
  int x = 0;
  int y = 0;
  UINT flags = 0;
  RECT exclude{};
};

struct ScreenSize {
  int cx = 0;
  int cy = 0;
};

PopupPlacement PlacePopup(const RECT& taskbar, const RECT& notifyArea, ScreenSize screen);


}  // namespace zk::statmon
