// The shell's side: notification icons and their mouse events, the "open"
// verb starting a program from an argument vector, and the recorded beeps
// and help calls.
#include "platform/sysroot/sysroot.h"
#include "platform/windows/shell_notify.h"
#include "platform/windows/ui_driver.h"
#include "platform/windows/window_info.h"
#include "tests/platform/windows/await_dialogs.h"
#include "tests/platform/windows/pumping_window.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>

namespace {

namespace driver = zk::windows::driver;

// The id every icon here carries as its callback message; TrayOwner logs each one it receives into
// heard, and heardLock guards every read and write of that shared list.
constexpr UINT kTrayMessage = WM_USER + 20;
std::mutex heardLock;
std::vector<std::pair<WPARAM, LPARAM>> heard;

// Logs tray callbacks, ends the message loop when the window is destroyed, and still passes every
// message, tray ones included, on to DefWindowProcW.
LRESULT TrayOwner(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kTrayMessage) {
    std::lock_guard guard(heardLock);
    heard.emplace_back(wParam, lParam);
  }
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(window, message, wParam, lParam);
}

// Every icon built here has id 1 and kTrayMessage; the braces zero the remaining fields, so a tip
// shorter than szTip keeps a terminating zero after the copied characters, which is why tip must
// be shorter than the field.
NOTIFYICONDATAW Icon(HWND window, UINT flags, const char16_t* tip) {
  NOTIFYICONDATAW data{sizeof(NOTIFYICONDATAW), window, 1, flags, kTrayMessage, reinterpret_cast<HICON>(7), {}};
  std::u16string_view text(tip);
  std::copy(text.begin(), text.end(), data.szTip);
  return data;
}

class ShellTest : public zk::test::TempSysrootTest {};

TEST_F(ShellTest, ANotifyIconIsAddedChangedClickedAndRemoved) {
  zk::test::PumpingWindow owner(u"ZkTrayOwner", &TrayOwner);
  const HWND window = owner.Window();
  {
    // heard is global, so entries left by earlier runs are dropped before this test counts its
    // own.
    std::lock_guard guard(heardLock);
    heard.clear();
  }
  auto add = Icon(window, NIF_MESSAGE | NIF_ICON | NIF_TIP, u"ZK-710: ready");
  EXPECT_TRUE(Shell_NotifyIconW(NIM_ADD, &add));
  EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &add));  // once per window and id
  auto tip = Icon(window, NIF_TIP, u"ZK-710: カードがありません");
  EXPECT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &tip));
  auto icons = zk::windows::NotifyIcons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].tip, u"ZK-710: カードがありません");
  EXPECT_EQ(icons[0].icon, reinterpret_cast<HICON>(7));  // kept: the change named only the tip
  EXPECT_EQ(icons[0].callbackMessage, kTrayMessage);
  EXPECT_TRUE(driver::ClickNotifyIcon(window, 1, WM_LBUTTONDBLCLK));
  EXPECT_TRUE(driver::ClickNotifyIcon(window, 1, WM_RBUTTONUP));
  // Id 2 was never added for this window, so the click fails and nothing reaches heard, which must
  // hold exactly the two earlier clicks.
  EXPECT_FALSE(driver::ClickNotifyIcon(window, 2, WM_RBUTTONUP));
  {
    std::lock_guard guard(heardLock);
    EXPECT_EQ(heard, (std::vector<std::pair<WPARAM, LPARAM>>{{1, WM_LBUTTONDBLCLK}, {1, WM_RBUTTONUP}}));
  }
  // A full tip field without a terminator stops at the field's end.
  auto full = Icon(window, NIF_TIP, u"");
  std::fill(std::begin(full.szTip), std::end(full.szTip), u'x');
  EXPECT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &full));
  EXPECT_EQ(zk::windows::NotifyIcons()[0].tip, std::u16string(128, u'x'));
  // Deleting matches on window and id alone; once it is gone, a second delete, a modify and a
  // click all fail and the list is empty.
  EXPECT_TRUE(Shell_NotifyIconW(NIM_DELETE, &add));
  EXPECT_FALSE(Shell_NotifyIconW(NIM_DELETE, &add));
  EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &tip));
  EXPECT_FALSE(driver::ClickNotifyIcon(window, 1, WM_LBUTTONDBLCLK));
  EXPECT_TRUE(zk::windows::NotifyIcons().empty());
}

