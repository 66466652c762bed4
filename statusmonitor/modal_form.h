// The frame of the status monitor's modal windows: the program's face and
// size, a caption with its close box.
#pragma once

#include <string>
#include <string_view>

#include "platform/windows/dialogs.h"

namespace zk::statmon {

inline DialogTemplate ModalFormTemplate(std::u16string_view caption, int cx, int cy) {
  DialogTemplate t;
  t.caption = std::u16string(caption);
  t.fontFace = u"MS UI Gothic";
  t.pointSize = 9;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.cx = cx;
  t.cy = cy;
  return t;
}

}  // namespace zk::statmon
