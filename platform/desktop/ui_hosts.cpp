#include "platform/desktop/ui_hosts.h"

#include "platform/windows/render/dialog_render.h"

namespace zk::desktop {

UiHosts StartUiHosts() {
  UiHosts hosts;
  hosts.driver = ServeUiDriver();
  hosts.desktop = DesktopHost::StartFromEnvironment();
  return hosts;
}

std::unique_ptr<windows::driver::RemoteDriverServer> ServeUiDriver() {
  windows::driver::SetPictureWriter(&windows::RenderDialogToPng);
  return windows::driver::RemoteDriverServer::StartFromEnvironment();
}

}  // namespace zk::desktop
