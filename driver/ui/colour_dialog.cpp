// Dialog 132 "Color": eight sliders for brightness, contrast, gamma and hue,
// and a preview of bitmap 200 through the graphics driver's own colour
// adjustment at the sliders' positions.
#include <algorithm>
#include <array>
#include <memory>
#include <new>

#include "driver/ui/colour_preview.h"
#include "driver/ui/dialog_controls.h"
#include "driver/ui/dialog_items.h"
#include "driver/ui/dialog_protocol.h"
#include "driver/ui/preview_bitmap.h"
#include "driver/ui/print_dialogs.h"
#include "platform/gdi/rop.h"
#include "platform/windows/owner_draw.h"

namespace zk::ui {

namespace {

using namespace color;

// Maps control ids to help topics. The three hue sliders share one topic and the three gamma
// sliders share another.
constexpr std::array<HelpPair, 9> kHelp{{{kBrightness, 1201},
                                         {kContrast, 1202},
                                         {kHueRed, 1203},
                                         {kHueRed + 1, 1203},
                                         {kHueRed + 2, 1203},
                                         {kGammaRed, 1204},
                                         {kGammaRed + 1, 1204},
                                         {kGammaRed + 2, 1204},
                                         {kDefaultButton, 1205}}};

enum class Field { kBrightness, kContrast, kGammaRed, kGammaGreen, kGammaBlue, kHueRed, kHueGreen, kHueBlue };

// One row per slider. The same table lays out the template, fills the sliders, reads them back for
// the preview and for OK, and resets them.
struct SliderRow {
  int slider;
  int text;  // the read-only edit showing its value
  Field field;
  int label;
  const char16_t* name;
  int y;  // its row in the template
};
constexpr std::array<SliderRow, 8> kSliders{{
    {kBrightness, kBrightnessText, Field::kBrightness, 4202, u"Brightness", 7},
    {kContrast, kContrastText, Field::kContrast, 4205, u"Contrast", 27},
    {kHueRed, kHueRedText, Field::kHueRed, 4208, u"Red", 63},
    {kHueRed + 1, kHueRedText + 1, Field::kHueGreen, 4209, u"Green", 81},
    {kHueRed + 2, kHueRedText + 2, Field::kHueBlue, 4210, u"Blue", 99},
    {kGammaRed, kGammaRedText, Field::kGammaRed, 4218, u"Red", 137},
    {kGammaRed + 1, kGammaRedText + 1, Field::kGammaGreen, 4219, u"Green", 155},
    {kGammaRed + 2, kGammaRedText + 2, Field::kGammaBlue, 4220, u"Blue", 173},
}};

constexpr bool IsGamma(Field field) {
  return field == Field::kGammaRed || field == Field::kGammaGreen || field == Field::kGammaBlue;
}

// The default branch serves Field::kHueBlue, the last enumerator.
LONG& FieldOf(settings::ColorSettings& color, Field field) {
  switch (field) {
    case Field::kBrightness: return color.brightness;
    case Field::kContrast: return color.contrast;
    case Field::kGammaRed: return color.gamma[0];
    case Field::kGammaGreen: return color.gamma[1];
    case Field::kGammaBlue: return color.gamma[2];
    case Field::kHueRed: return color.hue[0];
    case Field::kHueGreen: return color.hue[1];
    default: return color.hue[2];
  }
}

// Ranges, tick spacing, line and page steps.
constexpr int kLevelMin = -100, kLevelMax = 100, kLevelTicks = 20, kLevelPage = 10;
// Gamma is held in tenths, so its range runs from 1.0 to 10.0 as shown by GammaText.
constexpr int kGammaMin = 10, kGammaMax = 100, kGammaTicks = 10, kGammaPage = 5;
// A gamma of 10 tenths, shown as "1.0", is what Default resets to; every other slider resets to 0.
constexpr int kGammaNeutral = 10;

void ShowValue(HWND dialog, const SliderRow& row, int position) {
  // A gamma position of 15 shows "1.5", while the other sliders show their position as is, for
  // example "-20".
  SetItemText(dialog, row.text, IsGamma(row.field) ? GammaText(position) : FormatText("%d", position));
}

// The adjustment at the sliders' positions (not the record's).
settings::ColorSettings SliderSettings(HWND dialog) {
  settings::ColorSettings color{};
  // The settings start from zero and colour is switched on, so the preview always shows the
  // adjustment, whatever the record's own switch says.
  color.colorEnabled = 1;
  for (const SliderRow& row : kSliders) FieldOf(color, row.field) = GetTrackbarPos(dialog, row.slider);
  return color;
}

// Sets each slider's range, ticks and steps before its position from the working record. The edit
// then shows the position read back from the slider.
void Fill(HWND dialog, SheetContext& context) {
  settings::ColorSettings& color = context.working->devmode.color;
  for (const SliderRow& row : kSliders) {
    const bool gamma = IsGamma(row.field);
    SendDlgItemMessageW(dialog, row.slider, TBM_SETRANGE, TRUE,
                        MakeRange(gamma ? kGammaMin : kLevelMin, gamma ? kGammaMax : kLevelMax));
    SendDlgItemMessageW(dialog, row.slider, TBM_SETTICFREQ, gamma ? kGammaTicks : kLevelTicks, 0);
    SendDlgItemMessageW(dialog, row.slider, TBM_SETLINESIZE, 0, 1);
    SendDlgItemMessageW(dialog, row.slider, TBM_SETPAGESIZE, 0, gamma ? kGammaPage : kLevelPage);
    SetTrackbarPos(dialog, row.slider, FieldOf(color, row.field));
    ShowValue(dialog, row, GetTrackbarPos(dialog, row.slider));
  }
}

void DrawPreview(HWND dialog, HDC dc) {
  const PreviewBitmap* bitmap = FindBitmapResource(kPreviewBitmapId);
  if (bitmap == nullptr) return;
  // Without memory the preview stays undrawn and the dialog goes on.
  const std::unique_ptr<std::uint8_t[]> pixels(new (std::nothrow) std::uint8_t[bitmap->pixels.size()]);
  if (!pixels) return;
  std::copy(bitmap->pixels.begin(), bitmap->pixels.end(), pixels.get());
  AdjustPreviewPixels(SliderSettings(dialog), pixels.get(), bitmap->pixels.size());
  SetDIBitsToDevice(dc, 0, 0, kPreviewWidth, kPreviewHeight, 0, 0, 0, kPreviewHeight, pixels.get(), &bitmap->info,
                    DIB_RGB_COLORS);
}

// WM_DRAWITEM is answered only for the preview button, and WM_HSCROLL only for one of the eight
// sliders, identified from lParam, which holds the slider's window.
INT_PTR Other(HWND dialog, SheetContext&, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_DRAWITEM) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (item == nullptr || static_cast<int>(item->CtlID) != kPreview) return FALSE;
    DrawPreview(dialog, item->hDC);
    return TRUE;
  }
  if (message != WM_HSCROLL) return FALSE;
  const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
  for (const SliderRow& row : kSliders) {
    if (row.slider != id) continue;
    // The changed text repaints the dialog, whose painting asks for the
    // preview again (WM_DRAWITEM): the picture follows the slider at once.
    ShowValue(dialog, row, GetTrackbarPos(dialog, row.slider));
    return TRUE;
  }
  return FALSE;
}

