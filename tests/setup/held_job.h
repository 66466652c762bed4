// Holds every job this process despools at its first write to the port
// until released (at the latest when the holder goes), so a printer stays
// printing for as long as a test needs.
#pragma once

#include "platform/spooler/monitor_host.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace zk::setup::testing {

class HeldJob {
 public:
  HeldJob() {
    spooler::DespoolOptions options;
    options.beforeWrite = [this](DWORD, std::uint64_t) {
      std::unique_lock lock(mutex_);
      printing_ = true;
      changed_.notify_all();
      changed_.wait(lock, [this] { return released_; });
    };
    spooler::SetDespoolOptions(options);
  }
  ~HeldJob() {
    Release();
    spooler::WaitForDespool();
    spooler::SetDespoolOptions({});
  }
  HeldJob(const HeldJob&) = delete;
  HeldJob& operator=(const HeldJob&) = delete;

  // Whether a job reached the port (bounded for a broken test).
  bool Printing() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [this] { return printing_; });
  }
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool printing_ = false;
  bool released_ = false;
};

}  // namespace zk::setup::testing
