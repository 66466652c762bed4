// Content that scrolls, on a display of the test's own: a list box and a
// multi-line field move their content by their own bar's arrows, track and
// thumb, and by the wheel, and keep the selection or caret in sight when
// the keys move it; a multi-line field shows its selection across lines
// and takes Home, End and Ctrl+End; the thumbs of a dialog's own bar and of
// a scroll bar control are tracked while dragged and placed when let go,
// also where the display let go of the pointer while the button was held.
#include "platform/desktop/desktop_host.h"
#include "platform/windows/render/dialog_render.h"
#include "platform/windows/ui_driver.h"
#include "tests/platform/desktop/display_test.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using zk::test::Await;
using zk::windows::PixelRect;

constexpr int kRoll = 90, kMemo = 91, kShift = 92;

struct Scrolls {
  std::mutex lock;
  std::vector<std::tuple<UINT, WORD, WORD, bool>> heard;  // (message, request, position, from a control)

  std::vector<std::tuple<UINT, WORD, WORD, bool>> Take() {
    std::lock_guard guard(lock);
    return std::exchange(heard, {});
  }
};
Scrolls scrolls;

INT_PTR RollProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    for (int i = 0; i < 20; ++i) {
      const std::u16string name = u"Card " + std::u16string(1, static_cast<char16_t>(u'A' + i));
      SendDlgItemMessageW(dialog, kRoll, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
    const SCROLLINFO own{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 50, 10, 0, 0};
    SetScrollInfo(dialog, SB_VERT, &own, TRUE);
    const SCROLLINFO bar{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
    SetScrollInfo(GetDlgItem(dialog, kShift), SB_CTL, &bar, TRUE);
    return TRUE;
  }
  if (message == WM_VSCROLL || message == WM_HSCROLL) {
    const WORD request = static_cast<WORD>(wParam & 0xFFFF), position = static_cast<WORD>(wParam >> 16);
    {
      std::lock_guard guard(scrolls.lock);
      scrolls.heard.emplace_back(message, request, position, lParam != 0);
    }
    // The thumb goes where it is let go, as programs place it.
    if (request == SB_THUMBPOSITION) {
      if (lParam != 0) {
        SetScrollPos(reinterpret_cast<HWND>(lParam), SB_CTL, position, TRUE);
      } else {
        SetScrollPos(dialog, SB_VERT, position, TRUE);
      }
    }
    return TRUE;
  }
  return FALSE;
}

DialogTemplate RollForm() {
  DialogTemplate form;
  form.caption = u"Card roll";
  form.fontFace = u"Arial";
  form.pointSize = 9;
  form.style |= WS_VISIBLE | WS_VSCROLL;
  form.cx = 220;
  form.cy = 100;
  // Four rows of the list show, three lines of the memo.
  form.items = {{ControlClass::kListBox, kRoll, u"", WS_VSCROLL | LBS_NOTIFY | WS_TABSTOP, 10, 10, 80, 40},
                {ControlClass::kEdit, kMemo, u"", ES_MULTILINE | WS_VSCROLL | WS_TABSTOP, 100, 10, 90, 28},
                {ControlClass::kScrollBar, kShift, u"", SBS_HORZ, 10, 70, 150, 10}};
  return form;
}

// A small window the program opens while the user drags.
DialogTemplate NoteForm() {
  DialogTemplate form;
  form.caption = u"Card note";
  form.fontFace = u"Arial";
  form.pointSize = 9;
  form.style |= WS_VISIBLE;
  form.cx = 60;
  form.cy = 20;
  return form;
}

INT_PTR NoteProcedure(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

// Holds the host's thread, reading the display, when SDL tells the first
// event that `match` takes, until the test lets it go on (or for
// kDisplayWait): what SDL does for the events after it waits.
class EventHold {
 public:
  explicit EventHold(std::function<bool(const SDL_Event&)> match) : match_(std::move(match)) {
    SDL_AddEventWatch(&EventHold::Heard, this);
  }
  ~EventHold() {
    Release();
    SDL_DelEventWatch(&EventHold::Heard, this);
  }
  EventHold(const EventHold&) = delete;
  EventHold& operator=(const EventHold&) = delete;

  // Whether the host has come to the event, within kDisplayWait.
  bool Holding() const {
    return Await([&] { return reached_.load(); });
  }
  bool Reached() const { return reached_.load(); }
  void Release() {
    {
      std::lock_guard guard(lock_);
      released_ = true;
    }
    changed_.notify_all();
  }

 private:
  static int Heard(void* self, SDL_Event* event) {
    auto& hold = *static_cast<EventHold*>(self);
    if (hold.reached_.load() || !hold.match_(*event)) return 0;
    hold.reached_.store(true);
    std::unique_lock guard(hold.lock_);
    hold.changed_.wait_for(guard, zk::test::kDisplayWait, [&] { return hold.released_; });
    return 0;
  }

  const std::function<bool(const SDL_Event&)> match_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::atomic<bool> reached_{false};
  bool released_ = false;
};

using ScrollsHeard = std::vector<std::tuple<UINT, WORD, WORD, bool>>;

class ScrollingDesktopTest : public zk::test::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    owner_ = std::make_unique<zk::test::WindowThread>(
        [this] { return CreateDialogIndirectParamW(nullptr, &form_, nullptr, &RollProcedure, 0); });
    dialog_ = owner_->Window();
    ASSERT_NE(dialog_, nullptr);
    std::string problem;
    host_ = zk::desktop::DesktopHost::Start(problem);
    ASSERT_TRUE(host_) << problem;
    window_ = server_->FindWindow("Card roll");
    ASSERT_TRUE(window_);
    scrolls.Take();
  }

  // A point of the own vertical bar of `window` (box `box`) that hits `part`.
  std::pair<int, int> PartOf(HWND window, const PixelRect& box, WORD part) const {
    for (int y = box.top; y < box.bottom; ++y) {
      for (int x = box.left; x < box.right; ++x) {
        if (zk::windows::OwnBarHitAt(window, SB_VERT, box, x, y) == part) return {x + 2, y + 2};
      }
    }
    return {-1, -1};
  }
  // Drags from (x, y) to (toX, toY) with the left button held.
  bool DragOnWindow(int x, int y, int toX, int toY) const {
    const std::string id = std::to_string(*window_);
    return server_->XdoTool({"mousemove", "--sync", "--window", id, std::to_string(x), std::to_string(y), "mousedown",
                             "1", "mousemove", "--sync", "--window", id, std::to_string(toX), std::to_string(toY),
                             "mouseup", "1"})
        .has_value();
  }

  // Takes what the dialog hears into `heard` until the last is `request`.
  static bool HearUntil(ScrollsHeard& heard, WORD request) {
    return Await([&] {
      auto more = scrolls.Take();
      heard.insert(heard.end(), more.begin(), more.end());
      return !heard.empty() && std::get<1>(heard.back()) == request;
    });
  }

  // Drags the scroll bar control's thumb right past its end: tracked there,
  // then placed.
  void DragTheShiftThumbToItsEnd() {
    const auto bar = zk::windows::ItemRect(form_.items[2]);
    const auto view = zk::windows::driver::ViewOf(dialog_);
    ASSERT_TRUE(view);
    int x = bar.left;
    const int y = (bar.top + bar.bottom) / 2;
    while (x < bar.right &&
           zk::windows::ScrollBarHitAt(*view->Control(kShift), form_.items[2], zk::windows::TopOrigin(), x, y) !=
               SB_THUMBTRACK) {
      ++x;
    }
    ASSERT_LT(x, bar.right);
    ASSERT_TRUE(DragOnWindow(x + 2, y, bar.right + 40, y));
    ScrollsHeard heard;
    ASSERT_TRUE(HearUntil(heard, SB_ENDSCROLL));
    ASSERT_GE(heard.size(), 3u);
    EXPECT_EQ(heard[heard.size() - 3], (std::tuple<UINT, WORD, WORD, bool>{WM_HSCROLL, SB_THUMBTRACK, 90, true}));
    EXPECT_EQ(heard[heard.size() - 2], (std::tuple<UINT, WORD, WORD, bool>{WM_HSCROLL, SB_THUMBPOSITION, 90, true}));
    EXPECT_TRUE(Await([&] { return GetScrollPos(GetDlgItem(dialog_, kShift), SB_CTL) == 90; }));
  }

  const DialogTemplate form_ = RollForm();
  std::unique_ptr<zk::test::WindowThread> owner_;  // ends after the host
  HWND dialog_ = nullptr;
  std::unique_ptr<zk::desktop::DesktopHost> host_;
  std::optional<zk::test::XWindow> window_;
};

