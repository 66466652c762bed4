/*
 * Checks the handle table behind the emulated objects: the values handed out, the refusal of stale
 * or made-up handles, duplicates that keep an object alive, and the single close done by
 * UniqueHandle. Every bad value goes through CloseHandle, SetEvent and WaitForSingleObject, and
 * each must fail with ERROR_INVALID_HANDLE.
 */
#include "platform/sync/event.h"
#include "platform/sync/handle.h"
#include "platform/sync/wait.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace zk {
namespace {

TEST(HandleTest, TokensLookLikeRealHandleValues) {
  std::vector<UniqueHandle> handles;
  for (int i = 0; i < 100; ++i) {
    handles.emplace_back(CreateEventW(TRUE, FALSE));
    const auto token = reinterpret_cast<std::uintptr_t>(handles.back().Get());
    ASSERT_NE(token, 0u);
    // Every token must be nonzero, a multiple of 4 and below 0x80000000, so it has the shape of a
    // real handle and fits a 32-bit field.
    EXPECT_EQ(token % 4, 0u);
    EXPECT_LT(token, 0x8000'0000u);  // survives a 32-bit handle field
  }
}

TEST(HandleTest, ClosedOrForeignHandlesAreRefused) {
  HANDLE event = CreateEventW(TRUE, TRUE);
  ASSERT_NE(event, nullptr);
  ASSERT_EQ(CloseHandle(event), TRUE);
  // Churn through the slots many times over: the stale token must stay dead.
  for (int i = 0; i < 10'000; ++i) ASSERT_EQ(CloseHandle(CreateEventW(TRUE, TRUE)), TRUE);
  UniqueHandle live(CreateEventW(TRUE, TRUE));

  // The closed token is tried after 10,000 create/close cycles have reused the table, so it must
  // be refused even if its slot now holds a live object such as `live`.
  const HANDLE bad[] = {event, nullptr, INVALID_HANDLE_VALUE, reinterpret_cast<HANDLE>(std::uintptr_t{0x1234567}),
                        reinterpret_cast<HANDLE>(std::uintptr_t{4})};
  for (HANDLE h : bad) {
    SCOPED_TRACE(reinterpret_cast<std::uintptr_t>(h));
    SetLastError(0);
    EXPECT_EQ(CloseHandle(h), FALSE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    SetLastError(0);
    EXPECT_EQ(SetEvent(h), FALSE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    SetLastError(0);
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  }
}

TEST(HandleTest, ADuplicateKeepsTheObjectAfterTheFirstHandleCloses) {
  HANDLE first = CreateEventW(TRUE, FALSE);
  // The duplicate refers to the same object, so closing `first` only drops one reference.
  UniqueHandle second(sync::DuplicateObjectHandle(first));
  ASSERT_TRUE(second);
  ASSERT_EQ(CloseHandle(first), TRUE);
  EXPECT_EQ(SetEvent(second.Get()), TRUE);
  EXPECT_EQ(WaitForSingleObject(second.Get(), 0), WAIT_OBJECT_0);
}

TEST(HandleTest, UniqueHandleClosesOnceAndTreatsFailureValuesAsEmpty) {
  HANDLE raw = CreateEventW(TRUE, FALSE);
  {
    UniqueHandle owner(raw);
    // Moving leaves `owner` empty, so only `moved` closes the handle at the end of the block.
    UniqueHandle moved(std::move(owner));
    EXPECT_FALSE(owner);
    EXPECT_EQ(moved.Get(), raw);
  }
  // The handle was closed exactly once by `moved`; a second close fails.
  EXPECT_EQ(CloseHandle(raw), FALSE);

  // INVALID_HANDLE_VALUE counts as empty, like null, so the owner below never tries to close it.
  SetLastError(ERROR_FILE_NOT_FOUND);
  { UniqueHandle failed(INVALID_HANDLE_VALUE); EXPECT_FALSE(failed); }
  // Destroying an empty owner must not overwrite the caller's error.
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace zk
