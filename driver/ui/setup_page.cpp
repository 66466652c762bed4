// The Setup page: orientation, copies, card turning, and the profile buttons.
#include <array>

#include "driver/settings/model_tables.h"
#include "driver/ui/dialog_controls.h"
#include "driver/ui/page_controls.h"
#include "driver/ui/page_protocol.h"
#include "driver/ui/page_templates.h"
#include "driver/ui/profile.h"
#include "driver/ui/string_table.h"
#include "platform/windows/images.h"

namespace zk::ui {

namespace {

using namespace setup;

// The values written to both options.orientation and job.orientation.
constexpr DWORD kPortraitValue = 1;
constexpr DWORD kLandscapeValue = 2;
// The copies edit takes at most three characters.
constexpr int kCopiesChars = 3;

// Pairs each control id with its help topic for the page protocol and ApplyPermission; both
// orientation buttons share topic 105.
constexpr std::array<HelpPair, 11> kHelp{{{3102, 101},
                                          {3104, 102},
                                          {3108, 103},
                                          {3112, 104},
                                          {kPortrait, 105},
                                          {kLandscape, 105},
                                          {kCopies, 106},
                                          {kTurnAfterLoading, 107},
                                          {kReverseBeforeEject, 108},
                                          {kLoad, 111},
                                          {kSave, 112}}};

// The radio buttons and the picture of the orientation.
void ShowOrientation(HWND page, bool portrait) {
  // The two radio buttons are always set as a pair, so exactly one of them is checked.
  SetChecked(page, kPortrait, portrait);
  SetChecked(page, kLandscape, !portrait);
  HICON icon = LoadIconW(ModuleInstance(), MAKEINTRESOURCEW(portrait ? kPortraitIcon : kLandscapeIcon));
  SendDlgItemMessageW(page, kOrientationIcon, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
}

void ShowCardFlags(HWND page, const SheetContext& context) {
  const BYTE flags = context.working->devmode.job.cardFlags;
  SetChecked(page, kTurnAfterLoading, (flags & settings::kCardTurnOverAfterLoad) != 0);
  SetChecked(page, kReverseBeforeEject, (flags & settings::kCardReverseBeforeEject) != 0);
  // The reverse check box is set from the flags and then hidden every time the flags are shown.
  ShowWindow(GetDlgItem(page, kReverseBeforeEject), SW_HIDE);
}

// The spin control is given its buddy edit before its range and position, so the edit follows the
// spin; its range runs from 1 to GetMaxCopies().
void Fill(HWND page, SheetContext& context) {
  const auto& dm = context.working->devmode;
  ShowOrientation(page, dm.options.orientation == kPortraitValue);
  SendDlgItemMessageW(page, kCopies, EM_LIMITTEXT, kCopiesChars, 0);
  SendDlgItemMessageW(page, kCopiesSpin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(page, kCopies)), 0);
  SendDlgItemMessageW(page, kCopiesSpin, UDM_SETRANGE32, 1, static_cast<LPARAM>(settings::GetMaxCopies()));
  SendDlgItemMessageW(page, kCopiesSpin, UDM_SETPOS32, 0, static_cast<LPARAM>(dm.options.copies));
  SetItemInt(page, kCopies, static_cast<LONG>(dm.options.copies));
  ShowCardFlags(page, context);
  ApplyPermission(page, context, kHelp);
}

INT_PTR Leave(HWND page, SheetContext& context) {
  const LONG copies = GetItemInt(page, kCopies);
  // Zero, a negative number or anything above GetMaxCopies() keeps the user on the page with
  // message 421, focus on the copies edit, and changes nothing in the record.
  if (copies < 1 || copies > static_cast<LONG>(settings::GetMaxCopies())) {
    return KeepPage(page, context, kMsgCopiesRange, kCopies);
  }
  auto& dm = context.working->devmode;
  // Copies and orientation are written to both the options part and the job part of the devmode.
  dm.options.copies = dm.job.copies = static_cast<DWORD>(copies);
  dm.options.orientation = dm.job.orientation = IsChecked(page, kPortrait) ? kPortraitValue : kLandscapeValue;
  // Only the card-handling bits are cleared and rebuilt from the check boxes; every other bit of
  // cardFlags keeps its value.
  BYTE flags = dm.job.cardFlags & static_cast<BYTE>(~settings::kCardHandlingBits);
  if (IsChecked(page, kTurnAfterLoading)) flags |= settings::kCardTurnOverAfterLoad;
  if (IsChecked(page, kReverseBeforeEject)) flags |= settings::kCardReverseBeforeEject;
  dm.job.cardFlags = flags;
  // The public part is rebuilt from the edited record before the page answers FALSE, which lets
  // the user leave it.
  CommitPage(context);
  return Answer(page, FALSE);
}

void Refresh(HWND page, SheetContext& context) {
  ShowCardFlags(page, context);
  // The card boxes are re-enabled only when the user has permission; without it, their enabled
  // state is left as it was.
  if (context.permission) {
    EnableItem(page, kTurnAfterLoading, true);
    EnableItem(page, kReverseBeforeEject, true);
  }
}

// Returns TRUE for a notification it handled and FALSE to let the default handling run.
INT_PTR Command(HWND page, SheetContext& context, int id, WORD code) {
  switch (id) {
    case kPortrait:
    case kLandscape:
      // Only clicks move the picture; other button notifications are passed on.
      if (code != BN_CLICKED) return FALSE;
      ShowOrientation(page, id == kPortrait);
      NotifyPageChanged(page);
      return TRUE;
    case kCopies:
      if (code == EN_CHANGE) NotifyPageChanged(page);
      return TRUE;
    case kLoad:
      // A loaded file sets the radio buttons; the picture follows them.
      if (LoadProfile(page, {context.working.get(), context.printerName}) == 1) {
        ShowOrientation(page, IsChecked(page, kPortrait));
      }
      // The sheet is marked changed whether or not the load succeeded.
      NotifyPageChanged(page);
      return TRUE;
    case kSave:
      SaveProfile(page, {context.working.get(), context.printerName});
      NotifyPageChanged(page);
      return TRUE;
    case kTurnAfterLoading:
    case kReverseBeforeEject:
      NotifyPageChanged(page);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

INT_PTR SetupPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  // Built once and shared by every call; the protocol calls Fill, Refresh, Leave and Command at
  // the matching points.
  static constexpr PageSteps kSteps{kHelp, &Fill, &Refresh, &Leave, &Command};
  return RunPageProtocol(page, message, wParam, lParam, kSteps);
}

}  // namespace zk::ui
