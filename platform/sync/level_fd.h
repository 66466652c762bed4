// An eventfd kept readable exactly while its object is signalled. Raise and
// Lower are called under the dispatcher lock, which keeps the flag and the
// counter in step.
#pragma once

#include <optional>

namespace zk::sync {

class LevelFd {
 public:
  // nullopt with errno set when no descriptor is left.
  static std::optional<LevelFd> Create(bool raised);

  LevelFd(LevelFd&& other) noexcept;
  LevelFd& operator=(LevelFd&&) = delete;
  LevelFd(const LevelFd&) = delete;
  LevelFd& operator=(const LevelFd&) = delete;
  ~LevelFd();

  int Get() const { return fd_; }
  void Raise();
  void Lower();

 private:
  explicit LevelFd(int fd) : fd_(fd) {}

  int fd_;
  bool raised_ = false;
};

// Sets the last error for a descriptor or thread that could not be made,
// from its errno value.
void SetResourceError(int error);

}  // namespace zk::sync
