#include "platform/sync/dispatcher.h"

#include <atomic>

namespace zk::sync {

std::mutex& DispatcherLock() {
  // Never destroyed: threads may still signal or abandon while the process exits.
  static std::mutex& lock = *new std::mutex;
  return lock;
}

std::uint64_t CurrentThreadKey() {
  static std::atomic<std::uint64_t> next{1};
  thread_local const std::uint64_t key = next.fetch_add(1, std::memory_order_relaxed);
  return key;
}

}  // namespace zk::sync
