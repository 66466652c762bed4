/*
 * Checks emulated thread handles: the handle becomes signalled when the thread ends and keeps its
 * exit code, the thread runs on after its handle is closed, captures are destroyed before the
 * handle is signalled, and bad arguments are refused. Events gate the thread bodies so that their
 * state can be observed while they are still running.
 */
#include "platform/sync/event.h"
#include "platform/sync/thread.h"
#include "platform/sync/wait.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

#include <gtest/gtest.h>

#include <memory>

namespace zk {
namespace {

TEST(ThreadTest, HandleIsSignalledAtTheEndWithTheExitCode) {
  Event go(ResetMode::Manual);
  // The thread blocks on `go`, so its running state can be checked first; it returns 42 only if
  // that wait succeeded.
  UniqueHandle thread(CreateThread([&] { return go.Wait() == WAIT_OBJECT_0 ? 42u : 1u; }));
  ASSERT_TRUE(thread);

  DWORD code = 0;
  ASSERT_EQ(GetExitCodeThread(thread.Get(), &code), TRUE);
  // A running thread reports STILL_ACTIVE as its exit code.
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(thread.Get(), 0), WAIT_TIMEOUT);

  go.Set();
  EXPECT_EQ(WaitForSingleObject(thread.Get(), INFINITE), WAIT_OBJECT_0);
  ASSERT_EQ(GetExitCodeThread(thread.Get(), &code), TRUE);
  EXPECT_EQ(code, 42u);
  // A thread stays signalled for every later wait.
  EXPECT_EQ(WaitForSingleObject(thread.Get(), 0), WAIT_OBJECT_0);
}

TEST(ThreadTest, ClosingTheHandleLetsTheThreadRunOn) {
  Event go(ResetMode::Manual);
  Event done(ResetMode::Manual);
  // The handle is closed at once; `done` shows that the thread still ran its body after that.
  ASSERT_EQ(CloseHandle(CreateThread([&]() -> DWORD {
              go.Wait();
              done.Set();
              return 0;
            })),
            TRUE);
  go.Set();
  EXPECT_EQ(done.Wait(), WAIT_OBJECT_0);
}

TEST(ThreadTest, CapturesAreReleasedBeforeTheHandleIsSignalled) {
  auto token = std::make_shared<int>(7);
  // The weak_ptr watches the only strong reference, which has been moved into the thread's lambda.
  std::weak_ptr<int> watch = token;
  Thread thread([token = std::move(token)]() -> DWORD { return static_cast<DWORD>(*token); });
  thread.Wait();
  // The capture must already be destroyed when Wait returns, meaning it was released before the
  // handle was signalled.
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(thread.ExitCode(), 7u);
}

TEST(ThreadTest, ExitCodeCallRefusesOtherHandlesAndANullOutput) {
  Event event(ResetMode::Manual);
  DWORD code = 5;
  SetLastError(0);
  EXPECT_EQ(GetExitCodeThread(event.Handle(), &code), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // A failed call leaves the output variable as it was.
  EXPECT_EQ(code, 5u);

  Thread thread([] { return DWORD{0}; });
  SetLastError(0);
  EXPECT_EQ(GetExitCodeThread(thread.Handle(), nullptr), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  SetLastError(0);
  EXPECT_EQ(CreateThread(nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(ThreadTest, WrapperReportsRunningAndAThreadReturningStillActive) {
  Event go(ResetMode::Manual);
  Thread thread([&] {
    go.Wait();
    return STILL_ACTIVE;
  });
  // The optional separates a thread that is still running (nullopt) from one that ended after
  // returning the STILL_ACTIVE value.
  EXPECT_EQ(thread.ExitCode(), std::nullopt);
  go.Set();
  thread.Wait();
  EXPECT_EQ(thread.ExitCode(), STILL_ACTIVE);
}

}  // namespace
}  // namespace zk
