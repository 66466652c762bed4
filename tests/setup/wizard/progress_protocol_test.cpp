// The progress sheet and the worker protocol: an engine's worker reports,
// asks and notices Cancel while the sheet runs on the launcher's thread and
// the test acts as the user.
#include "platform/clock/clock.h"
#include "platform/windows/property_sheet.h"
#include "setup/wizard/progress_sheet.h"
#include "setup/wizard/wizard_texts.h"
#include "tests/setup/wizard/wizard_fixture.h"

#include <atomic>
#include <future>
#include <sched.h>
#include <set>

namespace zk::setup::testing {
namespace {

constexpr char16_t kProgressTitle[] = u"Progress";

// One run of the sheet on a launcher thread; the test's worker body gets
// the page and the sheet, and the gates the test opens.
class ProgressTest : public zk::test::TempSysrootTest {
 protected:
  using Work = std::function<void(CPrgGuide&, CPrgSheet&)>;

  void Start(Work work) {
    kept_ = zk::test::DialogsOpenNow();
    launcher_ = std::thread([this, work = std::move(work)] {
      CPrgSheet sheet(kProgressTitle, nullptr);
      CPrgGuide page;
      shown_ = RunProgressSheet(sheet, page, [&] {
        if (!page.AwaitShown()) return;
        work(page, sheet);
      });
      ended_ = true;
    });
    const auto sheet = AwaitDialog(kProgressTitle);
    ASSERT_TRUE(sheet);
    sheet_ = sheet->handle;
  }
  void TearDown() override {
    // A test stopped early leaves the sheet open, its worker perhaps waiting
    // for an answer: closing what is left releases both.
    if (launcher_.joinable()) zk::test::CloseUntilEnded(kept_, [&] { return ended_.load(); });
    if (launcher_.joinable()) launcher_.join();
  }
  std::u16string Status() {
    const auto page = Page(sheet_);
    return page ? page->Text(kStatusText) : u"(none)";
  }
  bool AwaitStatus(std::u16string_view text) {
    return Eventually([&] { return Status() == text; });
  }
  bool Enabled(int id) { return ButtonUsable(sheet_, id); }
  // The worker's last step: the final text and only Finish.
  static void End(CPrgGuide& page, int cancelled) {
    page.SetStatus(kJapaneseWizard.String(cancelled != 0 ? text::kInstallCancelled : text::kInstallDone));
    page.SetButtons(PSWIZB_FINISH, 1);
  }
  void Finish(std::u16string_view finalText) {
    ASSERT_TRUE(AwaitStatus(finalText));
    ASSERT_TRUE(Eventually([&] { return Enabled(ID_WIZFINISH); }));
    // Finish and the end of Cancel are sent one after the other.
    EXPECT_TRUE(Eventually([&] { return !Enabled(IDCANCEL); }));
    ASSERT_TRUE(drv::Press(sheet_, ID_WIZFINISH));
    launcher_.join();
    EXPECT_TRUE(shown_);
  }

