// The model's notification icons docked in the display's system tray
// through the freedesktop system-tray protocol: one small X window per
// icon, embedded by the tray host (XEmbed), drawn here, its mouse buttons
// posted to the icon's window as the icon's callback message (through the
// host's input workers, so the host never waits on the icon's thread), and
// where the tray lies told to the model, for menus to open beside it. Icons wait
// undocked while no tray host runs and dock when one starts. Used on the
// host's thread only, on an X connection of its own.
#pragma once

#include "platform/desktop/input_workers.h"
#include "platform/windows/shell_notify.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zk::desktop {

class TrayDock {
 public:
  // nullptr when the display cannot be opened. `workers` outlives the dock.
  static std::unique_ptr<TrayDock> Open(InputWorkers& workers);
  ~TrayDock();
  TrayDock(const TrayDock&) = delete;
  TrayDock& operator=(const TrayDock&) = delete;

  // Makes a window for each new icon, drops those of icons gone.
  void Sync(const std::vector<windows::NotifyIconView>& icons);
  // Handles what the display reported: drawing, clicks, a tray host's start.
  void Pump();

  struct Connection;

 private:
  struct Icon;
  TrayDock(std::unique_ptr<Connection> connection, InputWorkers& workers);
  void Click(const Icon& icon, UINT event);
  void DockAll();
  void Draw(Icon& icon);
  void Name(Icon& icon);
  void Place(const Icon& icon);

  std::unique_ptr<Connection> x_;
  InputWorkers& workers_;
  std::map<std::pair<HWND, UINT>, std::unique_ptr<Icon>> icons_;
};

}  // namespace zk::desktop