TEST_F(ShellTest, OpenStartsTheProgramWithItsArgumentsAsTheyAre) {
  const auto host = zk::sysroot::HostPath(u"C:\\Tools\\show.exe");
  ASSERT_TRUE(host);
  std::filesystem::create_directories(host->parent_path());
  const auto out = host->parent_path() / "arguments";
  {
    // The script writes to a .part file and then renames it, so the waiting loop below sees the
    // output only once it is complete.
    std::ofstream program(*host);
    program << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << out.string() << ".part\"\nmv \"" << out.string()
            << ".part\" \"" << out.string() << "\"\n";
  }
  ::chmod(host->c_str(), 0755);
  // The expected output shows the parameters split like a command line: the quoted pair arrives as
  // one argument, and ";rm" and "$HOME" arrive as plain text.
  const auto started =
      ShellExecuteW(nullptr, u"open", u"C:\\Tools\\show.exe", u"one \"two words\" ;rm $HOME", nullptr, SW_SHOW);
  // ShellExecuteW reports success with a value above 32 and failure with an error code at or below
  // it.
  EXPECT_GT(reinterpret_cast<INT_PTR>(started), 32);
  // The program runs on its own, so the test polls for its output for up to 20 seconds; past that,
  // reading fails and the comparison reports it.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!std::filesystem::exists(out) && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  std::ifstream arguments(out);
  std::stringstream text;
  text << arguments.rdbuf();
  EXPECT_EQ(text.str(), "one\ntwo words\n;rm\n$HOME\n");
  struct Refused {
    const char16_t* verb;
    const char16_t* file;
    INT_PTR code;
  };
  for (const Refused& r : {Refused{u"print", u"C:\\Tools\\show.exe", SE_ERR_NOASSOC},
                           Refused{u"open", u"C:\\Tools\\missing.exe", SE_ERR_FNF},
                           Refused{u"open", u"C:\\Tools\\readme.txt", SE_ERR_NOASSOC}}) {
    EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, r.verb, r.file, nullptr, nullptr, SW_SHOW)), r.code);
  }
}

TEST_F(ShellTest, MessageBoxesBeepWithTheirIconAndHelpCallsAreRecorded) {
  // Beeps accumulate across the process, so the count taken first lets the test expect exactly one
  // more.
  const auto before = zk::windows::RecordedBeeps().size();
  // MessageBoxW blocks until dismissed, so it runs on another thread while AwaitDialogs waits for
  // it to open.
  auto answer = std::async(std::launch::async, [] { return MessageBoxW(nullptr, u"Jam", u"ZK", MB_OK | MB_ICONERROR); });
  const auto open = zk::test::AwaitDialogs(&driver::OpenDialogs);
  ASSERT_EQ(open.size(), 1u);
  EXPECT_TRUE(driver::PressEscape(open[0].handle));  // an OK-only box takes Escape as OK
  EXPECT_EQ(answer.get(), IDOK);
  const auto beeps = zk::windows::RecordedBeeps();
  ASSERT_EQ(beeps.size(), before + 1);
  EXPECT_EQ(beeps.back(), MB_ICONERROR);
  // Only the most recent recorded help call is checked, since earlier ones may remain from other
  // tests.
  EXPECT_TRUE(WinHelpW(nullptr, u"C:\\Help\\zk710.hlp", HELP_CONTEXT, 1200));
  const auto help = zk::windows::RecordedHelpCalls();
  ASSERT_FALSE(help.empty());
  EXPECT_EQ(help.back().file, u"C:\\Help\\zk710.hlp");
  EXPECT_EQ(help.back().command, HELP_CONTEXT);
  EXPECT_EQ(help.back().data, 1200u);
}

}  // namespace
