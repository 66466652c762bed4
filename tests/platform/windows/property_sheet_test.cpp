// Property sheets and wizards driven by the user: a page that keeps the
// user on it, a page whose Apply is refused, Cancel, Apply's state, and a
// wizard's Back/Next/Finish.
#include "platform/windows/property_sheet.h"
#include "platform/windows/ui_driver.h"
#include "platform/windows/window_info.h"
#include "tests/platform/windows/await_dialogs.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <utility>
#include <vector>

namespace {

namespace driver = zk::windows::driver;

constexpr int kField = 100, kList = 101;

// What a page answers and what it heard, shared with the test.
struct Page {
  std::atomic<bool> keepWhenEmpty{false};  // PSN_KILLACTIVE: TRUE while the field is empty
  std::atomic<LONG_PTR> applyAnswer{PSNRET_NOERROR};
  std::atomic<LONG_PTR> activeAnswer{0};
  std::atomic<LONG_PTR> wizardNext{0};
  std::atomic<LPARAM> wizardButtons{0};
  std::atomic<bool> refuseCancel{false};
  std::atomic<bool> askOnNext{false};  // PSN_WIZNEXT asks in a box owned by the page: No stays
  std::mutex lock;
  std::vector<UINT> heard;

  std::vector<UINT> Heard() {
    std::lock_guard guard(lock);
    return std::exchange(heard, {});
  }
};

INT_PTR PageProcedure(HWND page, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
    return TRUE;
  }
  auto* self = reinterpret_cast<Page*>(GetWindowLongPtrW(page, DWLP_USER));
  if (self == nullptr || message != WM_NOTIFY) return FALSE;
  const auto* notify = reinterpret_cast<const PSHNOTIFY*>(lParam);
  {
    std::lock_guard guard(self->lock);
    self->heard.push_back(notify->hdr.code);
  }
  LONG_PTR answer = 0;
  switch (notify->hdr.code) {
    case PSN_SETACTIVE:
      if (self->wizardButtons != 0) PropSheet_SetWizButtons(GetParent(page), self->wizardButtons);
      answer = self->activeAnswer;
      break;
    case PSN_KILLACTIVE:
      answer = self->keepWhenEmpty && GetWindowTextLengthW(GetDlgItem(page, kField)) == 0 ? TRUE : FALSE;
      break;
    case PSN_APPLY:
      answer = self->applyAnswer;
      break;
    case PSN_WIZNEXT:
      answer = self->wizardNext;
      if (self->askOnNext && MessageBoxW(page, u"Go on?", u"Printer", MB_YESNO | MB_ICONQUESTION) != IDYES) answer = -1;
      break;
    case PSN_QUERYCANCEL:
      answer = self->refuseCancel ? TRUE : FALSE;
      break;
    default:
      break;
  }
  SetWindowLongPtrW(page, DWLP_MSGRESULT, answer);
  return TRUE;
}

DialogTemplate PageTemplate(const char16_t* caption) {
  DialogTemplate page;
  page.caption = caption;
  page.fontFace = u"Arial";
  page.pointSize = 9;
  page.cx = 180;
  page.cy = 100;
  page.items = {{ControlClass::kStatic, 99, caption, 0, 10, 10, 100, 10},
                {ControlClass::kEdit, kField, u"", WS_TABSTOP, 10, 24, 100, 12},
                {ControlClass::kComboBox, kList, u"", CBS_DROPDOWNLIST, 10, 44, 100, 40}};
  return page;
}

