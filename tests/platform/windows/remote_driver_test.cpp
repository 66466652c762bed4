// The test driver across processes: a real second process shows a sheet of
// controls and serves its driver; every action and view of the in-process
// driver reaches it and comes back as the user would see it.
#include "platform/windows/property_sheet.h"
#include "platform/windows/remote_driver.h"
#include "tests/platform/windows/await_dialogs.h"
#include "tests/platform/windows/dialog_host_ids.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace driver = zk::windows::driver;
using namespace zk::test::host;

class RemoteDriverTest : public zk::test::TempSysrootTest {
 protected:
  void SetUp() override {
    auto host = StartHost();
    ASSERT_TRUE(host);
    host_.emplace(std::move(*host));
    ASSERT_EQ(host_->ReadLine(), "serving");
    remote_ = driver::RemoteDriver::Connect(name_);
    ASSERT_TRUE(remote_);
    const auto open = zk::test::AwaitDialogs([&] { return remote_->OpenDialogs(); });
    ASSERT_EQ(open.size(), 1u);
    ASSERT_EQ(open[0].caption, kSheetCaption);
    sheet_ = open[0].handle;
    page_ = remote_->ShownPage(sheet_);
    ASSERT_NE(page_, nullptr);
  }

  // A dialog host serving the test's name.
  std::optional<zk::test::ChildProcess> StartHost() const {
    return zk::test::ChildProcess::Start(ZK_DIALOG_HOST, {},
                                         {{std::string(driver::kRemoteDriverVariable) + "=" + name_}});
  }

  // The page's control `id` as the other process shows it now.
  driver::ControlView Control(int id) {
    const auto view = remote_->ViewOf(page_);
    if (!view || view->Control(id) == nullptr) {
      ADD_FAILURE() << "no control " << id;
      return {};
    }
    return *view->Control(id);
  }

  const std::string name_ = "host-" + std::to_string(::getpid());
  std::optional<zk::test::ChildProcess> host_;
  std::optional<driver::RemoteDriver> remote_;
  HWND sheet_ = nullptr;
  HWND page_ = nullptr;
};

TEST_F(RemoteDriverTest, AProgramWithoutAPictureWriterWritesNoPicture) {
  const std::filesystem::path file = sysroot_.Path() / "sheet.png";
  EXPECT_FALSE(remote_->WritePicture(sheet_, file));
  EXPECT_FALSE(std::filesystem::exists(file));
  // The connection goes on serving.
  EXPECT_TRUE(remote_->ViewOf(sheet_).has_value());
}

