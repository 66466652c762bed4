#include "setup/wizard/progress_sheet.h"

#include "platform/clock/clock.h"
#include "platform/win32/errors.h"
#include "platform/sync/event.h"
#include "platform/sync/thread.h"
#include "platform/sync/wait.h"
#include "platform/windows/shell_notify.h"
#include "setup/wizard/page_layout.h"
#include "setup/wizard/setup_app.h"

namespace zk::setup {
namespace {

// The worker's pause between looks at whether the page is up.
constexpr std::uint32_t kShownPollMs = 10;

}  // namespace

int CPrgSheet::MessageBox(int textId, std::u16string_view caption, UINT style) {
  const std::u16string text(TheApp().Texts().String(textId));
  const std::u16string shown(caption.empty() ? std::u16string_view(Title()) : caption);
  MessageBeep(0xFFFFFFFF);
  return MessageBoxW(Window(), text.c_str(), shown.c_str(), style);
}

int CPrgSheet::MessageBox(int textId, int captionId, UINT style) {
  return MessageBox(textId, captionId == kTitleCaption ? std::u16string_view{} : TheApp().Texts().String(captionId),
                    style);
}

void CPrgSheet::ShowTitle(std::u16string_view text) { SetTitle(std::u16string(text)); }
void CPrgSheet::ShowTitle(int id) { SetTitle(std::u16string(TheApp().Texts().String(id))); }
void CPrgSheet::ShowTitle() { SetTitle(Title()); }

DialogTemplate ProgressTemplate() {
  DialogTemplate layout = PageFrame();
  layout.items.push_back(PageItem(ControlClass::kStatic, kStatusText, SS_LEFT, 100, 10, 175, 90, u" "));
  // Each choice holds two lines, as wide as the status above it: the
  // longest choices of both languages take two.
  layout.items.push_back(PageItem(ControlClass::kButton, kFirstChoice, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP,
                                  115, 130, 160, 20, u" "));
  layout.items.push_back(
      PageItem(ControlClass::kButton, kSecondChoice, BS_AUTORADIOBUTTON | WS_TABSTOP, 115, 154, 160, 20, u" "));
  return layout;
}

CPrgGuide::CPrgGuide()
    : WizardPage(ProgressTemplate()), notCancelled_(CreateEventW(TRUE, TRUE)), answer_(CreateEventW(TRUE, TRUE)) {}

CPrgGuide::~CPrgGuide() = default;

HWND CPrgGuide::Progress() const { return page_.load(); }

void CPrgGuide::OnInitDialog() {
  SetDlgItemTextW(Window(), kStatusText, u"");
  ShowWindow(Item(kFirstChoice), SW_HIDE);
  ShowWindow(Item(kSecondChoice), SW_HIDE);
  font_.Apply(Window(), {kStatusText, kFirstChoice, kSecondChoice});
  sheet_ = GetParent(Window());
  page_ = Window();
}

bool CPrgGuide::OnSetActive() {
  if (auto* sheet = dynamic_cast<CPrgSheet*>(Sheet())) sheet->ShowTitle();
  SetButtons(0, 0);
  return true;
}

LRESULT CPrgGuide::OnWizardNext() {
  SetEvent(answer_.Get());
  return -1;
}

bool CPrgGuide::OnQueryCancel() {
  ResetEvent(notCancelled_.Get());
  SetEvent(answer_.Get());
  return false;
}

void CPrgGuide::OnDrawItem(const DRAWITEMSTRUCT& item) {
  if (item.CtlID == kLogoButton) DrawLogo(item);
}

void CPrgGuide::OnDestroy() {
  page_ = nullptr;
  sheet_ = nullptr;
  abandoned_ = true;
  // A worker still waiting for an answer must not wait for ever: it sees a
  // Cancel press.
  ResetEvent(notCancelled_.Get());
  SetEvent(answer_.Get());
  font_.Release();
}

void CPrgGuide::SetStatus(std::u16string_view text, std::u16string_view first, std::u16string_view second) {
  HWND page = Progress();
  if (page == nullptr) return;
  const std::u16string status(text), one(first), two(second);
  SetDlgItemTextW(page, kStatusText, status.c_str());
  CheckDlgButton(page, kFirstChoice, BST_UNCHECKED);
  CheckDlgButton(page, kSecondChoice, BST_UNCHECKED);
  if (!one.empty()) {
    SetDlgItemTextW(page, kFirstChoice, one.c_str());
    ShowWindow(GetDlgItem(page, kFirstChoice), SW_SHOW);
    CheckDlgButton(page, kFirstChoice, BST_CHECKED);
  } else {
    ShowWindow(GetDlgItem(page, kFirstChoice), SW_HIDE);
  }
  if (!two.empty()) {
    SetDlgItemTextW(page, kSecondChoice, two.c_str());
    ShowWindow(GetDlgItem(page, kSecondChoice), SW_SHOW);
  } else {
    ShowWindow(GetDlgItem(page, kSecondChoice), SW_HIDE);
  }
}

void CPrgGuide::SetButtons(LPARAM flags, int disableCancel) {
  HWND sheet = sheet_.load();
  if (sheet == nullptr) return;
  PostMessageW(sheet, PSM_SETWIZBUTTONS, 0, flags);
  if (disableCancel == 1) SendMessageW(sheet, PSM_CANCELTOCLOSE, 0, 0);
}

int CPrgGuide::PollCancel(AfterCancelPress after) {
  if (WaitForSingleObject(notCancelled_.Get(), 0) == WAIT_OBJECT_0) return 0;
  // Only a press seen is taken back: setting the event after a look that
  // found it set would drop a press that came in between.
  SetEvent(notCancelled_.Get());
  SetEvent(answer_.Get());
  if (after == AfterCancelPress::kTurnsToClose) {
    if (HWND sheet = sheet_.load()) SendMessageW(sheet, PSM_CANCELTOCLOSE, 0, 0);
  }
  return 1;
}

void CPrgGuide::WaitAnswer(int& second) {
  // Reset before Next is enabled: a press the moment it is would be erased.
  ResetEvent(answer_.Get());
  SetButtons(PSWIZB_NEXT, 0);
  // Cancel and the page's end set it too, so the wait always ends; one that
  // came before the reset is still seen in notCancelled_.
  if (Progress() != nullptr && WaitForSingleObject(notCancelled_.Get(), 0) == WAIT_OBJECT_0) {
    WaitForSingleObject(answer_.Get(), INFINITE);
  }
  SetButtons(0, 0);
  HWND page = Progress();
  second = page != nullptr && IsDlgButtonChecked(page, kFirstChoice) == BST_CHECKED ? 0 : 1;
}

int CPrgGuide::IsShown() const {
  HWND page = page_.load();
  return page != nullptr && IsWindow(page) && IsWindowVisible(page) ? 1 : 0;
}

bool CPrgGuide::AwaitShown() const {
  for (;;) {
    if (IsShown() == 1) return true;
    if (abandoned_) return false;
    CurrentClock().Sleep(kShownPollMs);
  }
}

void CPrgGuide::Abandon() { abandoned_ = true; }

int ConfirmCancel(CPrgGuide& page, CPrgSheet& sheet, int questionId, int& cancelled, AfterCancelPress after) {
  if (page.PollCancel(after) != 1) return 0;
  // The sheet has gone: nobody is left to ask, and nothing more may be done.
  if (page.IsShown() == 0 || sheet.MessageBox(questionId, kTitleCaption, kQuestionStyle) == IDYES) cancelled = 1;
  return 1;
}

int AskChoice(CPrgGuide& page, CPrgSheet& sheet, int questionId, int& cancelled) {
  int answer = 0;
  ConfirmCancel(page, sheet, questionId, cancelled);
  while (cancelled == 0) {
    page.WaitAnswer(answer);
    if (ConfirmCancel(page, sheet, questionId, cancelled) == 0) break;
  }
  return answer;
}

bool RunProgressSheet(CPrgSheet& sheet, CPrgGuide& page, std::function<void()> work) {
  sheet.AddPage(page);
  zk::Thread worker([work = std::move(work)]() -> DWORD {
    work();
    return 0;
  });
  const INT_PTR result = sheet.DoModal();
  page.Abandon();
  worker.Wait();
  return result != -1;
}

}  // namespace zk::setup