class PropertySheetTest : public zk::test::TempSysrootTest {
 protected:
  // Opens a sheet of `count` pages on a thread of its own.
  void Open(std::size_t count, DWORD flags, const char16_t* caption = u"Printer") {
    for (std::size_t i = 0; i < count; ++i) {
      templates_[i] = PageTemplate(kCaptions[i]);
      pages_[i] = PROPSHEETPAGEW{sizeof(PROPSHEETPAGEW), 0, nullptr, &templates_[i], nullptr, &PageProcedure,
                                 reinterpret_cast<LPARAM>(&behaviour_[i])};
    }
    header_ = PROPSHEETHEADERW{sizeof(PROPSHEETHEADERW), PSH_PROPSHEETPAGE | flags, nullptr, nullptr, caption,
                               static_cast<UINT>(count), 0, pages_.data(), nullptr};
    result_ = std::async(std::launch::async, [this] { return PropertySheetW(&header_); });
    const auto open = zk::test::AwaitDialogs(&driver::OpenDialogs);
    ASSERT_EQ(open.size(), 1u);
    sheet_ = open[0].handle;
  }
  HWND PageWindow(std::size_t index) {
    const auto view = driver::ViewOf(sheet_);
    return view && index < view->pages.size() ? view->pages[index] : nullptr;
  }
  // The index of the page shown, -1 for none.
  int Shown() {
    const auto view = driver::ViewOf(sheet_);
    if (!view) return -1;
    const HWND shown = driver::ShownPage(sheet_);
    for (std::size_t i = 0; i < view->pages.size(); ++i) {
      if (view->pages[i] == shown) return static_cast<int>(i);
    }
    return -1;
  }
  const driver::ControlView* Button(int id) {
    view_ = driver::ViewOf(sheet_);
    return view_ ? view_->Control(id) : nullptr;
  }

  static constexpr const char16_t* kCaptions[] = {u"General", u"Layout", u"Colour"};
  std::array<DialogTemplate, 3> templates_;
  std::array<PROPSHEETPAGEW, 3> pages_{};
  std::array<Page, 3> behaviour_;
  PROPSHEETHEADERW header_{};
  std::future<INT_PTR> result_;
  HWND sheet_ = nullptr;
  std::optional<driver::DialogView> view_;
};

TEST_F(PropertySheetTest, APageThatRefusesToBeLeftKeepsTheUser) {
  Open(2, 0);
  behaviour_[0].keepWhenEmpty = true;
  EXPECT_EQ(Shown(), 0);
  EXPECT_EQ(driver::ViewOf(sheet_)->Control(kSheetTabId)->state.items,
            (std::vector<std::u16string>{u"General", u"Layout"}));
  EXPECT_EQ(behaviour_[0].Heard(), std::vector<UINT>{PSN_SETACTIVE});
  struct Step {
    std::function<bool()> act;
    int shown;
    std::vector<UINT> first, second;
  };
  const Step steps[] = {
      {[&] { return driver::Select(sheet_, kSheetTabId, 1); }, 0, {PSN_KILLACTIVE}, {}},
      {[&] { return driver::Press(sheet_, IDOK); }, 0, {PSN_KILLACTIVE}, {}},
      {[&] { return driver::Type(PageWindow(0), kField, u"x"); }, 0, {}, {}},
      {[&] { return driver::Select(sheet_, kSheetTabId, 1); }, 1, {PSN_KILLACTIVE}, {PSN_SETACTIVE}},
      {[&] { return driver::Select(sheet_, kSheetTabId, 0); }, 0, {PSN_SETACTIVE}, {PSN_KILLACTIVE}},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(steps[i].act());
    EXPECT_EQ(Shown(), steps[i].shown);
    EXPECT_EQ(behaviour_[0].Heard(), steps[i].first);
    EXPECT_EQ(behaviour_[1].Heard(), steps[i].second);
  }
  // Only the shown page is within the user's reach.
  EXPECT_FALSE(driver::Type(PageWindow(1), kField, u"y"));
  EXPECT_TRUE(driver::Press(sheet_, IDOK));
  EXPECT_EQ(result_.get(), 1);
  EXPECT_EQ(behaviour_[0].Heard(), (std::vector<UINT>{PSN_KILLACTIVE, PSN_APPLY}));
  EXPECT_EQ(behaviour_[1].Heard(), (std::vector<UINT>{PSN_APPLY}));
}

