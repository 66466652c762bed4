// A tray host of the test's own on an X server: it takes the display's
// system tray, embeds an icon only when told, and counts the dock requests
// it is sent, so a test can tell how often the desktop host asked for an
// icon. It goes, and the tray with it, when it is destroyed.
#pragma once

#include "tests/platform/desktop/x_server.h"

#include <map>
#include <memory>
#include <string>

namespace zk::test {

class TrayStandIn {
 public:
  // Owns the tray of display `name`, not yet announced; nullptr when the
  // display cannot be opened or another tray host owns it.
  static std::unique_ptr<TrayStandIn> Take(const std::string& name);
  ~TrayStandIn();
  TrayStandIn(const TrayStandIn&) = delete;
  TrayStandIn& operator=(const TrayStandIn&) = delete;

  // Tells the display's clients that this host has the tray, as a tray
  // host does once it has taken it.
  void Announce();
  // The dock requests received so far, by icon window.
  std::map<XWindow, int> DockRequests();
  // Takes the icon into the tray as a tray host embeds it: the display
  // hands it back to the root when this host goes.
  void Embed(XWindow icon);
  // A press of `button` on the icon window, as the display would send it.
  void Press(XWindow icon, unsigned button);

  struct Connection;

 private:
  explicit TrayStandIn(std::unique_ptr<Connection> connection);
  std::unique_ptr<Connection> x_;
  std::map<XWindow, int> requests_;
};

}  // namespace zk::test
