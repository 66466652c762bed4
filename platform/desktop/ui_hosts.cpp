/*
 * Starts the hosts the environment asks for, the desktop first, and points the test driver's
 * picture writer at the dialog renderer before that driver starts serving.
 */
#include "platform/desktop/ui_hosts.h"

#include "platform/windows/render/dialog_render.h"

#include <utility>

namespace zk::desktop {

std::optional<UiHosts> StartUiHosts() {
  auto desktop = DesktopHost::StartFromEnvironment();
  if (!desktop) return std::nullopt;
  UiHosts hosts;
  hosts.driver = ServeUiDriver();
  hosts.desktop = std::move(*desktop);
  return hosts;
}

std::unique_ptr<windows::driver::RemoteDriverServer> ServeUiDriver() {
  windows::driver::SetPictureWriter(&windows::RenderDialogToPng);
  return windows::driver::RemoteDriverServer::StartFromEnvironment();
}

}  // namespace zk::desktop