TEST_F(PropertySheetTest, AnInvalidApplyReopensItsPageAndKeepsTheSheet) {
  Open(3, 0);
  ASSERT_TRUE(driver::Select(sheet_, kSheetTabId, 1));
  ASSERT_TRUE(driver::Select(sheet_, kSheetTabId, 0));
  behaviour_[1].applyAnswer = PSNRET_INVALID;
  for (auto& page : behaviour_) page.Heard();
  EXPECT_TRUE(driver::Press(sheet_, IDOK));
  EXPECT_EQ(Shown(), 1);
  EXPECT_EQ(behaviour_[0].Heard(), (std::vector<UINT>{PSN_KILLACTIVE, PSN_APPLY}));
  EXPECT_EQ(behaviour_[1].Heard(), (std::vector<UINT>{PSN_APPLY, PSN_SETACTIVE}));
  EXPECT_EQ(behaviour_[2].Heard(), std::vector<UINT>{});  // never shown, never made
  EXPECT_EQ(driver::OpenDialogs().size(), 1u);
  // Staying on the page that refused.
  behaviour_[1].applyAnswer = PSNRET_INVALID_NOCHANGEPAGE;
  EXPECT_FALSE(driver::Press(sheet_, ID_APPLY_NOW));  // disabled until a page reports a change
  EXPECT_FALSE(Button(ID_APPLY_NOW)->enabled);
  PostMessageW(sheet_, PSM_CHANGED, 0, 0);
  ASSERT_TRUE(zk::windows::AwaitIdle(sheet_));
  EXPECT_TRUE(Button(ID_APPLY_NOW)->enabled);
  EXPECT_TRUE(driver::Press(sheet_, ID_APPLY_NOW));
  EXPECT_EQ(Shown(), 1);
  EXPECT_TRUE(Button(ID_APPLY_NOW)->enabled);
  behaviour_[1].applyAnswer = PSNRET_NOERROR;
  EXPECT_TRUE(driver::Press(sheet_, ID_APPLY_NOW));
  EXPECT_FALSE(Button(ID_APPLY_NOW)->enabled);
  EXPECT_EQ(driver::OpenDialogs().size(), 1u);
  for (auto& page : behaviour_) page.Heard();
  // Cancel: refused once, then every page made hears PSN_RESET.
  behaviour_[1].refuseCancel = true;
  EXPECT_TRUE(driver::Press(sheet_, IDCANCEL));
  EXPECT_EQ(driver::OpenDialogs().size(), 1u);
  behaviour_[1].refuseCancel = false;
  PostMessageW(sheet_, PSM_CANCELTOCLOSE, 0, 0);
  ASSERT_TRUE(zk::windows::AwaitIdle(sheet_));
  EXPECT_FALSE(Button(IDCANCEL)->enabled);
  EXPECT_EQ(Button(IDOK)->text, u"Close");
  EXPECT_TRUE(driver::PressEscape(sheet_));  // the disabled Cancel refuses Escape too
  EXPECT_EQ(driver::OpenDialogs().size(), 1u);
  EXPECT_TRUE(driver::Press(sheet_, IDOK));
  EXPECT_EQ(result_.get(), 1);
}

TEST_F(PropertySheetTest, CancelResetsEveryPageMade) {
  Open(3, PSH_NOAPPLYNOW);
  EXPECT_EQ(Button(ID_APPLY_NOW), nullptr);
  ASSERT_TRUE(driver::Select(sheet_, kSheetTabId, 2));
  for (auto& page : behaviour_) page.Heard();
  EXPECT_TRUE(driver::PressEscape(sheet_));
  EXPECT_EQ(result_.get(), 0);
  EXPECT_EQ(behaviour_[0].Heard(), std::vector<UINT>{PSN_RESET});
  EXPECT_EQ(behaviour_[1].Heard(), std::vector<UINT>{});
  EXPECT_EQ(behaviour_[2].Heard(), (std::vector<UINT>{PSN_QUERYCANCEL, PSN_RESET}));
}

