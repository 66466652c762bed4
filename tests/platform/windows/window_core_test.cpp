/*
 * Tests a window core by making windows of class ZkTestWindow on worker threads and watching,
 * through a thread_local Seen record, what their procedure receives and on which thread.
 * WindowThread creates the window on its own thread, hands the handle back through a promise,
 * pumps messages until the quit message and keeps its exit code, so a test must close the window
 * before the thread can be joined. The tests cover sent and posted messages, subclassing through
 * GWLP_WNDPROC, send timeouts and timers driven by a FakeClock, and senders released when the
 * owning thread ends or the window is destroyed. SetUpTestSuite must register the class before any
 * test creates a window.
 */
#include "platform/clock/fake_clock.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "platform/windows/messages.h"
#include "tests/platform/windows/pumping_window.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <thread>
#include <vector>

namespace {

// kAsk is answered with twice its wParam, so a result shows which procedure ran.
constexpr UINT kAsk = WM_USER + 1;
// kNote is only recorded, which makes it useful for checking the order of posted messages.
constexpr UINT kNote = WM_USER + 2;
// kBlock holds the procedure until the release latch opens, so it can only be sent to a window
// made with both latches.
constexpr UINT kBlock = WM_USER + 3;

// What the procedure saw, written only on the window's thread.
struct Seen {
  // Holds the id of the thread that last ran the procedure; tests compare it with the sending
  // thread.
  std::thread::id thread;
  std::vector<UINT> messages;
  // Left null unless WindowThread was given latches; TestProcedure dereferences both on kBlock.
  std::latch* entered = nullptr;
  std::latch* release = nullptr;
};
// The record is per thread, so each window thread writes only its own; while it is null,
// TestProcedure does nothing beyond DefWindowProcW.
thread_local Seen* seen = nullptr;

LRESULT TestProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (seen == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  seen->thread = std::this_thread::get_id();
  seen->messages.push_back(message);
  // Returns before DefWindowProcW, so for example wParam 21 yields 42.
  if (message == kAsk) return static_cast<LRESULT>(wParam * 2);
  if (message == kBlock) {
    seen->entered->count_down();
    // The procedure blocks here on the window's thread, so any send to this window also waits
    // until release is counted down.
    seen->release->wait();
  }
  // Makes GetMessageW end the loop with 7 in the message's wParam, which becomes the exit code.
  if (message == WM_DESTROY) PostQuitMessage(7);
  return DefWindowProcW(window, message, wParam, lParam);
}

// A window with its own thread and message loop.
class WindowThread {
 public:
  // Returns only once the window exists. created lives on this stack, but the thread stops
  // touching it after set_value, and get() waits for that call.
  explicit WindowThread(std::latch* entered = nullptr, std::latch* release = nullptr) {
    std::promise<HWND> created;
    thread_ = std::thread([this, &created, entered, release] {
      seen_.entered = entered;
      seen_.release = release;
      // Set before CreateWindowExW so that WM_CREATE is recorded, which is why every recorded list
      // starts with it.
      seen = &seen_;
      created.set_value(CreateWindowExW(0, u"ZkTestWindow", u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                        nullptr));
      MSG message{};
      while (GetMessageW(&message, nullptr, 0, 0)) DispatchMessageW(&message);
      // Written on the window thread; it can be read only after Join, which orders the write
      // before the read.
      exitCode_ = static_cast<int>(message.wParam);
      seen = nullptr;
    });
    window_ = created.get_future().get();
  }
  // Waits for the message loop, so the destructor returns only if the test has closed the window.
  ~WindowThread() {
    if (thread_.joinable()) thread_.join();
  }
  HWND Window() const { return window_; }
  // Must be called before reading Saw or ExitCode, because both are written on the window thread.
  void Join() { thread_.join(); }
  const Seen& Saw() const { return seen_; }
  int ExitCode() const { return exitCode_; }