INT_PTR Command(HWND dialog, SheetContext&, int id, WORD code) {
  // Default moves only the sliders and their texts; the record changes only when Ok runs.
  if (id != kDefaultButton || code != BN_CLICKED) return FALSE;
  for (const SliderRow& row : kSliders) {
    const int neutral = IsGamma(row.field) ? kGammaNeutral : 0;
    SetTrackbarPos(dialog, row.slider, neutral);
    ShowValue(dialog, row, neutral);
  }
  return TRUE;
}

bool Ok(HWND dialog, SheetContext& context) {
  settings::ColorSettings& color = context.working->devmode.color;
  // All eight positions are written into the working record's colour settings, and the colour
  // switch itself is left untouched.
  for (const SliderRow& row : kSliders) FieldOf(color, row.field) = GetTrackbarPos(dialog, row.slider);
  return true;
}

}  // namespace

DialogTemplate ColorDialogTemplate() {
  // The frame is 300 by 232 dialog units. The owner-drawn preview button is disabled, so it only
  // displays.
  DialogTemplate dialog = ModalDialogFrame(u"Color", 300, 232);
  dialog.items.insert(dialog.items.end(), {
      // 140 × 90 pixels of preview at the top left.
      {ControlClass::kButton, kPreview, u"", BS_OWNERDRAW | WS_DISABLED, 7, 7, 94, 52},
      PushButton(kDefaultButton, u"Default", 7, 66, 94),
      {ControlClass::kButton, 4211, u"Hue", BS_GROUPBOX, 104, 50, 192, 70},
      {ControlClass::kButton, 4221, u"Gamma", BS_GROUPBOX, 104, 124, 192, 70},
  });
  // Each row gets a label, a slider and a read-only value edit on the row's y, with the label
  // lowered 2 units.
  for (const SliderRow& row : kSliders) {
    dialog.items.insert(dialog.items.end(), {Label(row.label, row.name, 110, row.y + 2, 46),
                                             Slider(row.slider, 160, row.y, 100),
                                             EditField(row.text, 264, row.y, 28, ES_READONLY)});
  }
  return dialog;
}

INT_PTR ColorDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // The steps table is built once, and the shared dialog protocol dispatches each message to it.
  static constexpr DialogSteps kSteps{kHelp, &Fill, &Ok, &Command, &Other};
  return RunDialogProtocol(dialog, message, wParam, lParam, kSteps);
}

}  // namespace zk::ui