TEST_F(PropertySheetTest, AWizardsButtonsFollowItsPages) {
  behaviour_[0].wizardButtons = PSWIZB_NEXT;
  behaviour_[1].wizardButtons = PSWIZB_BACK | PSWIZB_NEXT;
  behaviour_[2].wizardButtons = PSWIZB_BACK | PSWIZB_FINISH;
  Open(3, PSH_WIZARD);
  EXPECT_EQ(Button(kSheetTabId), nullptr);
  struct Step {
    int press;
    int shown;
    bool back, next, finish;  // enabled and visible
  };
  const Step steps[] = {
      {0, 0, false, true, false},
      {ID_WIZBACK, 0, false, true, false},  // disabled: nothing happens
      {ID_WIZNEXT, 1, true, true, false},
      {ID_WIZBACK, 0, false, true, false},
      {ID_WIZNEXT, 1, true, true, false},
      {ID_WIZNEXT, 2, true, false, true},
      {ID_WIZBACK, 1, true, true, false},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    if (steps[i].press != 0) driver::Press(sheet_, steps[i].press);
    EXPECT_EQ(Shown(), steps[i].shown);
    auto usable = [&](int id) { return Button(id)->enabled && Button(id)->visible; };
    EXPECT_EQ(usable(ID_WIZBACK), steps[i].back);
    EXPECT_EQ(usable(ID_WIZNEXT), steps[i].next);
    EXPECT_EQ(usable(ID_WIZFINISH), steps[i].finish);
  }
  // A page that refuses Next keeps the user; one that passes itself over is
  // skipped on the way.
  behaviour_[1].wizardNext = -1;
  EXPECT_TRUE(driver::Press(sheet_, ID_WIZNEXT));
  EXPECT_EQ(Shown(), 1);
  behaviour_[1].wizardNext = 0;
  EXPECT_TRUE(driver::Press(sheet_, ID_WIZNEXT));
  EXPECT_EQ(Shown(), 2);
  behaviour_[1].activeAnswer = -1;
  EXPECT_TRUE(driver::Press(sheet_, ID_WIZBACK));
  EXPECT_EQ(Shown(), 0);
  EXPECT_TRUE(driver::Press(sheet_, ID_WIZNEXT));
  EXPECT_EQ(Shown(), 2);
  for (auto& page : behaviour_) page.Heard();
  EXPECT_TRUE(driver::Press(sheet_, ID_WIZFINISH));
  EXPECT_EQ(result_.get(), 1);
  EXPECT_EQ(behaviour_[2].Heard(), std::vector<UINT>{PSN_WIZFINISH});
}

// The control of the sheet, or of a page of it, that has the focus: its
// window and id; none when no control has it.
std::pair<HWND, int> FocusedControl(HWND sheet);

// Enter presses the wizard's default button, which follows the buttons the
// page leaves: Finish once it shows and can be pressed, else Next, else
// Back; it takes the focus from the button it replaces and from nowhere,
// never from where the user put it.
TEST_F(PropertySheetTest, AWizardsDefaultButtonFollowsItsButtonsAndTakesTheFocus) {
  behaviour_[0].wizardButtons = PSWIZB_NEXT;
  Open(2, PSH_WIZARD);
  const auto post = [&](LPARAM flags) {
    PostMessageW(sheet_, PSM_SETWIZBUTTONS, 0, flags);
    ASSERT_TRUE(zk::windows::AwaitIdle(sheet_));
  };
  // Tab until control `id` of the sheet (kField: of the page) has the focus.
  const auto focusOn = [&](int id) {
    const std::pair<HWND, int> wanted{id == kField ? PageWindow(0) : sheet_, id};
    for (int i = 0; i < 6 && FocusedControl(sheet_) != wanted; ++i) ASSERT_TRUE(driver::Key(sheet_, VK_TAB));
    ASSERT_EQ(FocusedControl(sheet_), wanted);
  };
  const auto isDefault = [&](int id) { return Button(id)->isDefault; };
  struct Step {
    int focusFirst;  // 0: where the step before left it
    LPARAM flags;
    int expectedDefault;
    int expectedFocus;  // kField: the page's field
  };
  const Step steps[] = {
      {ID_WIZNEXT, PSWIZB_BACK | PSWIZB_FINISH, ID_WIZFINISH, ID_WIZFINISH},  // from Next, now hidden
      {0, PSWIZB_BACK | PSWIZB_NEXT, ID_WIZNEXT, ID_WIZNEXT},        // from Finish, now hidden
      {ID_WIZBACK, PSWIZB_BACK | PSWIZB_FINISH, ID_WIZFINISH, ID_WIZBACK},
      {0, PSWIZB_BACK, ID_WIZBACK, ID_WIZBACK},
      {0, PSWIZB_NEXT, ID_WIZNEXT, ID_WIZNEXT},  // from a disabled Back
      {kField, PSWIZB_BACK | PSWIZB_NEXT, ID_WIZNEXT, kField},
      {0, 0, ID_WIZNEXT, kField},
      {0, PSWIZB_DISABLEDFINISH, ID_WIZFINISH, kField},
      {0, PSWIZB_FINISH, ID_WIZFINISH, kField},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    const Step& step = steps[i];
    if (step.focusFirst != 0) focusOn(step.focusFirst);
    post(step.flags);
    for (const int id : {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, IDCANCEL}) {
      EXPECT_EQ(isDefault(id), id == step.expectedDefault) << id;
    }
    const std::pair<HWND, int> focus{step.expectedFocus == kField ? PageWindow(0) : sheet_, step.expectedFocus};
    EXPECT_EQ(FocusedControl(sheet_), focus);
  }
  // Typing in the field, Enter presses Finish; else Finish ends the sheet,
  // so that the test does.
  ASSERT_TRUE(driver::Key(sheet_, VK_RETURN));
  if (result_.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "Enter did not press Finish";
    driver::Press(sheet_, ID_WIZFINISH);
  }
  EXPECT_EQ(result_.get(), 1);
}

