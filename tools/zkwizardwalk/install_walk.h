// The walk through the setup wizard's install pages that zkwizardwalk does,
// on the windows of the process a RemoteDriver reaches. Its waits go through
// the current clock, each with a bound for a launcher that never gets there.
#pragma once

#include "platform/windows/remote_driver.h"

#include <functional>
#include <optional>
#include <string>

namespace zk::tools {

// Waits through the current clock, a step at a time, for `done`; false,
// telling stderr "no <what>", once the bound for a launcher that never gets
// there has passed.
bool Await(const std::function<bool()>& done, const char* what);

class InstallWalk {
 public:
  explicit InstallWalk(windows::driver::RemoteDriver remote) : remote_(std::move(remote)) {}

  // Agrees to the licence (when the wizard shows one), names the printer
  // (the default printer with `makeDefault`), keeps the proposed share,
  // creates a new port of the monitor at row `monitorRow` of the port page
  // and finishes; the summary is printed. False when a page or button
  // never came.
  bool InputPages(const std::u16string& printer, int monitorRow, bool makeDefault);
  // Follows the progress sheet: takes the name the monitor's own port
  // dialog proposes (OK), declines a restart, prints each status line and
  // presses Finish at the end. False when the install did not end.
  bool Progress();

 private:
  std::optional<windows::driver::DialogView> PageWith(int id);
  bool OnPage(int id, const char* what, windows::driver::DialogView& view);
  bool Usable(int id);
  bool Go(int button);

  windows::driver::RemoteDriver remote_;
  HWND sheet_ = nullptr;
};

}  // namespace zk::tools
