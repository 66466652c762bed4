// What every user-interface program starts before its first window, as the
// environment asks: the test driver served on the socket ZK_UI_DRIVER names,
// with pictures of the program's windows for zkwindowshot, so that another
// process can act as the user and see what the user would see; and the
// desktop host with ZK_DESKTOP=1. Neither runs when the environment does
// not ask for it.
#pragma once

#include "platform/desktop/desktop_host.h"
#include "platform/windows/remote_driver.h"

#include <memory>
#include <optional>

namespace zk::desktop {

struct UiHosts {
  std::unique_ptr<windows::driver::RemoteDriverServer> driver;
  // Declared last, so it stops first: its windows go before the driver does.
  std::unique_ptr<DesktopHost> desktop;
};

// nullopt when the desktop is asked for and no display can be opened (said
// on standard error): the program ends with its failure code.
std::optional<UiHosts> StartUiHosts();
// The test driver alone, with the pictures, for a program that starts the
// desktop later.
std::unique_ptr<windows::driver::RemoteDriverServer> ServeUiDriver();

}  // namespace zk::desktop
