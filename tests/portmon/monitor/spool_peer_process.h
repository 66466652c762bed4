// A spool_peer (spool_peer.cpp) run by a test, as this process's user or as
// another user of the machine (setpriv: the test runs as root).
#pragma once

#include "platform/text/utf.h"
#include "tests/support/child_process.h"
#include "tests/support/other_users.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace zk::portmon::test {

using zk::test::AsUser;
using zk::test::kSetpriv;

// A spool_peer with a pipe to its standard input.
class Peer {
 public:
  Peer(std::u16string_view printer, const std::string& text, const std::vector<std::string>& pauses = {},
       uid_t user = 0)
      : child_(Start(printer, text, pauses, user, input_)) {}
  ~Peer() {
    if (input_ >= 0) ::close(input_);
  }

  // The next line the peer says; empty when it says none.
  std::string Line() { return child_ ? child_->ReadLine().value_or("") : ""; }
  // Ends a pause.
  void Go() { EXPECT_EQ(::write(input_, "\n", 1), 1); }
  void Kill() {
    ASSERT_TRUE(child_);
    child_->Signal(SIGKILL);
    const auto ended = child_->Wait();
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->exitCode, 128 + SIGKILL);
  }
  // What it says until it ends but its waits, which may come again while
  // a port or job is let go; empty when it failed.
  std::string Rest() {
    if (!child_) return "";
    const auto ended = child_->Wait();
    if (!ended || ended->exitCode != 0) return "";
    std::istringstream lines(ended->output);
    std::string rest;
    for (std::string line; std::getline(lines, line);) {
      if (!line.starts_with("waiting")) rest += line + "\n";
    }
    return rest;
  }

 private:
  static std::optional<zk::test::ChildProcess> Start(std::u16string_view printer, const std::string& text,
                                                     const std::vector<std::string>& pauses, uid_t user, int& input) {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return std::nullopt;
    input = pipe[1];
    std::vector<std::string> arguments{text::Narrow(printer), text};
    arguments.insert(arguments.end(), pauses.begin(), pauses.end());
    const auto [program, line] = AsUser(user, ZK_SPOOL_PEER, arguments);
    auto child = zk::test::ChildProcess::Start(program, line, {.standardInput = pipe[0]});
    ::close(pipe[0]);
    return child;
  }

  int input_ = -1;
  std::optional<zk::test::ChildProcess> child_;
};

}  // namespace zk::portmon::test