TEST_F(RemoteDriverTest, EveryActionReachesTheOtherProcessAndShowsThere) {
  auto& r = *remote_;
  const HWND p = page_;
  struct Step {
    const char* name;
    std::function<bool()> act;
    std::function<void()> check;
  };
  const Step steps[] = {
      {"type", [&] { return r.Type(p, kField, u"名前 one"); },
       [&] { EXPECT_EQ(Control(kField).text, u"名前 one"); }},
      {"place the caret", [&] { return r.PlaceCaret(p, kField, 2); },
       [&] { EXPECT_EQ(Control(kField).text, u"名前 one"); }},
      {"press", [&] { return r.Press(p, kCheck); }, [&] { EXPECT_TRUE(Control(kCheck).state.checked); }},
      {"select in a combo box", [&] { return r.Select(p, kCombo, 1); },
       [&] {
         EXPECT_EQ(Control(kCombo).state.items, (std::vector<std::u16string>{u"Red", u"Blue"}));
         EXPECT_EQ(Control(kCombo).state.selection, 1);
       }},
      {"drop a combo box's list", [&] { return r.Drop(p, kCombo, true); },
       [&] { EXPECT_TRUE(Control(kCombo).state.dropped); }},
      {"close it", [&] { return r.Drop(p, kCombo, false); }, [&] { EXPECT_FALSE(Control(kCombo).state.dropped); }},
      {"select in a list box", [&] { return r.Select(p, kList, 0); },
       [&] { EXPECT_EQ(Control(kList).state.selection, 0); }},
      {"a key on the focused list", [&] { return r.Key(p, VK_DOWN); },
       [&] { EXPECT_EQ(Control(kList).state.selection, 1); }},
      {"select a list view's row", [&] { return r.Select(p, kView, 1); },
       [&] {
         const auto view = Control(kView);
         EXPECT_EQ(view.state.columns, (std::vector<std::u16string>{u"Printer"}));
         ASSERT_EQ(view.state.cells.size(), 2u);
         EXPECT_EQ(view.state.cells[1], (std::vector<std::u16string>{u"Second"}));
         EXPECT_EQ(view.state.rowSelected, (std::vector<bool>{false, true}));
         EXPECT_TRUE(view.state.checkBoxes);
       }},
      {"check a row", [&] { return r.CheckRow(p, kView, 0); },
       [&] { EXPECT_EQ(Control(kView).state.rowChecked, (std::vector<bool>{true, false})); }},
      {"slide a trackbar", [&] { return r.Slide(p, kTrackbar, 7); },
       [&] {
         EXPECT_EQ(Control(kTrackbar).state.position, 7);
         EXPECT_EQ(Control(kTrackbar).state.rangeMax, 10);
       }},
      {"spin an up-down", [&] { return r.Spin(p, kSpin, true); },
       [&] {
         EXPECT_EQ(Control(kSpin).state.position, 4);
         EXPECT_EQ(Control(kSpinBuddy).text, u"4");
       }},
      {"scroll a scroll bar", [&] { return r.ScrollBy(p, kScroll, SB_LINEUP); },
       [&] { EXPECT_EQ(Control(kScroll).state.position, 4); }},
      {"drag its thumb", [&] { return r.Slide(p, kScroll, 8); },
       [&] {
         EXPECT_EQ(Control(kScroll).state.position, 8);
         EXPECT_EQ(Control(kScroll).state.page, 1);
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    EXPECT_TRUE(step.act());
    step.check();
  }
  // Where the user could not act, the other process says so.
  EXPECT_FALSE(r.Press(p, 999));
  EXPECT_FALSE(r.Select(p, kList, 9));
  EXPECT_FALSE(r.Type(p, kCheck, u"x"));
  EXPECT_FALSE(r.PlaceCaret(p, kCheck, 0));
  EXPECT_FALSE(r.ViewOf(reinterpret_cast<HWND>(std::uintptr_t{12345})).has_value());
}

TEST_F(RemoteDriverTest, TheUserTurnsThePageAndEscapesTheSheet) {
  auto& r = *remote_;
  const auto sheet = r.ViewOf(sheet_);
  ASSERT_TRUE(sheet.has_value());
  ASSERT_EQ(sheet->pages.size(), 1u);  // the second page is made when first shown
  EXPECT_EQ(sheet->pages[0], page_);
  EXPECT_EQ(sheet->Control(kSheetTabId)->state.items, (std::vector<std::u16string>{u"Controls", u"Plain"}));
  EXPECT_TRUE(r.Select(sheet_, kSheetTabId, 1));
  const HWND second = r.ShownPage(sheet_);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, page_);
  EXPECT_EQ(r.ViewOf(second)->Text(kLabel), u"Nothing here");
  EXPECT_TRUE(r.PressEscape(sheet_));
  const auto ended = host_->Wait();
  ASSERT_TRUE(ended.has_value());
  EXPECT_EQ(ended->exitCode, 0);
  EXPECT_EQ(ended->output, "result 0\n");
  host_.reset();
}

// Every program a served one starts inherits the name: while the first
// server lives the name keeps reaching it, and the program takes the name
// once the first has ended (an uninstall run started by its request, which
// ends just after). A server that died leaves its socket, which the next
// one takes.
TEST_F(RemoteDriverTest, ANameALiveProcessServesIsTakenOnlyOnceItEndsAndADeadOnesAtOnce) {
  auto second = StartHost();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->ReadLine(), "serving");
  // A new connection (the first server serves one at a time).
  remote_.reset();
  auto again = driver::RemoteDriver::Connect(name_);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->PressEscape(sheet_));
  const auto first = host_->Wait();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->output, "result 0\n");
  host_.reset();
  again.reset();

  // A bound for a broken run, not a delay.
  std::optional<driver::RemoteDriver> taken;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!(taken = driver::RemoteDriver::Connect(name_)) && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(taken) << "the second program never took the name";
  const auto shown = zk::test::AwaitDialogs([&] { return taken->OpenDialogs(); });
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(taken->PressEscape(shown[0].handle));
  const auto secondEnded = second->Wait();
  ASSERT_TRUE(secondEnded.has_value());
  EXPECT_EQ(secondEnded->output, "result 0\n");
  taken.reset();

  auto killed = StartHost();
  ASSERT_TRUE(killed);
  ASSERT_EQ(killed->ReadLine(), "serving");
  ASSERT_TRUE(killed->Signal(SIGKILL));
  ASSERT_TRUE(killed->Wait().has_value());
  auto next = StartHost();
  ASSERT_TRUE(next);
  ASSERT_EQ(next->ReadLine(), "serving");
  auto reached = driver::RemoteDriver::Connect(name_);
  ASSERT_TRUE(reached);
  const auto open = zk::test::AwaitDialogs([&] { return reached->OpenDialogs(); });
  ASSERT_EQ(open.size(), 1u);
  EXPECT_TRUE(reached->PressEscape(open[0].handle));
  const auto ended = next->Wait();
  ASSERT_TRUE(ended.has_value());
  EXPECT_EQ(ended->output, "result 0\n");
}

}  // namespace