// Ctrl+Tab and Ctrl+Shift+Tab turn the pages, round from the last to the
// first; a page that keeps the user keeps them from it too.
TEST_F(PropertySheetTest, CtrlTabTurnsThePagesRoundTheEnds) {
  Open(3, 0);
  struct Step {
    bool shift;
    int shown;
  };
  const Step steps[] = {{false, 1}, {false, 2}, {false, 0}, {true, 2}, {true, 1}};
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(driver::Key(sheet_, VK_TAB, steps[i].shift, true));
    EXPECT_EQ(Shown(), steps[i].shown);
    EXPECT_EQ(Button(kSheetTabId)->state.selection, steps[i].shown);
  }
  behaviour_[1].keepWhenEmpty = true;
  ASSERT_TRUE(driver::Key(sheet_, VK_TAB, false, true));
  EXPECT_EQ(Shown(), 1);
  ASSERT_TRUE(driver::Key(sheet_, VK_ESCAPE));
  EXPECT_EQ(result_.get(), 0);
}

// A page's open list takes Escape and Enter through the sheet: they close
// it, and the sheet stays open.
TEST_F(PropertySheetTest, APagesOpenListTakesEscapeAndEnter) {
  Open(1, 0);
  EXPECT_EQ(behaviour_[0].Heard(), std::vector<UINT>{PSN_SETACTIVE});
  const auto dropped = [&] {
    const auto view = driver::ViewOf(PageWindow(0));
    const auto* list = view ? view->Control(kList) : nullptr;
    return list != nullptr && list->state.dropped;
  };
  for (const WPARAM key : {VK_ESCAPE, VK_RETURN}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(driver::Drop(PageWindow(0), kList, true));
    ASSERT_TRUE(dropped());
    ASSERT_TRUE(driver::Key(sheet_, key));
    EXPECT_FALSE(dropped());
    EXPECT_EQ(result_.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    EXPECT_TRUE(behaviour_[0].Heard().empty());
  }
  ASSERT_TRUE(driver::Key(sheet_, VK_ESCAPE));
  EXPECT_EQ(result_.get(), 0);
}

// A box a page opens disables the sheet round the page while it is up, as
// the system's does: a second press of Next cannot open a second box.
TEST_F(PropertySheetTest, ABoxOfAPageKeepsItsSheetDisabledUntilAnswered) {
  behaviour_[0].askOnNext = true;
  Open(2, PSH_WIZARD);
  ASSERT_TRUE(driver::Press(sheet_, ID_WIZNEXT));
  const auto boxes = [&] {
    std::vector<driver::DialogView> found;
    for (auto& dialog : driver::OpenDialogs()) {
      if (dialog.handle != sheet_) found.push_back(std::move(dialog));
    }
    return found;
  };
  auto open = zk::test::AwaitDialogs(boxes);
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].owner, sheet_);
  EXPECT_FALSE(driver::ViewOf(sheet_)->enabled);
  EXPECT_FALSE(driver::Press(sheet_, ID_WIZNEXT));
  EXPECT_FALSE(driver::Press(sheet_, IDCANCEL));
  // No keeps the page; the sheet takes the user's input again. (A second
  // box, newer, is answered first, so that a failing test still ends.)
  open = boxes();
  EXPECT_EQ(open.size(), 1u);
  for (auto box = open.rbegin(); box != open.rend(); ++box) EXPECT_TRUE(driver::Press(box->handle, IDNO));
  EXPECT_TRUE(driver::ViewOf(sheet_)->enabled);
  EXPECT_EQ(Shown(), 0);
  EXPECT_TRUE(boxes().empty());
  // Yes goes on.
  ASSERT_TRUE(driver::Press(sheet_, ID_WIZNEXT));
  open = zk::test::AwaitDialogs(boxes);
  ASSERT_EQ(open.size(), 1u);
  ASSERT_TRUE(driver::Press(open[0].handle, IDYES));
  EXPECT_EQ(Shown(), 1);
  EXPECT_TRUE(driver::Press(sheet_, IDCANCEL));
  result_.get();
}

