/*
 * Wraps a nonblocking eventfd whose counter is 1 while raised and 0 while lowered, so poll sees it
 * readable only while raised.
 */
#include "platform/sync/level_fd.h"

#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace zk::sync {

std::optional<LevelFd> LevelFd::Create(bool raised) {
  const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd < 0) return std::nullopt;
  LevelFd level(fd);
  if (raised) level.Raise();
  return level;
}

// The moved-from object keeps fd -1, so its destructor closes nothing.
LevelFd::LevelFd(LevelFd&& other) noexcept : fd_(other.fd_), raised_(other.raised_) { other.fd_ = -1; }

LevelFd::~LevelFd() {
  if (fd_ >= 0) ::close(fd_);
}

void LevelFd::Raise() {
  // The raised_ flag makes repeated calls no-ops, so the counter never goes above 1.
  if (raised_) return;
  const std::uint64_t one = 1;
  // Cannot fail: the counter only ever holds 0 or 1.
  [[maybe_unused]] const ssize_t n = ::write(fd_, &one, sizeof one);
  raised_ = true;
}

void LevelFd::Lower() {
  if (!raised_) return;
  std::uint64_t value = 0;
  // One read of an eventfd returns the counter and sets it to zero.
  [[maybe_unused]] const ssize_t n = ::read(fd_, &value, sizeof value);
  raised_ = false;
}

void SetResourceError(int error) {
  // EMFILE and ENFILE become ERROR_TOO_MANY_OPEN_FILES; any other errno becomes
  // ERROR_NOT_ENOUGH_MEMORY.
  SetLastError(error == EMFILE || error == ENFILE ? ERROR_TOO_MANY_OPEN_FILES : ERROR_NOT_ENOUGH_MEMORY);
}

}  // namespace zk::sync
