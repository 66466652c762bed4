/*
 * Checks that the last-error value is kept per thread: a new thread starts at ERROR_SUCCESS, and
 * its SetLastError leaves the caller's value unchanged.
 */
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

#include <gtest/gtest.h>

#include <thread>

TEST(LastErrorTest, IsPerThread) {
  SetLastError(ERROR_INVALID_PARAMETER);
  DWORD seenByOther = 1;
  std::thread other([&] {
    seenByOther = GetLastError();
    SetLastError(ERROR_ACCESS_DENIED);
  });
  other.join();
  EXPECT_EQ(seenByOther, ERROR_SUCCESS);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}
