/*
 * Implements a test clock whose time moves only through Advance or Sleep, with blocked Poll
 * callers parked on a list guarded by one mutex. A parked waiter polls its own descriptors plus a
 * private eventfd. AdvanceLocked writes to that eventfd once the time reaches the waiter's
 * deadline. AwaitBlockedWaits and ParkedOn read the same list, so a test can order its steps
 * against the parked waiters.
 */
#include "platform/clock/fake_clock.h"

#include "platform/posix/unique_fd.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace zk {
namespace {

// Retries when a signal interrupts poll, so EINTR never reaches callers as a failure.
int PollOnce(std::span<pollfd> fds, int timeout) {
  int n;
  do {
    n = ::poll(fds.data(), fds.size(), timeout);
  } while (n < 0 && errno == EINTR);
  return n;
}

}  // namespace

FakeClock::FakeClock(std::uint64_t startTick, std::int64_t startWallMs) : tick_(startTick), wall_(startWallMs) {}

FakeClock::~FakeClock() = default;

std::uint64_t FakeClock::TickMs() {
  std::lock_guard lock(mutex_);
  return tick_;
}

std::int64_t FakeClock::WallMs() {
  std::lock_guard lock(mutex_);
  return wall_;
}

void FakeClock::Sleep(std::uint32_t ms) { Advance(ms); }

void FakeClock::Advance(std::uint64_t ms) {
  std::lock_guard lock(mutex_);
  AdvanceLocked(ms);
}

void FakeClock::ExpireWaitsAtOnce(bool atOnce) {
  std::lock_guard lock(mutex_);
  expireAtOnce_ = atOnce;
}

void FakeClock::AdvanceLocked(std::uint64_t ms) {
  tick_ += ms;
  wall_ += static_cast<std::int64_t>(ms);
  // Each waiter is woken at most once: woken stays set, so a later advance writes no second count.
  for (Parked* p : parked_) {
    if (!p->woken && p->deadline && tick_ >= *p->deadline) {
      const std::uint64_t one = 1;
      // An eventfd write of 1 cannot fail short of counter overflow.
      [[maybe_unused]] const ssize_t written = ::write(p->wakeFd, &one, sizeof one);
      p->woken = true;
    }
  }
}

int FakeClock::Poll(std::span<pollfd> fds, std::optional<std::uint64_t> deadline) {
  const int ready = PollOnce(fds, 0);
  if (ready != 0) return ready;

  std::unique_lock lock(mutex_);
  if (deadline && tick_ >= *deadline) return 0;
  if (deadline && expireAtOnce_) {
    // Moves the time exactly to the deadline: at tick 1000 with deadline 1500 it advances 500,
    // also waking other waiters due by then.
    AdvanceLocked(*deadline - tick_);
    return 0;
  }
  const posix::UniqueFd wake(::eventfd(0, EFD_CLOEXEC));
  if (!wake) return -1;
  const int wakeFd = wake.Get();
  // Registered under the lock that Advance takes, so no advance can slip
  // between the deadline check above and the parking.
  Parked self{fds, deadline, wakeFd, false};
  parked_.push_back(&self);
  parkedChanged_.notify_all();
  lock.unlock();

  std::vector<pollfd> all(fds.begin(), fds.end());
  all.push_back(pollfd{wakeFd, POLLIN, 0});
  const int n = PollOnce(all, -1);
  // errno is saved before the lock calls, which may change it.
  const int error = errno;

  lock.lock();
  // self lives in this stack frame, so it must leave the list before returning, or a later
  // AdvanceLocked would touch a dead object.
  std::erase(parked_, &self);
  lock.unlock();

  if (n < 0) {
    errno = error;
    return -1;
  }
  std::copy_n(all.begin(), fds.size(), fds.begin());
  // Only the wake descriptor ready means the deadline passed.
  return n - (all.back().revents != 0 ? 1 : 0);
}

bool FakeClock::AwaitBlockedWaits(std::size_t count, std::chrono::milliseconds realLimit) {
  std::unique_lock lock(mutex_);
  return parkedChanged_.wait_for(lock, realLimit, [&] {
    return static_cast<std::size_t>(std::count_if(parked_.begin(), parked_.end(),
                                                  [](const Parked* p) { return !p->woken; })) >= count;
  });
}

bool FakeClock::ParkedOn(const std::function<bool(int fd)>& which) {
  std::lock_guard lock(mutex_);
  return std::any_of(parked_.begin(), parked_.end(), [&](const Parked* p) {
    return !p->woken && std::any_of(p->fds.begin(), p->fds.end(), [&](const pollfd& f) { return which(f.fd); });
  });
}

}  // namespace zk
