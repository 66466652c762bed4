#include "platform/desktop/ui_hosts.h"

#include "platform/windows/render/dialog_render.h"

namespace zk::desktop {

UiHosts StartUiHosts() {
  windows::driver::SetPictureWriter(&windows::RenderDialogToPng);
  UiHosts hosts;
  hosts.driver = windows::driver::RemoteDriverServer::StartFromEnvironment();
  hosts.desktop = DesktopHost::StartFromEnvironment();
  return hosts;
}

}  // namespace zk::desktop