TEST_F(ScrollingDesktopTest, AListBoxScrollsByItsBarAndTheWheelAndFollowsItsSelection) {
  const HWND list = GetDlgItem(dialog_, kRoll);
  auto top = [&] { return static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0)); };
  const auto box = zk::windows::ItemRect(form_.items[0]);
  // The window shows the list with its bar, as the renderer draws it.
  EXPECT_TRUE(Await([&] {
    const auto shot = server_->Screenshot(*window_);
    const auto drawn = zk::windows::RenderDialog(dialog_);
    return shot && drawn && shot->rgb == drawn->rgb;
  }));

  const auto [downX, downY] = PartOf(list, box, SB_LINEDOWN);
  ASSERT_GE(downX, 0);
  ASSERT_TRUE(server_->Click(*window_, downX, downY));
  EXPECT_TRUE(Await([&] { return top() == 1; }));
  const auto [pageX, pageY] = PartOf(list, box, SB_PAGEDOWN);
  ASSERT_GE(pageX, 0);
  ASSERT_TRUE(server_->Click(*window_, pageX, pageY));
  EXPECT_TRUE(Await([&] { return top() == 5; }));
  // The thumb dragged to the bottom: the last four items show.
  const auto [thumbX, thumbY] = PartOf(list, box, SB_THUMBTRACK);
  ASSERT_GE(thumbX, 0);
  ASSERT_TRUE(DragOnWindow(thumbX, thumbY, thumbX, box.bottom + 30));
  EXPECT_TRUE(Await([&] { return top() == 16; })) << top();
  // The wheel turned up a notch over the items.
  ASSERT_TRUE(server_->XdoTool({"mousemove", "--sync", "--window", std::to_string(*window_),
                                std::to_string(box.left + 20), std::to_string(box.top + 20), "click", "4"}));
  EXPECT_TRUE(Await([&] { return top() == 13; })) << top();
  // Scrolling chose nothing; a click on the first row shown chooses the
  // item shown there.
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR);
  ASSERT_TRUE(server_->Click(*window_, box.left + 15, box.top + 6));
  EXPECT_TRUE(Await([&] { return SendMessageW(list, LB_GETCURSEL, 0, 0) == 13; }));
  // The keys move the selection below the last row shown: the list follows.
  ASSERT_TRUE(server_->XdoTool({"key", "--delay", "40", "Down", "Down", "Down", "Down"}));
  EXPECT_TRUE(Await([&] { return SendMessageW(list, LB_GETCURSEL, 0, 0) == 17 && top() == 14; })) << top();
  EXPECT_TRUE(Await([&] {
    const auto shot = server_->Screenshot(*window_);
    const auto drawn = zk::windows::RenderDialog(dialog_);
    return shot && drawn && shot->rgb == drawn->rgb;
  }));
}

