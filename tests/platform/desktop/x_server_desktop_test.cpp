// The X server of the desktop tests: a key pressed on it is typed once, its
// release however late; it and what a test launches on it end with the test
// process, though that dies with no clean-up (an abort): left running, they
// would hold the test runner's output open and keep it waiting. A window
// shown is seen while other windows come and go.
#include "tests/platform/desktop/x_server.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Last: its macros would clash with the names above.
#include <X11/Xlib.h>

namespace x_server_desktop_test {
namespace {

using Pids = std::array<pid_t, 8>;

// Whether the process of `pidfd` ends within `limit` (a bound, not a delay).
bool Ends(int pidfd, std::chrono::milliseconds limit) {
  pollfd ended{pidfd, POLLIN, 0};
  int polled = 0;
  while ((polled = ::poll(&ended, 1, static_cast<int>(limit.count()))) < 0 && errno == EINTR) {
  }
  return polled > 0;
}

TEST(XServerDesktopTest, TheServerAndWhatRunsOnItEndWithATestProcessThatDiesWithoutCleanUp) {
  const auto sleeper = zk::test::FindProgram("sleep");
  if (!zk::test::FindProgram("Xvfb") || !sleeper) GTEST_SKIP() << "Xvfb is not installed (scripts/packages.txt)";
  std::array<int, 2> said{}, go{};
  ASSERT_EQ(::pipe2(said.data(), O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(go.data(), O_CLOEXEC), 0);
  const pid_t test = ::fork();
  ASSERT_GE(test, 0);
  if (test == 0) {
    // The test process: a server and a program launched on it, their
    // processes told (this thread's children), then an end that runs no
    // destructor.
    std::string problem;
    auto server = zk::test::XServer::Start(problem);
    Pids pids{};
    pids.fill(-1);
    if (server && server->Launch(*sleeper, {"600"})) {
      std::ifstream children("/proc/self/task/" + std::to_string(::gettid()) + "/children");
      for (std::size_t i = 0; i < pids.size() && children >> pids[i]; ++i) {
      }
    }
    [[maybe_unused]] const ssize_t written = ::write(said[1], pids.data(), sizeof pids);
    char byte = 0;
    [[maybe_unused]] const ssize_t got = ::read(go[0], &byte, 1);
    ::_exit(0);
  }
  ::close(said[1]);
  ::close(go[0]);
  Pids pids{};
  pids.fill(-1);
  pollfd ready{said[0], POLLIN, 0};
  const int bound = static_cast<int>(std::chrono::milliseconds(zk::test::kDisplayWait).count());
  const bool told = ::poll(&ready, 1, bound) > 0 && ::read(said[0], pids.data(), sizeof pids) == sizeof pids;
  // Opened while the test process waits, so each is the process it told.
  std::vector<int> pidfds;
  for (const pid_t pid : pids) {
    if (pid > 0) pidfds.push_back(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  }
  [[maybe_unused]] const ssize_t written = ::write(go[1], "g", 1);
  ::close(go[1]);
  ::close(said[0]);
  int status = 0;
  while (::waitpid(test, &status, 0) < 0 && errno == EINTR) {
  }
  ASSERT_TRUE(told);
  // The server and the program launched on it.
  ASSERT_EQ(pidfds.size(), 2u);
  for (const int pidfd : pidfds) {
    ASSERT_GE(pidfd, 0);
    EXPECT_TRUE(Ends(pidfd, std::chrono::seconds(10))) << "a child outlived its test process";
    // Left over from a failure: not for the tests after this one.
    ::syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0);
    ::close(pidfd);
  }
}

// A server of the test's own, and a connection to it.
class XServerDisplayTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!zk::test::FindProgram("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/packages.txt)";
    std::string problem;
    server_ = zk::test::XServer::Start(problem);
    ASSERT_TRUE(server_) << problem;
    display_ = XOpenDisplay(server_->Name().c_str());
    ASSERT_NE(display_, nullptr);
  }
  void TearDown() override {
    if (display_ != nullptr) XCloseDisplay(display_);
  }

  std::unique_ptr<zk::test::XServer> server_;
  Display* display_ = nullptr;
};

TEST_F(XServerDisplayTest, AKeyHeldPastTheRepeatDelayIsNotRepeated) {
  XKeyboardState keyboard{};
  XGetKeyboardControl(display_, &keyboard);
  EXPECT_EQ(keyboard.global_auto_repeat, AutoRepeatModeOff);
}

TEST_F(XServerDisplayTest, AShownWindowIsSeenWhileOtherWindowsComeAndGo) {
  const Window root = DefaultRootWindow(display_);
  const Window card = XCreateSimpleWindow(display_, root, 10, 10, 60, 40, 0, 0, 0);
  XStoreName(display_, card, "Card");
  XMapWindow(display_, card);
  XSync(display_, False);
  ASSERT_TRUE(server_->FindWindow("Card"));
  // Another program's windows open and close all the while, as popups do.
  std::atomic<bool> done{false};
  std::thread churn([&] {
    Display* other = XOpenDisplay(server_->Name().c_str());
    if (other == nullptr) return;
    while (!done.load()) {
      std::vector<Window> made;
      for (int i = 0; i < 20; ++i) {
        made.push_back(XCreateSimpleWindow(other, DefaultRootWindow(other), i, i, 5, 5, 0, 0, 0));
        XMapWindow(other, made.back());
      }
      XFlush(other);
      for (const Window window : made) XDestroyWindow(other, window);
      XFlush(other);
    }
    XCloseDisplay(other);
  });
  int unseen = 0;
  for (int look = 0; look < 30; ++look) unseen += server_->Shown("Card") ? 0 : 1;
  done.store(true);
  churn.join();
  EXPECT_EQ(unseen, 0);
  EXPECT_FALSE(server_->Shown("Menu"));
}

}  // namespace
}  // namespace x_server_desktop_test
