// The frame of the status monitor's modal windows: the program's face and
// size, a caption with its close box.
#pragma once

#include <string>
#include <string_view>

#include "platform/windows/dialogs.h"

namespace zk::statmon {

// The face and size of every window of the program.
inline constexpr std::u16string_view kFormFace = u"MS UI Gothic";
inline constexpr int kFormPoints = 9;

inline DialogTemplate ModalFormTemplate(std::u16string_view caption, int cx, int cy) {
  DialogTemplate t;
  t.caption = std::u16string(caption);
  t.fontFace = std::u16string(kFormFace);
  t.pointSize = kFormPoints;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.cx = cx;
  t.cy = cy;
  return t;
}

}  // namespace zk::statmon
