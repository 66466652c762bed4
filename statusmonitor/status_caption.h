// The status tab's state caption: an error with its code and message, "no
// printer", the state of a working printer, or ready.
#pragma once

#include <cstdint>
#include <string>

#include "statusmonitor/monitor_state.h"

namespace zk::statmon {

struct StatusCaption {
  std::u16string text;
  bool error = false;  // red; blue when ready
};

StatusCaption CaptionOf(const MonitorState& state);

}  // namespace zk::statmon
