// Kept apart from the spooler's calls: the window model names the same
// button ids in its own header.
#include "portmon/monitor/system_modal_box.h"

#include "platform/windows/dialogs.h"

#include <string>

namespace zk::portmon {

int ShowOwnerlessBox(std::u16string_view text, std::u16string_view title, UINT style) {
  const std::u16string message(text);
  const std::u16string caption(title);
  return MessageBoxW(nullptr, message.c_str(), caption.c_str(), style);
}

}  // namespace zk::portmon
