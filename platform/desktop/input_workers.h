// Runs the host's forwarded input off the host's own thread, in order. A
// forwarded action waits until the dialog's thread has handled it; when
// that thread opens a modal dialog from the handler, the action stays
// waiting until the modal one closes. So an action that has waited longer
// than `stuckAfter` no longer holds back the ones after it: they run on
// another worker, and reach the dialog's thread (which handles sent
// messages one at a time, in its modal loop too) in the order they came.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zk::desktop {

class InputWorkers {
 public:
  explicit InputWorkers(std::chrono::milliseconds stuckAfter);
  // Drops actions not yet taken and waits until each worker is idle or
  // stuck; stuck ones are left to end on their own.
  ~InputWorkers();
  InputWorkers(const InputWorkers&) = delete;
  InputWorkers& operator=(const InputWorkers&) = delete;

  void Run(std::function<void()> action);
  // Starts another worker when every worker is stuck and actions wait.
  void Balance();

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
  std::vector<std::thread> threads_;
};

}  // namespace zk::desktop
