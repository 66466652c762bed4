#include "platform/desktop/input_workers.h"

#include <algorithm>
#include <optional>

namespace zk::desktop {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kLook = std::chrono::milliseconds(5);

}  // namespace

struct InputWorkers::Shared {
  std::mutex lock;
  std::condition_variable changed;
  std::deque<std::function<void()>> actions;
  // When each worker took its action; nullopt while idle.
  std::vector<std::optional<Clock::time_point>> busySince;
  std::chrono::milliseconds stuckAfter;
  bool stopping = false;

  // Under the lock: no worker is busy without being stuck.
  bool Free(Clock::time_point now) const {
    return std::all_of(busySince.begin(), busySince.end(),
                       [&](const auto& since) { return !since || now - *since >= stuckAfter; });
  }

  void Work(std::size_t index) {
    std::unique_lock guard(lock);
    for (;;) {
      changed.wait(guard, [&] { return stopping || (!actions.empty() && Free(Clock::now())); });
      if (stopping) return;
      auto action = std::move(actions.front());
      actions.pop_front();
      busySince[index] = Clock::now();
      guard.unlock();
      action();
      guard.lock();
      busySince[index].reset();
      changed.notify_all();
    }
  }
};

InputWorkers::InputWorkers(std::chrono::milliseconds stuckAfter) : shared_(std::make_shared<Shared>()) {
  shared_->stuckAfter = stuckAfter;
}

InputWorkers::~InputWorkers() {
  {
    std::unique_lock guard(shared_->lock);
    // Actions not yet taken are dropped: the host is going.
    shared_->actions.clear();
    // Busy workers get until they count as stuck.
    while (!shared_->Free(Clock::now())) shared_->changed.wait_for(guard, kLook);
    shared_->stopping = true;
    shared_->changed.notify_all();
  }
  for (std::size_t i = 0; i < threads_.size(); ++i) {
    std::unique_lock guard(shared_->lock);
    const bool busy = shared_->busySince[i].has_value();
    guard.unlock();
    // A stuck worker keeps the shared state alive and ends when its action does.
    if (busy) {
      threads_[i].detach();
    } else {
      threads_[i].join();
    }
  }
}

void InputWorkers::Run(std::function<void()> action) {
  {
    std::lock_guard guard(shared_->lock);
    shared_->actions.push_back(std::move(action));
  }
  Balance();
}

void InputWorkers::Balance() {
  std::lock_guard guard(shared_->lock);
  if (shared_->actions.empty()) return;
  const bool anyIdle =
      std::any_of(shared_->busySince.begin(), shared_->busySince.end(), [](const auto& since) { return !since; });
  if (!anyIdle && shared_->Free(Clock::now())) {
    const std::size_t index = shared_->busySince.size();
    shared_->busySince.emplace_back();
    threads_.emplace_back([shared = shared_, index] { shared->Work(index); });
  }
  shared_->changed.notify_all();
}

}  // namespace zk::desktop
