#include "statusmonitor/message_box.h"

#include "product/product_build.h"

namespace zk::statmon {

std::u16string MessageTitle() { return std::u16string(product::CurrentBuild().shown.statusMonitorCaption); }

int ShowMessage(HWND owner, std::u16string_view text, UINT type) {
  const std::u16string shown(text);
  return MessageBoxW(owner, shown.c_str(), MessageTitle().c_str(), type);
}

}  // namespace zk::statmon
