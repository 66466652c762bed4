// Waiting for dialogs that another thread or process builds: a wait bounded
// in real time for a broken test, never a delay.
#pragma once

#include "platform/windows/ui_driver.h"

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

namespace zk::test {

// `list` (the driver's OpenDialogs, here or in another process) once it is
// not empty, or empty after the bound.
template <class List>
std::vector<windows::driver::DialogView> AwaitDialogs(List list) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::vector<windows::driver::DialogView> open;
  while ((open = list()).empty() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  return open;
}

// The first dialog of `list` that `match` takes, once there is one;
// nullopt after the bound.
template <class List, class Match>
std::optional<windows::driver::DialogView> AwaitDialog(List list, Match match) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  do {
    for (const auto& dialog : list()) {
      if (match(dialog)) return dialog;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (std::chrono::steady_clock::now() < limit);
  return std::nullopt;
}

}  // namespace zk::test
