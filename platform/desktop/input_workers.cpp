/*
 * Keeps one thread per dialog handle, each running its own queue of actions in the order they
 * came, with a single mutex and condition variable shared by all lanes. Run makes a dialog's lane
 * and thread the first time that dialog is used. Forget and the destructor end lanes through End.
 * A lane still running an action is detached, and its captured shared pointers keep Shared and the
 * lane alive.
 */
#include "platform/desktop/input_workers.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace zk::desktop {
namespace {

using Clock = std::chrono::steady_clock;
// How often the destructor looks again, since a lane passing `stuckAfter` sends no notification.
constexpr auto kLook = std::chrono::milliseconds(5);

}  // namespace

struct InputWorkers::Shared {
  struct Lane {
    std::deque<std::function<void()>> actions;
    // Set only while an action runs outside the lock; End and the destructor read it to choose
    // between join and detach.
    std::optional<Clock::time_point> busySince;
    bool ending = false;
    std::thread thread;
  };

  std::mutex lock;
  std::condition_variable changed;
  std::map<HWND, std::shared_ptr<Lane>> lanes;
  std::chrono::milliseconds stuckAfter{};

  static void Work(const std::shared_ptr<Shared>& shared, const std::shared_ptr<Lane>& lane) {
    std::unique_lock guard(shared->lock);
    for (;;) {
      shared->changed.wait(guard, [&] { return lane->ending || !lane->actions.empty(); });
      if (lane->ending) return;
      auto action = std::move(lane->actions.front());
      lane->actions.pop_front();
      lane->busySince = Clock::now();
      // The action runs unlocked, so it can call Run itself, and other lanes keep working
      // meanwhile.
      guard.unlock();
      action();
      guard.lock();
      lane->busySince.reset();
      shared->changed.notify_all();
    }
  }

  // Under the lock. A lane still busy is left to end on its own; it holds
  // what it uses.
  void End(std::unique_lock<std::mutex>& guard, const std::shared_ptr<Lane>& lane) {
    lane->ending = true;
    lane->actions.clear();
    changed.notify_all();
    const bool busy = lane->busySince.has_value();
    // Taken out so the join happens after unlocking, because Work needs the lock to see `ending`.
    std::thread thread = std::move(lane->thread);
    guard.unlock();
    if (busy) {
      thread.detach();
    } else {
      thread.join();
    }
    guard.lock();
  }
};

InputWorkers::InputWorkers(std::chrono::milliseconds stuckAfter) : shared_(std::make_shared<Shared>()) {
  shared_->stuckAfter = stuckAfter;
}

InputWorkers::~InputWorkers() {
  std::unique_lock guard(shared_->lock);
  for (auto& [dialog, lane] : shared_->lanes) lane->actions.clear();
  auto settled = [&] {
    const auto now = Clock::now();
    return std::all_of(shared_->lanes.begin(), shared_->lanes.end(), [&](const auto& entry) {
      const auto& since = entry.second->busySince;
      return !since || now - *since >= shared_->stuckAfter;
    });
  };
  while (!settled()) shared_->changed.wait_for(guard, kLook);
  // Moved out first because End unlocks, and Run or Forget could change the map during the loop.
  auto lanes = std::move(shared_->lanes);
  for (auto& [dialog, lane] : lanes) shared_->End(guard, lane);
}

void InputWorkers::Run(HWND dialog, std::function<void()> action) {
  std::lock_guard guard(shared_->lock);
  auto& lane = shared_->lanes[dialog];
  if (!lane) {
    lane = std::make_shared<Shared::Lane>();
    lane->thread = std::thread([shared = shared_, lane = lane] { Shared::Work(shared, lane); });
  }
  lane->actions.push_back(std::move(action));
  shared_->changed.notify_all();
}

void InputWorkers::Forget(HWND dialog) {
  std::unique_lock guard(shared_->lock);
  const auto it = shared_->lanes.find(dialog);
  if (it == shared_->lanes.end()) return;
  auto lane = it->second;
  shared_->lanes.erase(it);
  shared_->changed.notify_all();
  shared_->End(guard, lane);
}

}  // namespace zk::desktop