TEST_F(ScrollingDesktopTest, AMultiLineFieldShowsItsSelectionAcrossLinesAndScrolls) {
  const HWND memo = GetDlgItem(dialog_, kMemo);
  std::u16string text;
  for (int i = 0; i < 10; ++i) text += (i == 0 ? u"" : u"\r\n") + std::u16string(u"line ") + char16_t(u'0' + i);
  ASSERT_TRUE(SetWindowTextW(memo, text.c_str()));
  auto first = [&] { return static_cast<int>(SendMessageW(memo, EM_GETFIRSTVISIBLELINE, 0, 0)); };
  auto selection = [&] {
    DWORD start = 0, end = 0;
    SendMessageW(memo, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return std::pair<DWORD, DWORD>(start, end);
  };
  const auto box = zk::windows::ItemRect(form_.items[1]);
  // The rows of the field the window shows highlighted.
  auto highlightedRows = [&] {
    const auto shot = server_->Screenshot(*window_);
    std::vector<int> rows;
    for (int y = box.top; shot && y < box.bottom; ++y) {
      for (int x = box.left; x < box.right; ++x) {
        const auto at = (static_cast<std::size_t>(y) * shot->width + static_cast<std::size_t>(x)) * 3;
        if (shot->rgb[at] == 0 && shot->rgb[at + 1] == 120 && shot->rgb[at + 2] == 215) {
          rows.push_back(y);
          break;
        }
      }
    }
    return rows;
  };

  // A click before the first line, then Shift+Down twice: the selection runs
  // over two line breaks and shows on the lines it covers.
  ASSERT_TRUE(server_->Click(*window_, box.left + 2, box.top + 6));
  EXPECT_TRUE(Await([&] { return selection() == std::pair<DWORD, DWORD>(0, 0); }));
  ASSERT_TRUE(server_->XdoTool({"key", "--delay", "40", "shift+Down", "shift+Down", "shift+End"}));
  EXPECT_TRUE(Await([&] { return selection() == std::pair<DWORD, DWORD>(0, 22); }));
  EXPECT_TRUE(Await([&] {
    const auto rows = highlightedRows();
    // Highlighted on each of the three lines shown: a band wider than two lines.
    return !rows.empty() && rows.back() - rows.front() > 2 * 14;
  }));
  // Ctrl+End goes to the text's end, the field scrolling to show it; Home
  // to that line's start.
  ASSERT_TRUE(server_->XdoTool({"key", "--delay", "40", "ctrl+End", "Home"}));
  EXPECT_TRUE(Await([&] { return selection() == std::pair<DWORD, DWORD>(72, 72) && first() == 7; }))
      << selection().first << " " << first();
  EXPECT_TRUE(Await([&] { return highlightedRows().empty(); }));
  // The wheel turned up a notch over the field, then its bar's up arrow.
  ASSERT_TRUE(server_->XdoTool({"mousemove", "--sync", "--window", std::to_string(*window_),
                                std::to_string(box.left + 20), std::to_string(box.top + 10), "click", "4"}));
  EXPECT_TRUE(Await([&] { return first() == 4; })) << first();
  const auto [upX, upY] = PartOf(memo, box, SB_LINEUP);
  ASSERT_GE(upX, 0);
  ASSERT_TRUE(server_->Click(*window_, upX, upY));
  EXPECT_TRUE(Await([&] { return first() == 3; })) << first();
  // Up from the last line, out of sight, brings it back into sight.
  ASSERT_TRUE(server_->XdoTool({"key", "Up"}));
  EXPECT_TRUE(Await([&] { return selection() == std::pair<DWORD, DWORD>(64, 64) && first() == 6; }))
      << selection().first << " " << first();
}

TEST_F(ScrollingDesktopTest, ThumbsOfADialogsOwnBarAndOfAScrollBarAreTrackedThenPlaced) {
  // The dialog's own bar, down its client area's right side.
  const auto client = zk::windows::ClientRect(dialog_);
  const auto [thumbX, thumbY] = PartOf(dialog_, client, SB_THUMBTRACK);
  ASSERT_GE(thumbX, 0);
  ASSERT_TRUE(DragOnWindow(thumbX, thumbY, thumbX, client.bottom + 40));
  ScrollsHeard heard;
  auto hear = [&] { return HearUntil(heard, SB_ENDSCROLL); };
  ASSERT_TRUE(hear());
  ASSERT_GE(heard.size(), 3u);
  // Tracked as it went, then placed at the last place: a page before the end.
  EXPECT_EQ(heard.front(), (std::tuple<UINT, WORD, WORD, bool>{WM_VSCROLL, SB_THUMBTRACK, std::get<2>(heard.front()), false}));
  EXPECT_EQ(heard[heard.size() - 3], (std::tuple<UINT, WORD, WORD, bool>{WM_VSCROLL, SB_THUMBTRACK, 41, false}));
  EXPECT_EQ(heard[heard.size() - 2], (std::tuple<UINT, WORD, WORD, bool>{WM_VSCROLL, SB_THUMBPOSITION, 41, false}));
  EXPECT_TRUE(Await([&] { return GetScrollPos(dialog_, SB_VERT) == 41; }));

  // The scroll bar control's thumb, dragged right to its end.
  DragTheShiftThumbToItsEnd();
}

// A window the program opens during a drag takes the keyboard, and the
// host's display connection lets go of the pointer as it hears that: the
// button let go outside the dragged window then reaches none of the host's.
TEST_F(ScrollingDesktopTest, AThumbIsPlacedThoughTheDisplayLetGoOfThePointerBeforeTheButton) {
  // The window has the keyboard before the drag begins.
  ASSERT_TRUE(Await([&] { return server_->KeyboardWindow() == *window_; }));
  const auto client = zk::windows::ClientRect(dialog_);
  const auto [thumbX, thumbY] = PartOf(dialog_, client, SB_THUMBTRACK);
  ASSERT_GE(thumbX, 0);
  const std::string id = std::to_string(*window_), x = std::to_string(thumbX);
  ASSERT_TRUE(server_->XdoTool({"mousemove", "--sync", "--window", id, x, std::to_string(thumbY), "mousedown", "1",
                                "mousemove", "--sync", "--window", id, x, std::to_string(thumbY + 30)}));
  ScrollsHeard heard;
  ASSERT_TRUE(HearUntil(heard, SB_THUMBTRACK));

  const DialogTemplate noteForm = NoteForm();
  zk::test::WindowThread note(
      [&] { return CreateDialogIndirectParamW(nullptr, &noteForm, nullptr, &NoteProcedure, 0); });
  const auto noteWindow = server_->FindWindow("Card note");
  ASSERT_TRUE(noteWindow);
  ASSERT_TRUE(Await([&] { return server_->KeyboardWindow() == *noteWindow && !server_->PointerGrabbed(); }));
  // Let go below the dragged window, over the root window.
  ASSERT_TRUE(server_->XdoTool(
      {"mousemove", "--sync", "--window", id, x, std::to_string(client.bottom + 40), "mouseup", "1"}));
  ASSERT_TRUE(HearUntil(heard, SB_ENDSCROLL)) << heard.size() << " heard";
  // Placed where it was last tracked, as the button held it.
  ASSERT_GE(heard.size(), 3u);
  const WORD tracked = std::get<2>(heard[heard.size() - 3]);
  EXPECT_EQ(heard[heard.size() - 3], (std::tuple<UINT, WORD, WORD, bool>{WM_VSCROLL, SB_THUMBTRACK, tracked, false}));
  EXPECT_EQ(heard[heard.size() - 2], (std::tuple<UINT, WORD, WORD, bool>{WM_VSCROLL, SB_THUMBPOSITION, tracked, false}));
  EXPECT_TRUE(Await([&] { return GetScrollPos(dialog_, SB_VERT) == tracked; }));
}

// SDL lets go of the pointer as it hears its window take the keyboard. Heard
// after a press whose pointer went outside, the button let go there
// reaches none of the host's windows; SDL, taking the pointer for the press
// only then, took it for still in the window.
TEST_F(ScrollingDesktopTest, AThumbLetGoAfterSDLLetGoOfThePointerIsPlacedAndTheNextPressLands) {
  ASSERT_TRUE(Await([&] { return server_->KeyboardWindow() == *window_; }));
  const auto client = zk::windows::ClientRect(dialog_);
  const auto [thumbX, thumbY] = PartOf(dialog_, client, SB_THUMBTRACK);
  ASSERT_GE(thumbX, 0);
  const std::string id = std::to_string(*window_), x = std::to_string(thumbX);
  const auto windowEvent = [](Uint8 which) {
    return [which](const SDL_Event& event) { return event.type == SDL_WINDOWEVENT && event.window.event == which; };
  };
  {
    // The keyboard leaves the window and comes back; the host hears that
    // only after the press and the pointer's going out.
    EventHold left(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    EventHold back([&, gained = windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)](const SDL_Event& event) {
      return left.Reached() && gained(event);
    });
    ASSERT_TRUE(server_->SetKeyboardWindow(std::nullopt));
    ASSERT_TRUE(server_->SetKeyboardWindow(*window_));
    ASSERT_TRUE(left.Holding());
    ASSERT_TRUE(server_->XdoTool({"mousemove", "--sync", "--window", id, x, std::to_string(thumbY), "mousedown", "1",
                                  "mousemove", "--sync", "--window", id, x, std::to_string(client.bottom + 40)}));
    left.Release();
    // The button let go while SDL has let go of the pointer, before it
    // hears the press.
    ASSERT_TRUE(back.Holding());
    ASSERT_TRUE(Await([&] { return !server_->PointerGrabbed(); }));
    ASSERT_TRUE(server_->XdoTool({"mouseup", "1"}));
  }
  ScrollsHeard heard;
  ASSERT_TRUE(HearUntil(heard, SB_ENDSCROLL)) << heard.size() << " heard";
  ASSERT_GE(heard.size(), 3u);
  EXPECT_EQ(heard[heard.size() - 3], (std::tuple<UINT, WORD, WORD, bool>{WM_VSCROLL, SB_THUMBTRACK, 41, false}));
  EXPECT_EQ(heard[heard.size() - 2], (std::tuple<UINT, WORD, WORD, bool>{WM_VSCROLL, SB_THUMBPOSITION, 41, false}));
  // The next press lands where it is aimed.
  DragTheShiftThumbToItsEnd();
}

}  // namespace
