// A file of the sysroot held open by another process (zkfileholder) with
// the access and sharing given, until the holder is let go.
#pragma once

#include "platform/posix/unique_fd.h"
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <string>

namespace zk::setup::testing {

class HeldFile {
 public:
  // `access`: r, w, rw or d; `share`: any of r w d, or 0 (zkfileholder's
  // spelling). Held() tells whether the holder has the file open.
  HeldFile(const std::string& windowsPath, const char* access, const char* share) {
    int input[2];
    if (::pipe2(input, O_CLOEXEC) != 0) return;
    posix::UniqueFd readEnd(input[0]);
    release_ = posix::UniqueFd(input[1]);
    test::ChildOptions options;
    options.standardInput = readEnd.Get();
    if (auto started = test::ChildProcess::Start(ZK_FILE_HOLDER, {windowsPath, access, share}, options)) {
      holder_.emplace(std::move(*started));
      held_ = holder_->ReadLine() == std::optional<std::string>("held");
    }
  }
  bool Held() const { return held_; }
  // Closes the holder's input; it closes the file and ends.
  bool Release() {
    release_.Reset();
    return holder_ && holder_->Wait().has_value();
  }

 private:
  posix::UniqueFd release_;
  std::optional<test::ChildProcess> holder_;
  bool held_ = false;
};

}  // namespace zk::setup::testing
