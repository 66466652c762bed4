// Waiting for dialogs that another thread or process builds: a wait bounded
// in real time for a broken test, never a delay.
#pragma once

#include "platform/windows/ui_driver.h"

#include <chrono>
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

}  // namespace zk::test
