// The status tab's state caption: an error with its code and message, "no
// printer", the state of a working printer, or ready; and its picture.
#pragma once

#include <cstdint>
#include <string>

#include "statusmonitor/monitor_state.h"

namespace zk::statmon {

// The state picture beside the caption.
enum class StatePicture { kReady, kRun, kError };

struct StatusCaption {
  std::u16string text;
  bool error = false;  // red; blue when ready
  StatePicture picture = StatePicture::kReady;
  // An error of severity 3 or more: the caption takes the frame's height in
  // the smaller font, since its message is long.
  bool longMessage = false;
};

StatusCaption CaptionOf(const MonitorState& state);

}  // namespace zk::statmon
