// The progress sheet (CPrgSheet, one page CPrgGuide) and the protocol by
// which an engine on its worker thread reports its steps, asks two-choice
// questions and notices Cancel, while the sheet runs modally on the
// launcher's thread.
//
// An engine's worker, in order:
//   if (!page.AwaitShown()) return 0;        // the sheet never came up
//   page.SetStatus(text);                     // before each step
//   if (ConfirmCancel(page, sheet, text::kCancelInstall, cancelled), cancelled) ...  // between steps
//   page.SetStatus(question, first, second);  // a question
//   const int answer = AskChoice(page, sheet, text::kCancelInstall, cancelled);
//   if (cancelled) ... else answer 0: first choice, 1: second
//   page.SetStatus(final text); page.SetButtons(PSWIZB_FINISH, 1);  // last access
// The engine, the sheet and the page outlive the worker: the runner joins
// it after the sheet has closed (RunProgressSheet).
//
// Wizard buttons: 0 none, PSWIZB_NEXT, PSWIZB_FINISH (property_sheet.h).
#pragma once

#include "platform/sync/handle.h"
#include "setup/wizard/wizard_logo.h"
#include "setup/wizard/wizard_sheet.h"

#include <atomic>
#include <functional>
#include <string>
#include <string_view>

namespace zk::setup {

// Progress page dialog and controls.
inline constexpr int kProgressDialog = 1001;
inline constexpr int kStatusText = 2002;
inline constexpr int kFirstChoice = 2003;
inline constexpr int kSecondChoice = 2004;
// MessageBox: the caption defaults to the sheet's title.
inline constexpr int kTitleCaption = 0;
// The styles of the wizard's boxes: the cancel question (0x34) and the
// validation and failure messages (MB_ICONHAND | MB_SETFOREGROUND, 0x10010).
inline constexpr UINT kQuestionStyle = MB_YESNO | MB_ICONWARNING;
inline constexpr UINT kStopStyle = MB_ICONERROR | MB_SETFOREGROUND;

class CPrgSheet : public WizardSheet {
 public:
  CPrgSheet(std::u16string title, HWND parent) : WizardSheet(std::move(title), parent) {}

  // Set by an engine (from its worker) when Windows must be restarted.
  std::atomic<int> restartNeeded{0};

  // Beeps (MessageBeep 0xFFFFFFFF), then a message box owned by the sheet
  // with string `textId` and the caption given (a text, a string id, or
  // the title); the box's answer. From any thread.
  int MessageBox(int textId, std::u16string_view caption, UINT style);
  int MessageBox(int textId, int captionId, UINT style);
  // Sets the title (SetTitle) to the text, to string `id`, or shows the
  // stored one again.
  void ShowTitle(std::u16string_view text);
  void ShowTitle(int id);
  void ShowTitle();

 protected:
  // The close box and Alt+F4 do nothing.
  bool IgnoresClose() const override { return true; }
};

// How Cancel stands after a Cancel press the user declined.
enum class AfterCancelPress {
  kTurnsToClose,  // Cancel is disabled (the usual steps)
  kStaysEnabled,  // Cancel stays usable (waits the user may want to leave)
};

class CPrgGuide : public WizardPage {
 public:
  CPrgGuide();
  ~CPrgGuide() override;

  // From the worker thread.
  void SetStatus(std::u16string_view text, std::u16string_view first = {}, std::u16string_view second = {});
  // Posts the wizard buttons; disableCancel 1 then disables Cancel.
  void SetButtons(LPARAM flags, int disableCancel);
  // 1 when the user pressed Cancel since the last poll (Cancel is then
  // disabled unless `after` keeps it), else 0.
  int PollCancel(AfterCancelPress after = AfterCancelPress::kTurnsToClose);
  // Enables Next, waits until the user presses Next or Cancel, disables the
  // buttons again; second := 1 when the first choice is not checked.
  void WaitAnswer(int& second);
  // 1 when the page's window exists and is visible.
  int IsShown() const;
  // Waits until the page is shown: true then, false once it has closed or
  // the runner gave up on it (Abandon) without being shown.
  bool AwaitShown() const;
  // The runner's word that the sheet will not (or no longer) show.
  void Abandon();

 protected:
  void OnInitDialog() override;
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;
  bool OnWizardFinish() override { return true; }
  bool OnQueryCancel() override;
  void OnDrawItem(const DRAWITEMSTRUCT& item) override;
  void OnDestroy() override;

 private:
  HWND Progress() const;

  UniqueHandle notCancelled_;  // manual reset, signalled: no Cancel pressed
  UniqueHandle answer_;        // manual reset: Next or Cancel pressed
  std::atomic<HWND> page_{nullptr};
  std::atomic<HWND> sheet_{nullptr};
  std::atomic<bool> abandoned_{false};
  PageFont font_;
};

// Between steps: PollCancel; a Cancel press asks string `questionId` (316
// install, 414 uninstall) with Yes/No, and Yes sets `cancelled` to 1. 1
// whenever a Cancel press was seen.
int ConfirmCancel(CPrgGuide& page, CPrgSheet& sheet, int questionId, int& cancelled,
                  AfterCancelPress after = AfterCancelPress::kTurnsToClose);
// After SetStatus with the question and its two choices: waits for Next,
// asking again while the user presses Cancel and then declines it. The
// answer (0 first choice, 1 second); test `cancelled` first.
int AskChoice(CPrgGuide& page, CPrgSheet& sheet, int questionId, int& cancelled);

// Runs `work` on a worker thread while `sheet` (with `page` added) is shown
// modally on this thread; returns once the sheet has closed and the worker
// has ended. false when the sheet could not be shown.
bool RunProgressSheet(CPrgSheet& sheet, CPrgGuide& page, std::function<void()> work);

// The progress page's dialog in the build's language.
DialogTemplate ProgressTemplate();

}  // namespace zk::setup
