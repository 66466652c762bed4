// Runs the host's forwarded input off the host's own thread: one worker per
// dialog, running that dialog's actions in the order they came. A forwarded
// action waits until the dialog's thread has handled it, and when the
// handler opens a modal dialog it waits until that one closes; input to the
// modal dialog goes through its own worker meanwhile.
#pragma once

#include "platform/windows/window_types.h"

#include <chrono>
#include <functional>
#include <memory>

namespace zk::desktop {

class InputWorkers {
 public:
  explicit InputWorkers(std::chrono::milliseconds stuckAfter);
  // Drops actions not yet taken and waits until each worker is idle or has
  // been busy for `stuckAfter`; those are left to end on their own.
  ~InputWorkers();
  InputWorkers(const InputWorkers&) = delete;
  InputWorkers& operator=(const InputWorkers&) = delete;

  void Run(HWND dialog, std::function<void()> action);
  // The dialog has gone: its worker ends once its current action has.
  void Forget(HWND dialog);

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace zk::desktop
