/*
 * Reads the kernel's clocks for SystemClock and keeps the process-wide clock pointer. CurrentClock
 * loads an atomic pointer that ScopedClock swaps in and restores, falling back to a never-freed
 * SystemClock while the pointer is null. Guards nest, each restoring what it replaced, so they
 * must end in reverse order of creation.
 */
#include "platform/clock/clock.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <ctime>
#include <thread>

namespace zk {
namespace {

std::uint64_t MsOf(clockid_t id) {
  timespec ts{};
  ::clock_gettime(id, &ts);
  // Seconds become milliseconds and the nanoseconds are truncated: 5 s and 1,999,999 ns give 5001.
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1'000'000u;
}

std::atomic<Clock*> g_current{nullptr};

// Never destroyed: detached threads may still wait on it while the process exits.
SystemClock& TheSystemClock() {
  static SystemClock& clock = *new SystemClock;
  return clock;
}

}  // namespace

std::uint64_t SystemClock::TickMs() { return MsOf(CLOCK_BOOTTIME); }

std::int64_t SystemClock::WallMs() { return static_cast<std::int64_t>(MsOf(CLOCK_REALTIME)); }

void SystemClock::Sleep(std::uint32_t ms) {
  if (ms == 0) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int SystemClock::Poll(std::span<pollfd> fds, std::optional<std::uint64_t> deadline) {
  for (;;) {
    int timeout = -1;
    if (deadline) {
      const std::uint64_t now = TickMs();
      // poll takes an int timeout, so a deadline 3,000,000,000 ms away clamps to INT_MAX and the
      // loop polls again afterwards.
      timeout = now >= *deadline ? 0 : static_cast<int>(std::min<std::uint64_t>(*deadline - now, INT_MAX));
    }
    const int n = ::poll(fds.data(), fds.size(), timeout);
    if (n < 0 && errno == EINTR) continue;
    // poll's own clock is not the tick: recheck the deadline before giving up.
    if (n == 0 && timeout != 0) continue;
    return n;
  }
}

Clock& CurrentClock() {
  Clock* clock = g_current.load(std::memory_order_acquire);
  return clock != nullptr ? *clock : TheSystemClock();
}

ScopedClock::ScopedClock(Clock& clock) : previous_(g_current.exchange(&clock, std::memory_order_acq_rel)) {}

ScopedClock::~ScopedClock() { g_current.store(previous_, std::memory_order_release); }

}  // namespace zk