  std::thread launcher_;
  std::set<HWND> kept_;
  std::atomic<bool> ended_{false};
  HWND sheet_ = nullptr;
  bool shown_ = false;
};

const std::u16string kAskCancel(kJapaneseWizard.String(text::kCancelInstall));

TEST_F(ProgressTest, CancelThenNoLetsTheEngineGoOnWithCancelDisabled) {
  std::promise<void> pressed, onward;
  int seen = -1, cancelled = 0, later = -1;
  Start([&](CPrgGuide& page, CPrgSheet& sheet) {
    page.SetStatus(u"one");
    pressed.get_future().wait();
    seen = ConfirmCancel(page, sheet, text::kCancelInstall, cancelled);
    page.SetStatus(u"two");
    onward.get_future().wait();
    later = ConfirmCancel(page, sheet, text::kCancelInstall, cancelled);
    End(page, cancelled);
  });
  ASSERT_TRUE(AwaitStatus(u"one"));
  EXPECT_FALSE(Enabled(ID_WIZNEXT));
  const auto beeps = BeepsOf(0xFFFFFFFF);
  ASSERT_TRUE(drv::Press(sheet_, IDCANCEL));
  EXPECT_TRUE(IsWindowVisible(sheet_));  // Cancel never closes the sheet itself
  pressed.set_value();
  EXPECT_EQ(AnswerBox(kProgressTitle, IDNO), kAskCancel);
  ASSERT_TRUE(AwaitStatus(u"two"));
  EXPECT_EQ(BeepsOf(0xFFFFFFFF), beeps + 1);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(cancelled, 0);
  EXPECT_FALSE(Enabled(IDCANCEL));
  onward.set_value();
  Finish(kJapaneseWizard.String(text::kInstallDone));
  EXPECT_EQ(later, 0);
}

TEST_F(ProgressTest, CancelThenYesEndsTheEngineWith314) {
  std::promise<void> pressed;
  Start([&](CPrgGuide& page, CPrgSheet& sheet) {
    int cancelled = 0;
    page.SetStatus(u"one");
    pressed.get_future().wait();
    ConfirmCancel(page, sheet, text::kCancelInstall, cancelled);
    End(page, cancelled);
  });
  ASSERT_TRUE(AwaitStatus(u"one"));
  ASSERT_TRUE(drv::Press(sheet_, IDCANCEL));
  pressed.set_value();
  EXPECT_EQ(AnswerBox(kProgressTitle, IDYES), kAskCancel);
  Finish(kJapaneseWizard.String(text::kInstallCancelled));
}

TEST_F(ProgressTest, TheCloseBoxDoesNothing) {
  std::promise<void> closed;
  int seen = -1;
  Start([&](CPrgGuide& page, CPrgSheet& sheet) {
    int cancelled = 0;
    page.SetStatus(u"one");
    closed.get_future().wait();
    seen = ConfirmCancel(page, sheet, text::kCancelInstall, cancelled);
    End(page, cancelled);
  });
  ASSERT_TRUE(AwaitStatus(u"one"));
  PostMessageW(sheet_, WM_CLOSE, 0, 0);
  ASSERT_TRUE(windows::AwaitIdle(sheet_));
  EXPECT_TRUE(IsWindowVisible(sheet_));
  closed.set_value();
  Finish(kJapaneseWizard.String(text::kInstallDone));
  EXPECT_EQ(seen, 0);
}

TEST_F(ProgressTest, AQuestionIsAnsweredByTheCheckedChoiceAndCancelDeclinedAsksAgain) {
  std::vector<int> answers;
  int cancelled = 0;
  Start([&](CPrgGuide& page, CPrgSheet& sheet) {
    for (int i = 0; i < 3; ++i) {
      page.SetStatus(u"question " + std::u16string(1, char16_t(u'1' + i)), u"first", u"second");
      answers.push_back(AskChoice(page, sheet, text::kCancelInstall, cancelled));
    }
    End(page, cancelled);
  });
  const auto answer = [&](int radio) {
    ASSERT_TRUE(Eventually([&] { return Enabled(ID_WIZNEXT); }));
    const auto page = Page(sheet_);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->Control(kFirstChoice)->state.checked);
    EXPECT_EQ(page->Text(kSecondChoice), u"second");
    if (radio != 0) {
      ASSERT_TRUE(drv::Press(page->handle, radio));
    }
    ASSERT_TRUE(drv::Press(sheet_, ID_WIZNEXT));
  };
  ASSERT_TRUE(AwaitStatus(u"question 1"));
  answer(0);
  ASSERT_TRUE(AwaitStatus(u"question 2"));
  answer(kSecondChoice);
  ASSERT_TRUE(AwaitStatus(u"question 3"));
  // Cancel during the question wakes the worker; No asks the same again.
  ASSERT_TRUE(Eventually([&] { return Enabled(ID_WIZNEXT); }));
  ASSERT_TRUE(drv::Press(sheet_, IDCANCEL));
  EXPECT_EQ(AnswerBox(kProgressTitle, IDNO), kAskCancel);
  answer(kSecondChoice);
  Finish(kJapaneseWizard.String(text::kInstallDone));
  EXPECT_EQ(answers, (std::vector<int>{0, 1, 1}));
  EXPECT_EQ(cancelled, 0);
}

// The sheet's procedure, replaced so that Next is pressed on the sheet's own
// thread as it enables it: the earliest a user could press it.
WNDPROC sheetProcedure = nullptr;
LRESULT PressNextOnceEnabled(HWND sheet, UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CallWindowProcW(sheetProcedure, sheet, message, wParam, lParam);
  if (message == PSM_SETWIZBUTTONS && (lParam & PSWIZB_NEXT) != 0) {
    SendMessageW(sheet, WM_COMMAND, MakeCommand(ID_WIZNEXT, BN_CLICKED), 0);
  }
  return result;
}

// Next pressed the moment a question enables it, before the worker has
// begun to wait, still answers: asked many times, as the press races the
// worker's step from enabling Next to waiting.
TEST_F(ProgressTest, NextPressedAsSoonAsAQuestionEnablesItAnswersIt) {
  constexpr int kQuestions = 500;
  std::promise<void> hooked;
  std::atomic<int> answered{0};
  int cancelled = 0;
  // On one core the sheet's thread, woken by the enabling, runs before the
  // worker goes on: the order a loaded machine gives at times.
  cpu_set_t all, one;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &one);
      break;
    }
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  Start([&](CPrgGuide& page, CPrgSheet& sheet) {
    hooked.get_future().wait();
    page.SetStatus(u"question", u"first", u"second");
    for (int i = 0; i < kQuestions && cancelled == 0; ++i) {
      AskChoice(page, sheet, text::kCancelInstall, cancelled);
      answered = i + 1;
    }
    End(page, cancelled);
  });
  sheetProcedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(sheet_, GWLP_WNDPROC));
  SetWindowLongPtrW(sheet_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PressNextOnceEnabled));
  sched_setaffinity(0, sizeof all, &all);
  hooked.set_value();
  const bool every = Eventually([&] { return answered.load() == kQuestions; });
  SetWindowLongPtrW(sheet_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(sheetProcedure));
  ASSERT_TRUE(every) << "a press was lost after " << answered.load() << " answers";
  Finish(kJapaneseWizard.String(text::kInstallDone));
  EXPECT_EQ(cancelled, 0);
}

