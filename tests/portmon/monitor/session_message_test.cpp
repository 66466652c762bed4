// The throughput report's message to the users: a system-modal box of the
// window model on Windows 2000, shown whole, a message to the active
// sessions after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <string>

#include "platform/osversion/osversion.h"
#include "platform/spooler/monitor_events.h"
#include "platform/windows/dialogs.h"
#include "platform/windows/ui_driver.h"
#include "portmon/monitor/throughput_report.h"
#include "portmon/monitor/version_code.h"
#include "tests/platform/windows/await_dialogs.h"
#include "tests/support/temp_sysroot.h"
#include "tests/support/whole_window.h"

namespace zk::portmon::test {
namespace {

namespace driver = windows::driver;

// Checks ShowSessionMessage under faked Windows versions. At 5.0 it must open one ownerless box
// that holds the call until a button is pressed and fits a long report whole. At 5.1 it must
// return without a box, having recorded a WTSSendMessageW call. RunAs sets the version, drops the
// cached version code so it is worked out again, and clears the recorded events. SentToASession
// then reads those events back.
class SessionMessageTest : public zk::test::TempSysrootTest {
 protected:
  static void RunAs(DWORD major, DWORD minor) {
    os::OsVersion v;
    v.major = major;
    v.minor = minor;
    ASSERT_TRUE(os::SetOsVersion(v));
    ForgetVersionCode();
    spooler::ClearMonitorEvents();
  }
  static bool SentToASession() {
    const auto events = spooler::ReadMonitorEvents();
    return std::any_of(events.begin(), events.end(),
                       [](const std::string& e) { return e.starts_with("WTSSendMessageW"); });
  }
};

TEST_F(SessionMessageTest, Windows2000ShowsABoxThatWaitsForItsButton) {
  RunAs(5, 0);
  // The box blocks its caller, so it is shown on another thread while this one finds and presses
  // it.
  auto shown = std::async(std::launch::async, [] { return ShowSessionMessage(u"JobSize : 5000\n"); });
  const auto open = zk::test::AwaitDialogs(&driver::OpenDialogs);
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].owner, nullptr);
  EXPECT_EQ(open[0].caption, u"QL-ZOZ Print Throuput");
  EXPECT_EQ(open[0].Text(kMessageBoxTextId), u"JobSize : 5000\n");
  // The call is still blocked until IDOK is pressed.
  EXPECT_EQ(shown.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  EXPECT_TRUE(driver::Press(open[0].handle, IDOK));
  EXPECT_EQ(shown.get(), static_cast<DWORD>(IDOK));
  EXPECT_FALSE(SentToASession());
}

TEST_F(SessionMessageTest, AReportOfLongNamesShowsWhole) {
  RunAs(5, 0);
  // Long multibyte printer and document names, with 2'147'483'647 (the largest 32-bit signed
  // value) as the size, give the widest report text.
  const std::u16string report = ThroughputText(
      u"ZK-710 受付カウンター (2階)", u"会員カード_2024年度_東京本社_再発行分_第3版_裏面付き.card", 2'147'483'647,
      86'399'999);
  auto shown = std::async(std::launch::async, [&] { return ShowSessionMessage(report); });
  const auto open = zk::test::AwaitDialogs(&driver::OpenDialogs);
  ASSERT_EQ(open.size(), 1u);
  zk::test::ExpectWholeWindow(open[0].handle, "throughput report");
  EXPECT_TRUE(driver::Press(open[0].handle, IDOK));
  shown.get();
}

TEST_F(SessionMessageTest, LaterSystemsSendToTheSessionsWithoutABox) {
  RunAs(5, 1);
  // No box means nothing blocks, so this call can run on the test thread.
  ShowSessionMessage(u"JobSize : 5000\n");
  EXPECT_TRUE(SentToASession());
  EXPECT_TRUE(driver::OpenDialogs().empty());
}

}  // namespace
}  // namespace zk::portmon::test