 private:
  Seen seen_;
  HWND window_ = nullptr;
  int exitCode_ = -1;
  std::thread thread_;
};

class WindowCoreTest : public zk::test::TempSysrootTest {
 protected:
  // Runs once per suite, before any test creates a window; the result of RegisterClassW is not
  // checked.
  static void SetUpTestSuite() {
    WNDCLASSW c{};
    c.lpfnWndProc = &TestProcedure;
    c.lpszClassName = u"ZkTestWindow";
    RegisterClassW(&c);
  }
};

TEST_F(WindowCoreTest, ASentMessageRunsOnTheWindowsThreadAndPostsKeepTheirOrder) {
  WindowThread owner;
  ASSERT_NE(owner.Window(), nullptr);
  DWORD_PTR result = 0;
  // With SMTO_NOTIMEOUTIFNOTHUNG and a timeout of 0, the call succeeds (returns 1) and writes 21*2
  // to result.
  ASSERT_EQ(SendMessageTimeoutW(owner.Window(), kAsk, 21, 0, SMTO_NOTIMEOUTIFNOTHUNG, 0, &result), 1);
  EXPECT_EQ(result, 42u);
  EXPECT_EQ(SendMessageW(owner.Window(), kAsk, 5, 0), 10);
  EXPECT_TRUE(PostMessageW(owner.Window(), kNote, 1, 0));
  EXPECT_TRUE(PostMessageW(owner.Window(), WM_CLOSE, 0, 0));  // destroys, then quits with 7
  owner.Join();
  EXPECT_EQ(owner.ExitCode(), 7);
  EXPECT_NE(owner.Saw().thread, std::this_thread::get_id());
  // The two sends and the posted kNote arrive in the order they were made, and WM_DESTROY comes
  // from DefWindowProcW's handling of WM_CLOSE.
  EXPECT_EQ(owner.Saw().messages, (std::vector<UINT>{WM_CREATE, kAsk, kAsk, kNote, WM_CLOSE, WM_DESTROY}));
  EXPECT_FALSE(IsWindow(owner.Window()));
  // Once the window is gone, a send fails with 0 and sets ERROR_INVALID_WINDOW_HANDLE.
  EXPECT_EQ(SendMessageTimeoutW(owner.Window(), kAsk, 1, 0, SMTO_NORMAL, 100, &result), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_FALSE(PostMessageW(owner.Window(), kNote, 0, 0));
}

// A subclass: answers kAsk itself and passes the rest to the procedure it
// replaced.
WNDPROC formerProcedure = nullptr;
// Answers kAsk with wParam+1 (5 gives 6) and never passes it on, so TestProcedure never records a
// kAsk in that test.
LRESULT Subclassed(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kAsk) return static_cast<LRESULT>(wParam + 1);
  return CallWindowProcW(formerProcedure, window, message, wParam, lParam);
}

TEST_F(WindowCoreTest, ASubclassTakesTheMessagesFirstFromEveryThread) {
  WindowThread owner;
  ASSERT_NE(owner.Window(), nullptr);
  // The global must be set before the swap, because a message could reach Subclassed as soon as it
  // is installed.
  formerProcedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(owner.Window(), GWLP_WNDPROC));
  EXPECT_EQ(formerProcedure, &TestProcedure);
  EXPECT_EQ(SetWindowLongPtrW(owner.Window(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Subclassed)),
            reinterpret_cast<LONG_PTR>(&TestProcedure));
  EXPECT_EQ(SendMessageW(owner.Window(), kAsk, 5, 0), 6);
  EXPECT_TRUE(PostMessageW(owner.Window(), kNote, 1, 0));
  // No procedure at all is refused.
  EXPECT_EQ(SetWindowLongPtrW(owner.Window(), GWLP_WNDPROC, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(PostMessageW(owner.Window(), WM_CLOSE, 0, 0));
  owner.Join();
  // The former procedure saw what the subclass passed on.
  EXPECT_EQ(owner.Saw().messages, (std::vector<UINT>{WM_CREATE, kNote, WM_CLOSE, WM_DESTROY}));
}

TEST_F(WindowCoreTest, ASendTimesOutOnTheClockWhileTheProcedureIsBusy) {
  zk::FakeClock clock;
  zk::ScopedClock useClock(clock);
  std::latch entered(1), release(1);
  // The latches are passed in so that the window can receive kBlock.
  WindowThread owner(&entered, &release);
  auto pending = std::async(std::launch::async, [&] {
    DWORD_PTR result = 0;
    const LRESULT sent = SendMessageTimeoutW(owner.Window(), kBlock, 0, 0, SMTO_NORMAL, 500, &result);
    return std::pair(sent, GetLastError());
  });
  entered.wait();  // the window's thread is in its procedure, not in a wait
  // Waits until the sender is blocked on the fake clock; advancing earlier would move time before
  // the send started waiting.
  ASSERT_TRUE(clock.AwaitBlockedWaits(1));
  // 500 ms reaches exactly the send's 500 ms timeout.
  clock.Advance(500);
  EXPECT_EQ(pending.get(), std::pair(LRESULT{0}, DWORD{ERROR_TIMEOUT}));
  // Opened only after the timeout so the window thread can leave kBlock, take WM_CLOSE and let the
  // destructor join.
  release.count_down();
  EXPECT_TRUE(PostMessageW(owner.Window(), WM_CLOSE, 0, 0));
}

TEST_F(WindowCoreTest, ASenderWaitingOnAThreadThatEndsIsReleased) {
  std::latch release(1);
  std::promise<std::pair<LRESULT, DWORD>> outcome;
  HWND window = nullptr;
  std::promise<HWND> created;
  std::latch sending(1);
  std::thread owner([&] {
    // No record on this thread, so the procedure just calls DefWindowProcW.
    seen = nullptr;
    HWND w = CreateWindowExW(0, u"ZkTestWindow", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    created.set_value(w);
    // The thread ends only after the sender is about to send, and it never pumps, so only the end
    // of the thread can release the send.
    sending.wait();
    // Ends without ever taking its messages.
  });
  window = created.get_future().get();
  std::thread sender([&] {
    sending.count_down();
    // A timeout of 0 with SMTO_NOTIMEOUTIFNOTHUNG means that only the owner's end can return this
    // call.
    const LRESULT sent = SendMessageTimeoutW(window, kAsk, 1, 0, SMTO_NOTIMEOUTIFNOTHUNG, 0, nullptr);
    outcome.set_value({sent, GetLastError()});
  });
  // The owner thread is joined first, so the outcome shows the release caused by the thread
  // ending.
  owner.join();
  EXPECT_EQ(outcome.get_future().get(), std::pair(LRESULT{0}, DWORD{ERROR_INVALID_WINDOW_HANDLE}));
  sender.join();
  release.count_down();
}

}  // namespace

namespace {

// A sender waits on a window whose thread destroys it and then waits on
// something else, never taking its messages again.
TEST_F(WindowCoreTest, ASendToAWindowThatIsDestroyedIsReleased) {
  // The fake clock gives AwaitBlockedWaits a way to see when the send is queued and waiting.
  zk::FakeClock clock;
  zk::ScopedClock useClock(clock);
  std::promise<HWND> created;
  std::latch destroy(1), end(1);
  std::thread owner([&] {
    seen = nullptr;
    HWND window = CreateWindowExW(0, u"ZkTestWindow", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    created.set_value(window);
    // The window is destroyed only after the send is waiting.
    destroy.wait();
    DestroyWindow(window);
    // The thread stays alive but never pumps again, so only the destruction can release the
    // sender.
    end.wait();
  });
  const HWND window = created.get_future().get();
  auto sent = std::async(std::launch::async, [&] {
    const LRESULT result = SendMessageTimeoutW(window, kAsk, 1, 0, SMTO_NOTIMEOUTIFNOTHUNG, 0, nullptr);
    return std::pair(result, GetLastError());
  });
  ASSERT_TRUE(clock.AwaitBlockedWaits(1));  // the send is queued and waiting
  destroy.count_down();
  // A real-time limit of 20 s turns a hang into a failure.
  EXPECT_EQ(sent.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  end.count_down();
  owner.join();
  EXPECT_EQ(sent.get(), std::pair(LRESULT{0}, DWORD{ERROR_INVALID_WINDOW_HANDLE}));
}

// Senders racing a window's destruction on its own thread, which then
// waits on something else: every send ends, answered or refused, however
// close to the destruction it came (a send that found the window just
// before it went was once queued after the queue was swept, and waited for
// ever).
LRESULT DestroyOnAsk(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only the first sender's wParam 0 destroys the window and quits. Every other kAsk goes to
  // DefWindowProcW.
  if (message == kAsk && wParam == 0) {
    DestroyWindow(window);
    PostQuitMessage(0);
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Registers a second class whose procedure destroys the window when it is asked.
TEST_F(WindowCoreTest, SendsRacingTheWindowsDestructionAllEnd) {
  WNDCLASSW c{};
  c.lpfnWndProc = &DestroyOnAsk;
  c.lpszClassName = u"ZkDestroyOnAsk";
  RegisterClassW(&c);
  // 300 rounds of 3 senders give many chances for a send to land close to the destruction.
  constexpr int kRounds = 300, kSenders = 3;
  for (int round = 0; round < kRounds; ++round) {
    std::promise<HWND> created;
    std::latch end(1);
    // The loop stops once the window is gone or the quit message arrives. The thread then waits on
    // end without pumping.
    std::thread owner([&] {
      HWND window = CreateWindowExW(0, u"ZkDestroyOnAsk", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
      created.set_value(window);
      MSG message{};
      while (IsWindow(window) && GetMessageW(&message, nullptr, 0, 0)) DispatchMessageW(&message);
      end.wait();
    });
    const HWND window = created.get_future().get();
    std::vector<std::future<void>> senders;
    for (int s = 0; s < kSenders; ++s) {
      // Sender 0 starts with wParam 0 and the others with 1. Each sender keeps sending until a
      // send returns 0 and the window no longer exists.
      senders.push_back(std::async(std::launch::async, [window, s] {
        // The first sender's first message destroys the window.
        for (WPARAM n = s == 0 ? 0 : 1; SendMessageW(window, kAsk, n, 0) != 0 || IsWindow(window); n = 1) {
        }
      }));
    }
    bool allEnded = true;
    // The && short-circuits, so after the first sender that fails to finish, the remaining senders
    // are not waited on.
    for (auto& sender : senders) allEnded = allEnded && sender.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    // end is opened and the owner joined before the assertion, so a failing round never leaves a
    // joinable thread behind.
    end.count_down();
    owner.join();
    ASSERT_TRUE(allEnded) << "round " << round;
  }
}

// Timers of a window on its own thread, counted by the procedure.
std::atomic<int> timerTicks{0};
// Both counters are atomic because the window thread increments them while the test thread reads
// them.
std::atomic<int> procedureTicks{0};
constexpr UINT kStartTimer = WM_USER + 10;
constexpr UINT kStopTimer = WM_USER + 11;

void TimerCallback(HWND, UINT, UINT_PTR, DWORD) { ++procedureTicks; }

// kStartTimer sets timer wParam with a period of lParam ms; kStartTimer+2 sets a 100 ms timer with
// a callback. Each returns SetTimer's result, which is the timer id here.
LRESULT TimerWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER) ++timerTicks;
  if (message == kStartTimer) return static_cast<LRESULT>(SetTimer(window, wParam, static_cast<UINT>(lParam), nullptr));
  if (message == kStopTimer) return KillTimer(window, wParam);
  if (message == kStartTimer + 2) return static_cast<LRESULT>(SetTimer(window, wParam, 100, &TimerCallback));
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(WindowCoreTest, TimersFireOnTheClockWhileTheThreadWaitsForMessages) {
  zk::FakeClock clock;
  zk::ScopedClock useClock(clock);
  timerTicks = 0;
  procedureTicks = 0;
  zk::test::PumpingWindow owner(u"ZkTimerWindow", &TimerWindow);
  const HWND window = owner.Window();
  // Timer 7 with a period of 500 ms; the result is its id.
  EXPECT_EQ(SendMessageW(window, kStartTimer, 7, 500), 7);
  // Time is advanced only once the window thread is blocked waiting, so each advance is seen by
  // that wait.
  ASSERT_TRUE(clock.AwaitBlockedWaits(1));
  struct Step {
    std::uint64_t ms;
    int ticks;
  };
  clock.Advance(499);
  ASSERT_TRUE(clock.AwaitBlockedWaits(1));
  EXPECT_EQ(timerTicks.load(), 0);
  // Total time is 499+1=500 (1 tick), then 1000 (2), 1250 (still 2) and 1500 (3).
  for (const Step step : {Step{1, 1}, Step{500, 2}, Step{250, 2}, Step{250, 3}}) {
    clock.Advance(step.ms);
    ASSERT_TRUE(clock.AwaitBlockedWaits(1));
    EXPECT_EQ(timerTicks.load(), step.ticks) << step.ms;
  }
  // Set again, the timer starts a new period; killed, it stops.
  EXPECT_EQ(SendMessageW(window, kStartTimer, 7, 1000), 7);
  clock.Advance(600);
  ASSERT_TRUE(clock.AwaitBlockedWaits(1));
  EXPECT_EQ(timerTicks.load(), 3);
  EXPECT_TRUE(SendMessageW(window, kStopTimer, 7, 0));
  // Killing a timer that is already killed fails.
  EXPECT_FALSE(SendMessageW(window, kStopTimer, 7, 0));
  clock.Advance(5000);
  ASSERT_TRUE(clock.AwaitBlockedWaits(1));
  EXPECT_EQ(timerTicks.load(), 3);
  // A timer with a procedure calls it instead of the window's.
  EXPECT_EQ(SendMessageW(window, kStartTimer + 2, 8, 0), 8);
  clock.Advance(100);
  ASSERT_TRUE(clock.AwaitBlockedWaits(1));
  EXPECT_EQ(procedureTicks.load(), 1);
  EXPECT_EQ(timerTicks.load(), 3);
}

}  // namespace
