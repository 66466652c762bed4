// Broadcasts are recorded in the sysroot, where other processes read them.
#include <gtest/gtest.h>

#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "platform/windows/broadcast.h"
#include "tests/support/temp_sysroot.h"

namespace zk::windows {
namespace {

// Each test runs in its own temporary sysroot, where RecordedBroadcasts reads the record, so the
// first check below expects nothing recorded yet.
class BroadcastTest : public zk::test::TempSysrootTest {};

TEST_F(BroadcastTest, EachBroadcastIsRecordedWithItsText) {
  EXPECT_TRUE(RecordedBroadcasts().empty());
  // A tab, a newline and a non-ASCII letter: the recording must give back exactly this string.
  const std::u16string printer = u"Card Printer\t\n\u00e9";
  // Starts at 7, so the check below proves the call wrote 0 into it.
  DWORD_PTR result = 7;
  EXPECT_NE(SendMessageTimeoutW(HWND_BROADCAST, WM_DEVMODECHANGE, 0, reinterpret_cast<LPARAM>(printer.c_str()),
                                SMTO_ABORTIFHUNG, 300, &result),
            0);
  EXPECT_EQ(result, 0u);
  // A message with a plain number as lParam and no result pointer is recorded with no text and -12
  // kept as given.
  EXPECT_NE(SendMessageTimeoutW(HWND_BROADCAST, 0x400, 5, -12, SMTO_NORMAL, 1000, nullptr), 0);
  const std::vector<Broadcast> expected = {
      {WM_DEVMODECHANGE, 0, printer, 0, SMTO_ABORTIFHUNG, 300},
      {0x400, 5, std::nullopt, -12, SMTO_NORMAL, 1000},
  };
  EXPECT_EQ(RecordedBroadcasts(), expected);
}

TEST_F(BroadcastTest, OnlyTheBroadcastWindowIsServed) {
  // A handle other than HWND_BROADCAST fails and leaves nothing recorded.
  EXPECT_EQ(SendMessageTimeoutW(reinterpret_cast<HWND>(std::uintptr_t{0x1234}), WM_DEVMODECHANGE, 0, 0,
                                SMTO_ABORTIFHUNG, 300, nullptr),
            0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_TRUE(RecordedBroadcasts().empty());
}

}  // namespace
}  // namespace zk::windows
