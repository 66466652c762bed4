// Dialog 134 "Dither": one slider from dark to light for the black dither.
#include <array>

#include "driver/ui/colour_preview.h"
#include "driver/ui/dialog_controls.h"
#include "driver/ui/dialog_items.h"
#include "driver/ui/dialog_protocol.h"
#include "driver/ui/print_dialogs.h"

namespace zk::ui {

namespace {

using namespace dither;

constexpr std::array<HelpPair, 2> kHelp{{{kSlider, 1401}, {kDefaultButton, 1402}}};

// The slider runs from 10 to 30 with 20 as its Default; it has a tick at every position, arrow
// keys move it by 1 and page keys by 5.
constexpr int kMin = 10, kMax = 30, kMiddle = 20, kTicks = 1, kPage = 5;

// DitherText turns the current position into the read-only edit's text; every change of position
// calls this so the text follows the slider.
void Show(HWND dialog) { SetItemText(dialog, kText, DitherText(GetTrackbarPos(dialog, kSlider))); }

void Fill(HWND dialog, SheetContext& context) {
  SendDlgItemMessageW(dialog, kSlider, TBM_SETRANGE, TRUE, MakeRange(kMin, kMax));
  SendDlgItemMessageW(dialog, kSlider, TBM_SETTICFREQ, kTicks, 0);
  SendDlgItemMessageW(dialog, kSlider, TBM_SETLINESIZE, 0, 1);
  SendDlgItemMessageW(dialog, kSlider, TBM_SETPAGESIZE, 0, kPage);
  // Only the first of the three adjust values is shown; Ok writes the same position into all
  // three.
  SetTrackbarPos(dialog, kSlider, static_cast<int>(context.working->devmode.dither.ditherAdjust[0]));
  Show(dialog);
}

INT_PTR Command(HWND dialog, SheetContext&, int id, WORD code) {
  // Anything but a click on Default returns FALSE to the protocol.
  if (id != kDefaultButton || code != BN_CLICKED) return FALSE;
  SetTrackbarPos(dialog, kSlider, kMiddle);
  Show(dialog);
  return TRUE;
}

INT_PTR Other(HWND dialog, SheetContext&, UINT message, WPARAM, LPARAM lParam) {
  // For a trackbar's WM_HSCROLL, lParam is the trackbar's own window, so scrolls from any other
  // control are left alone.
  if (message != WM_HSCROLL || GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) != kSlider) return FALSE;
  Show(dialog);
  return TRUE;
}

bool Ok(HWND dialog, SheetContext& context) {
  settings::DitherSettings& dither = context.working->devmode.dither;
  const auto position = static_cast<DWORD>(GetTrackbarPos(dialog, kSlider));
  // The record changes only here, on OK; Cancel leaves the working settings as Fill found them.
  dither.reserved18264 = 0;
  dither.reserved18268 = 0;
  dither.ditherAdjust = {position, position, position};
  dither.reserved18284 = {};
  // The slider's range bounds the position, so no input is refused.
  return true;
}

}  // namespace

DialogTemplate DitherDialogTemplate() {
  DialogTemplate dialog = ModalDialogFrame(u"Dither", 220, 96);
  dialog.items.insert(dialog.items.end(), {
      {ControlClass::kButton, 4403, u"Image adjustment", BS_GROUPBOX, 7, 7, 206, 60},
      Label(4404, u"Dark", 14, 24, 24),
      Slider(kSlider, 40, 22, 120),
      Label(4405, u"Light", 164, 24, 24),
      EditField(kText, 100, 44, 24, ES_READONLY),
      PushButton(kDefaultButton, u"Default", 14, 44, 50),
  });
  return dialog;
}

INT_PTR DitherDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  static constexpr DialogSteps kSteps{kHelp, &Fill, &Ok, &Command, &Other};
  return RunDialogProtocol(dialog, message, wParam, lParam, kSteps);
}

}  // namespace zk::ui