TEST_F(PropertySheetTest, ItsTitleFollowsTheCaptionAndPropTitle) {
  const struct {
    const char16_t* caption;
    DWORD flags;
    std::u16string title;
  } cases[] = {
      {u"Printer", 0, u"Printer"},
      {u"Printer", PSH_PROPTITLE, u"Printer Properties"},
      {u"", 0, u"Properties"},
      {u"", PSH_PROPTITLE, u"Properties"},
      {nullptr, 0, u"Properties"},
      {reinterpret_cast<const char16_t*>(std::uintptr_t{64717}), PSH_PROPTITLE, u"Properties"},  // a string id
      {u"Setup", PSH_WIZARD, u"Setup"},
      {u"", PSH_WIZARD, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    Open(1, c.flags, c.caption);
    const auto view = driver::ViewOf(sheet_);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->caption, c.title);
    EXPECT_TRUE(driver::Press(sheet_, IDCANCEL));
    result_.get();
  }
}


// The control of the sheet, or of a page of it, that has the focus: its
// window and id; none when no control has it.
std::pair<HWND, int> FocusedControl(HWND sheet) {
  const auto view = driver::ViewOf(sheet);
  std::vector<driver::DialogView> dialogs{*view};
  for (HWND page : view->pages) dialogs.push_back(*driver::ViewOf(page));
  for (const auto& dialog : dialogs) {
    for (const auto& control : dialog.controls) {
      if (control.focused) return {dialog.handle, control.id};
    }
  }
  return {nullptr, 0};
}

TEST_F(PropertySheetTest, TabReachesTheShownPagesControlsAndPassesTheHiddenOnes) {
  Open(2, 0);
  // Once round every stop: the tab strip, OK, Cancel (Apply is disabled)
  // and the shown page's field.
  const auto walk = [&] {
    std::vector<std::pair<HWND, int>> reached;
    for (int i = 0; i < 4; ++i) {
      EXPECT_TRUE(driver::Key(sheet_, VK_TAB));
      reached.push_back(FocusedControl(sheet_));
    }
    std::sort(reached.begin(), reached.end());
    return reached;
  };
  auto expected = [&](HWND page) {
    std::vector<std::pair<HWND, int>> stops{{sheet_, kSheetTabId}, {sheet_, IDOK}, {sheet_, IDCANCEL}, {page, kField}};
    std::sort(stops.begin(), stops.end());
    return stops;
  };
  EXPECT_EQ(walk(), expected(PageWindow(0)));
  ASSERT_TRUE(driver::Select(sheet_, kSheetTabId, 1));
  ASSERT_EQ(Shown(), 1);
  EXPECT_EQ(walk(), expected(PageWindow(1)));
  // Keys reach the page's focused field through the sheet.
  for (int i = 0; i < 4 && FocusedControl(sheet_) != std::pair{PageWindow(1), kField}; ++i) {
    ASSERT_TRUE(driver::Key(sheet_, VK_TAB));
  }
  ASSERT_TRUE(driver::Type(PageWindow(1), kField, u"ab"));
  ASSERT_TRUE(driver::Key(sheet_, VK_HOME));
  ASSERT_TRUE(driver::Key(sheet_, VK_RIGHT, true));
  EXPECT_EQ(driver::ViewOf(PageWindow(1))->Control(kField)->selectionStart, 0u);
  EXPECT_EQ(driver::ViewOf(PageWindow(1))->Control(kField)->selectionEnd, 1u);
  ASSERT_TRUE(driver::Key(sheet_, VK_ESCAPE));
  EXPECT_EQ(result_.get(), 0);
}