// With the keyboard: Enter answers a question with Next, the first choice
// checked, and at the end presses Finish, which then has the focus.
TEST_F(ProgressTest, EnterAnswersAQuestionAndPressesFinishAtTheEnd) {
  int answer = -1, cancelled = 0;
  Start([&](CPrgGuide& page, CPrgSheet& sheet) {
    page.SetStatus(u"question", u"first", u"second");
    answer = AskChoice(page, sheet, text::kCancelInstall, cancelled);
    End(page, cancelled);
  });
  ASSERT_TRUE(Eventually([&] { return Enabled(ID_WIZNEXT); }));
  ASSERT_TRUE(drv::Key(sheet_, VK_RETURN));
  ASSERT_TRUE(AwaitStatus(kJapaneseWizard.String(text::kInstallDone)));
  ASSERT_TRUE(Eventually([&] { return Enabled(ID_WIZFINISH) && !Enabled(IDCANCEL); }));
  ASSERT_TRUE(windows::AwaitIdle(sheet_));
  EXPECT_TRUE(drv::ViewOf(sheet_)->Control(ID_WIZFINISH)->focused);
  ASSERT_TRUE(drv::Key(sheet_, VK_RETURN));
  // Ended by the key; else Finish ends it, so that the test does.
  if (!Eventually([&] { return !IsWindow(sheet_); })) {
    ADD_FAILURE() << "Enter did not press Finish";
    drv::Press(sheet_, ID_WIZFINISH);
  }
  launcher_.join();
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(cancelled, 0);
}

TEST_F(ProgressTest, CancelConfirmedDuringAQuestionEndsTheEngine) {
  int cancelled = 0;
  Start([&](CPrgGuide& page, CPrgSheet& sheet) {
    page.SetStatus(u"question", u"first", u"second");
    AskChoice(page, sheet, text::kCancelInstall, cancelled);
    End(page, cancelled);
  });
  ASSERT_TRUE(Eventually([&] { return Enabled(ID_WIZNEXT); }));
  ASSERT_TRUE(drv::Press(sheet_, IDCANCEL));
  EXPECT_EQ(AnswerBox(kProgressTitle, IDYES), kAskCancel);
  Finish(kJapaneseWizard.String(text::kInstallCancelled));
  EXPECT_EQ(cancelled, 1);
}

// While the engine waits for something the user may give up on (the
// printer), a declined Cancel leaves Cancel usable.
TEST_F(ProgressTest, AWaitTheUserMayLeaveKeepsCancelEnabledAfterNo) {
  std::promise<void> pressed;
  int cancelled = 0;
  Start([&](CPrgGuide& page, CPrgSheet& sheet) {
    page.SetStatus(u"waiting");
    pressed.get_future().wait();
    ConfirmCancel(page, sheet, text::kCancelInstall, cancelled, AfterCancelPress::kStaysEnabled);
    page.SetStatus(u"still waiting");
    while (ConfirmCancel(page, sheet, text::kCancelInstall, cancelled, AfterCancelPress::kStaysEnabled) == 0) {
      CurrentClock().Sleep(1);
    }
    End(page, cancelled);
  });
  ASSERT_TRUE(AwaitStatus(u"waiting"));
  ASSERT_TRUE(drv::Press(sheet_, IDCANCEL));
  pressed.set_value();
  EXPECT_EQ(AnswerBox(kProgressTitle, IDNO), kAskCancel);
  ASSERT_TRUE(AwaitStatus(u"still waiting"));
  EXPECT_TRUE(Enabled(IDCANCEL));
  ASSERT_TRUE(drv::Press(sheet_, IDCANCEL));
  EXPECT_EQ(AnswerBox(kProgressTitle, IDYES), kAskCancel);
  Finish(kJapaneseWizard.String(text::kInstallCancelled));
}

// A sheet that ends while the worker waits for an answer (ended by a
// message, not by the user) lets the worker go: the question counts as
// cancelled, and the runner's wait for the worker ends.
TEST_F(ProgressTest, ASheetEndingUnderAQuestionReleasesTheWorker) {
  int cancelled = 0;
  std::atomic<bool> returned{false};
  Start([&](CPrgGuide& page, CPrgSheet& sheet) {
    page.SetStatus(u"question", u"first", u"second");
    AskChoice(page, sheet, text::kCancelInstall, cancelled);
    returned = true;
  });
  ASSERT_TRUE(Eventually([&] { return Enabled(ID_WIZNEXT); }));
  PostMessageW(sheet_, WM_COMMAND, MakeCommand(ID_WIZFINISH, BN_CLICKED), 0);
  ASSERT_TRUE(Eventually([&] { return returned.load(); }));
  launcher_.join();
  EXPECT_EQ(cancelled, 1);
  EXPECT_TRUE(shown_);
}

}  // namespace
}  // namespace zk::setup::testing
