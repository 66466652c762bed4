// The command-log dialog against the emulated USB printer and the USB
// library's real log: the questions, the file written, the viewer started
// with the file as one argument, an empty log and a library that is not
// there.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <thread>

#include "platform/windows/ui_driver.h"
#include "statusmonitor/command_log_form.h"
#include "statusmonitor/file_dialog.h"
#include "tests/statusmonitor/printer_fixtures.h"
#include "tests/support/quick_clock.h"
#include "tests/support/ui_user.h"

namespace zk::statmon {
namespace {

namespace driver = windows::driver;
using namespace command_log_form;

// The title of the message boxes the dialog raises.
constexpr std::u16string_view kLogTitle = u"ZK-710ステータスモニタ";

// Whole file as bytes; a file that cannot be opened reads as an empty string.
std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class CommandLogFormTest : public UsbPrinterTest {
 protected:
  // A viewer that writes its arguments, one a line, next to itself, and
  // lists the descriptors it was started with.
  void SetUp() override {
    // The dialog is given sysroot/c as its root, so a typed path C:\logs\x lands in folder_.
    folder_ = sysroot_.Path() / "c" / "logs";
    std::filesystem::create_directories(folder_);
    viewer_ = sysroot_.Path() / "viewer.sh";
    // The arguments go to a .part file that is then renamed, so ViewerArguments, which waits until
    // the final file exists, never reads a partial list.
    std::ofstream(viewer_) << "#!/bin/sh\nls /proc/$$/fd > '" << Descriptors().string() << "'\nprintf '%s\\n' \"$@\" > '"
                           << Seen().string() << ".part'\nmv '" << Seen().string() << ".part' '" << Seen().string()
                           << "'\n";
    // owner_all includes execute, so the script can be started.
    std::filesystem::permissions(viewer_, std::filesystem::perms::owner_all);
    ini_ = sysroot_.Path() / "ZK710StatusMonitor.ini";
    // A CRLF ini file whose COMMANDLOG VIEWER entry names the script.
    std::ofstream(ini_) << "[COMMANDLOG]\r\nVIEWER=" << viewer_.string() << "\r\n";
  }
  void TearDown() override {
    // The dialog thread is joined before the printer fixture goes, because that thread still uses
    // access_ and state_.
    if (ui_.joinable()) ui_.join();
    UsbPrinterTest::TearDown();
  }
  std::filesystem::path Seen() const { return sysroot_.Path() / "viewer-saw"; }
  std::filesystem::path Descriptors() const { return sysroot_.Path() / "viewer-fds"; }

  // The dialog, the path typed, "書込" pressed and the boxes answered;
  // whether the dialog closes then (a dialog that stays is seen at once).
  bool Save(std::u16string_view path, const std::function<void(test::UiUser&)>& expect, bool closes,
            PrinterAccess* access = nullptr) {
    // The dialog is started only once; a Save after one that left the dialog open types into the
    // same dialog.
    if (!dialog_) {
      PrinterAccess& through = access != nullptr ? *access : access_;
      // through is captured by reference, so an access passed in must outlive the dialog thread.
      ui_ = std::thread(
          [this, &through] { ShowCommandLogForm(nullptr, {through, state_, values_}, sysroot_.Path() / "c", ini_); });
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      // Polls for up to 20 s for a dialog with the form's caption; on timeout Save returns false.
      while (!dialog_ && std::chrono::steady_clock::now() < end) {
        for (const auto& d : driver::OpenDialogs()) {
          if (d.caption == kCaption) dialog_ = d.handle;
        }
      }
      if (!dialog_) return false;
    }
    // The expected boxes are registered before the typing and the press, so each answer is ready
    // when its box appears; AnswerAll checks that all of them came.
    test::UiUser user;
    expect(user);
    EXPECT_TRUE(driver::Type(dialog_, file_dialog::kBrowser.path, path));
    EXPECT_TRUE(driver::Press(dialog_, file_dialog::kAccept));
    EXPECT_TRUE(user.AnswerAll());
    // A dialog that should stay is checked at once, with no wait.
    if (!closes) return driver::ViewOf(dialog_).has_value();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (driver::ViewOf(dialog_) && std::chrono::steady_clock::now() < end) std::this_thread::yield();
    return !driver::ViewOf(dialog_);
  }
  // An answer that checks a box's text and then presses the given button.
  static test::UiUser::Answer Answer(std::u16string_view text, int button) {
    return [text = std::u16string(text), button](const driver::DialogView& box) {
      EXPECT_EQ(box.Text(kMessageBoxTextId), text);
      driver::Press(box.handle, button);
    };
  }
  // Waits up to 20 s for the viewer's output, then returns its lines; the list is empty if the
  // viewer never ran.
  std::vector<std::string> ViewerArguments() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(Seen()) && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::vector<std::string> lines;
    std::ifstream in(Seen());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  test::QuickClock clock_;
  // Declared after clock_, so the scope installs a clock that already exists.
  ScopedClock scoped_{clock_};
  PrinterValues values_;
  std::filesystem::path folder_, viewer_, ini_;
  std::thread ui_;
  // Null until Save finds the dialog; tests reset it after joining ui_ so that the next Save shows
  // a fresh dialog.
  HWND dialog_ = nullptr;
};

// Leading and trailing blanks are dropped, and the space inside the name still reaches the viewer
// as part of a single argument.
TEST_F(CommandLogFormTest, ANewFileIsAskedOnceWrittenAndOpenedInTheViewerAsOneArgument) {
  Start();
  const auto file = folder_ / "my log.txt";
  ASSERT_TRUE(Save(u" C:\\logs\\my log.txt ", [](test::UiUser& user) {
    user.Expect(std::u16string(kLogTitle), Answer(kWriteQuestion, IDOK));
  }, true));
  const std::string log = ReadText(file);
  // ",Inquiry," comes from the USB library's own log of the commands sent at Start.
  EXPECT_NE(log.find(",Inquiry,"), std::string::npos) << log;
  EXPECT_EQ(ViewerArguments(), (std::vector<std::string>{file.string()}));
}

TEST_F(CommandLogFormTest, TheViewerInheritsOnlyTheStandardDescriptors) {
  Start();
  // Left open across exec, as a careless part of the program might; high
  // enough that the viewer's shell does not take the number for its script.
  const int opened = ::open("/dev/null", O_RDONLY);
  // F_DUPFD gives the lowest free descriptor at or above 200, and the low original is closed
  // again.
  ASSERT_GE(opened, 3);
  const int open = ::fcntl(opened, F_DUPFD, 200);
  ::close(opened);
  ASSERT_GE(open, 200);
  ASSERT_TRUE(Save(u"C:\\logs\\fds.log", [](test::UiUser& user) {
    user.Expect(std::u16string(kLogTitle), Answer(kWriteQuestion, IDOK));
  }, true));
  ASSERT_EQ(ViewerArguments().size(), 1u);
  std::set<int> fds;
  std::ifstream listing(Descriptors());
  for (int fd; listing >> fd;) fds.insert(fd);
  ::close(open);
  EXPECT_TRUE(fds.count(0) && fds.count(1) && fds.count(2));
  // The viewer's listing holds the standard three but not the descriptor left open in the test
  // process.
  EXPECT_EQ(fds.count(open), 0u);
}

TEST_F(CommandLogFormTest, AnExistingFileIsAskedAboutFirstAndNoOrCancelKeepIt) {
  Start();
  const auto file = folder_ / "old.log";
  std::ofstream(file) << "kept";
  ASSERT_TRUE(Save(u"C:\\logs\\old.log", [](test::UiUser& user) {
    // No at the overwrite question keeps the dialog open and the file untouched.
    user.Expect(std::u16string(kLogTitle), Answer(kOverwriteQuestion, IDNO));
  }, false));
  ASSERT_TRUE(Save(u"C:\\logs\\old.log", [](test::UiUser& user) {
    // Yes and then Cancel at the write question also keeps both, and the typed path stays in the
    // field.
    user.Expect(std::u16string(kLogTitle), Answer(kOverwriteQuestion, IDYES))
        .Expect(std::u16string(kLogTitle), Answer(kWriteQuestion, IDCANCEL));
  }, false));
  EXPECT_EQ(ReadText(file), "kept");
  EXPECT_EQ(driver::ViewOf(dialog_)->Text(file_dialog::kBrowser.path), u"C:\\logs\\old.log");
  ASSERT_TRUE(Save(u"C:\\logs\\old.log", [](test::UiUser& user) {
    user.Expect(std::u16string(kLogTitle), Answer(kOverwriteQuestion, IDYES))
        .Expect(std::u16string(kLogTitle), Answer(kWriteQuestion, IDOK));
  }, true));
  EXPECT_NE(ReadText(file), "kept");
  EXPECT_EQ(ViewerArguments().size(), 1u);
}

TEST_F(CommandLogFormTest, AnEmptyLogLeavesTheFileAndStartsNoViewer) {
  Start();
  // Clears the USB library's log through its own entry point; 0 means it succeeded.
  ASSERT_EQ(ZK_STATMON_ENTRY(access_.Usb(), ZKCMD_ClearLogMessage)(state_.usbSlot, state_.usbTarget), 0);
  const auto file = folder_ / "old.log";
  std::ofstream(file) << "kept";
  ASSERT_TRUE(Save(u"C:\\logs\\old.log", [](test::UiUser& user) {
    user.Expect(std::u16string(kLogTitle), Answer(kOverwriteQuestion, IDYES))
        .Expect(std::u16string(kLogTitle), Answer(kWriteQuestion, IDOK))
        .Expect(std::u16string(kLogTitle), Answer(kEmpty, IDOK));
  }, true));
  // With an empty log the file keeps its old text even after both questions were confirmed.
  EXPECT_EQ(ReadText(file), "kept");
  EXPECT_FALSE(std::filesystem::exists(Seen()));
}

TEST_F(CommandLogFormTest, AMissingUsbLibraryOrAFolderGivesTheNotReadText) {
  Start();
  // A library name that is not installed, so the log cannot be read.
  PrinterAccess noUsb(waiter_, [] {
    LibraryNames names = LibraryNames::Installed();
    names.usb = u"GMN08XX";
    return names;
  }());
  ASSERT_TRUE(Save(u"C:\\logs\\new.log", [](test::UiUser& user) {
    user.Expect(std::u16string(kLogTitle), Answer(kWriteQuestion, IDOK))
        .Expect(std::u16string(kLogTitle), Answer(kNotRead, IDOK));
  }, true, &noUsb));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "new.log"));
  // That dialog has closed, so its thread ends; dialog_ is reset so that the next Save starts a
  // new dialog.
  ui_.join();
  dialog_ = nullptr;
  // A folder instead of a file gives the same not-read text.
  ASSERT_TRUE(Save(u"C:\\logs", [](test::UiUser& user) {
    user.Expect(std::u16string(kLogTitle), Answer(kWriteQuestion, IDOK))
        .Expect(std::u16string(kLogTitle), Answer(kNotRead, IDOK));
  }, true));
  EXPECT_FALSE(std::filesystem::exists(Seen()));
}

TEST(LogViewerTest, TheDesktopOpenerUnlessTheIniFileNamesAnother) {
  test::TempSysroot root;
  const auto ini = root.Path() / "ZK710StatusMonitor.ini";
  // With no ini file, kDefaultLogViewer is used.
  EXPECT_EQ(LogViewerOf(ini), std::filesystem::path(kDefaultLogViewer));
  std::ofstream(ini) << "[COMMANDLOG]\r\nVIEWER=/opt/viewer/bin/view\r\n";
  EXPECT_EQ(LogViewerOf(ini), std::filesystem::path("/opt/viewer/bin/view"));
}

}  // namespace
}  // namespace zk::statmon
