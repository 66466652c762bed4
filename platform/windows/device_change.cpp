/*
 * Keeps a process-wide registry of device-change windows under one mutex. Create refuses a class
 * name already listed and records the calling thread as owner; the destructor removes the entry.
 * PostDeviceChange appends the event to the queue of each window with a matching interface class
 * and wakes waiting threads. DispatchDeviceChanges, on an owner thread, drains that thread's
 * queues under the lock, then runs the procedures.
 */
#include "platform/windows/device_change.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>


namespace zk::windows {

// Shared by the window object and the registry; the queue holds posted events in post order until
// the owner thread dispatches them.
struct DeviceChangeWindow::State {
  std::string className;
  std::string interfaceClass;
  std::thread::id owner;
  DeviceChangeProcedure procedure = nullptr;
  void* context = nullptr;
  std::deque<WPARAM> queue;
};

namespace {

struct Registry {
  std::mutex mutex;
  std::condition_variable posted;
  std::vector<std::shared_ptr<DeviceChangeWindow::State>> windows;
};

// Never destroyed: windows of libraries still loaded at exit go after it.
Registry& Windows() {
  static Registry* const registry = new Registry;
  return *registry;
}

// Folds only ASCII A-Z, so "USB" matches "usb"; names of different lengths never match.
bool SameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

}  // namespace

std::unique_ptr<DeviceChangeWindow> DeviceChangeWindow::Create(std::string_view className,
                                                               std::string_view interfaceClass,
                                                               DeviceChangeProcedure procedure, void* context) {
  Registry& r = Windows();
  const std::lock_guard lock(r.mutex);
  for (const auto& w : r.windows) {
    // Checked and inserted under one lock, so two threads cannot both register one name.
    if (SameName(w->className, className)) return nullptr;
  }
  auto state = std::make_shared<State>();
  state->className = className;
  state->interfaceClass = interfaceClass;
  state->owner = std::this_thread::get_id();
  state->procedure = procedure;
  state->context = context;
  r.windows.push_back(state);
  return std::unique_ptr<DeviceChangeWindow>(new DeviceChangeWindow(std::move(state)));
}

DeviceChangeWindow::~DeviceChangeWindow() {
  Registry& r = Windows();
  const std::lock_guard lock(r.mutex);
  // Matches by pointer, so only this window's entry goes; later posts no longer reach it.
  std::erase(r.windows, state_);
}

bool IsWindowClassRegistered(std::string_view className) {
  Registry& r = Windows();
  const std::lock_guard lock(r.mutex);
  return std::any_of(r.windows.begin(), r.windows.end(),
                     [&](const auto& w) { return SameName(w->className, className); });
}

void PostDeviceChange(std::string_view interfaceClass, WPARAM event) {
  Registry& r = Windows();
  {
    const std::lock_guard lock(r.mutex);
    for (const auto& w : r.windows) {
      if (SameName(w->interfaceClass, interfaceClass)) w->queue.push_back(event);
    }
  }
  r.posted.notify_all();
}

std::size_t DispatchDeviceChanges(std::chrono::milliseconds realLimit) {
  Registry& r = Windows();
  const auto me = std::this_thread::get_id();
  std::vector<std::pair<std::shared_ptr<DeviceChangeWindow::State>, WPARAM>> due;
  {
    std::unique_lock lock(r.mutex);
    const auto collect = [&] {
      for (const auto& w : r.windows) {
        if (w->owner != me) continue;
        for (const WPARAM event : w->queue) due.emplace_back(w, event);
        w->queue.clear();
      }
      return !due.empty();
    };
    // The predicate runs before any wait, so queued events return at once; with the default zero
    // limit this is one check.
    r.posted.wait_for(lock, realLimit, collect);
  }
  // Runs outside the lock, so a procedure may post or create windows without deadlock; the
  // shared_ptr keeps the State alive even if its window is destroyed meanwhile.
  for (const auto& [window, event] : due) window->procedure(window->context, WM_DEVICECHANGE, event);
  return due.size();
}

}  // namespace zk::windows