// A sheet opens with the focus on its page's first tab stop, so the user
// types there straight away; Tab goes on to the sheet's buttons, then the
// tab strip, and round to the page (Shift+Tab the other way). A tab picked
// on the strip keeps the focus there, where the arrows turn the pages; Tab
// from it reaches the new page.
TEST_F(PropertySheetTest, ASheetOpensOnItsPageAndTabGoesPageButtonsTabStrip) {
  Open(2, 0);
  using Stop = std::pair<HWND, int>;
  const Stop field{PageWindow(0), kField}, ok{sheet_, IDOK}, cancel{sheet_, IDCANCEL}, strip{sheet_, kSheetTabId};
  EXPECT_EQ(FocusedControl(sheet_), field);
  const struct {
    bool shift;
    std::vector<Stop> reached;
  } walks[] = {{false, {ok, cancel, strip, field}}, {true, {strip, cancel, ok, field}}};
  for (const auto& walk : walks) {
    SCOPED_TRACE(walk.shift ? "Shift+Tab" : "Tab");
    for (const Stop& stop : walk.reached) {
      ASSERT_TRUE(driver::Key(sheet_, VK_TAB, walk.shift));
      EXPECT_EQ(FocusedControl(sheet_), stop);
    }
  }
  ASSERT_TRUE(driver::Select(sheet_, kSheetTabId, 1));
  EXPECT_EQ(FocusedControl(sheet_), strip);
  ASSERT_TRUE(driver::Key(sheet_, VK_TAB));
  EXPECT_EQ(FocusedControl(sheet_), (Stop{PageWindow(1), kField}));
  ASSERT_TRUE(driver::Key(sheet_, VK_ESCAPE));
  EXPECT_EQ(result_.get(), 0);
}

// Each page a wizard shows takes the focus on its first tab stop, whether
// Next or Back was clicked or Enter pressed; Tab goes from the page to the
// buttons the user can press and round.
TEST_F(PropertySheetTest, AWizardsPagesTakeTheFocusAndTabGoesPageThenButtons) {
  behaviour_[0].wizardButtons = PSWIZB_NEXT;
  behaviour_[1].wizardButtons = PSWIZB_BACK | PSWIZB_NEXT;
  Open(2, PSH_WIZARD);
  using Stop = std::pair<HWND, int>;
  const auto field = [&](std::size_t page) { return Stop{PageWindow(page), kField}; };
  const auto button = [&](int id) { return Stop{sheet_, id}; };
  EXPECT_EQ(FocusedControl(sheet_), field(0));
  for (const Stop& stop : {button(ID_WIZNEXT), button(IDCANCEL), field(0)}) {
    ASSERT_TRUE(driver::Key(sheet_, VK_TAB));
    EXPECT_EQ(FocusedControl(sheet_), stop);
  }
  ASSERT_TRUE(driver::Press(sheet_, ID_WIZNEXT));
  EXPECT_EQ(FocusedControl(sheet_), field(1));
  for (const Stop& stop : {button(IDCANCEL), button(ID_WIZNEXT), button(ID_WIZBACK), field(1)}) {
    ASSERT_TRUE(driver::Key(sheet_, VK_TAB, true));
    EXPECT_EQ(FocusedControl(sheet_), stop);
  }
  ASSERT_TRUE(driver::Press(sheet_, ID_WIZBACK));
  EXPECT_EQ(FocusedControl(sheet_), field(0));
  ASSERT_TRUE(driver::Key(sheet_, VK_RETURN));
  EXPECT_EQ(Shown(), 1);
  EXPECT_EQ(FocusedControl(sheet_), field(1));
  ASSERT_TRUE(driver::Key(sheet_, VK_ESCAPE));
  EXPECT_EQ(result_.get(), 0);
}

}  // namespace
