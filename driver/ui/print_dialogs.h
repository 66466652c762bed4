// The Print page's dialogs for the printing areas, the colour adjustment,
// the look-up tables and the dither: their template ids, templates and
// procedures. Each procedure takes the sheet context as its creation
// parameter.
#pragma once

#include "driver/ui/sheet_context.h"

namespace zk::ui {

inline constexpr int kAreaDialog = 131;
inline constexpr int kColorDialog = 132;
inline constexpr int kLutDialog = 133;
inline constexpr int kDitherDialog = 134;

// The picture the colour dialog previews its adjustment on.
inline constexpr int kPreviewBitmapId = 200;

// The "Default" button of the colour and dither dialogs.
inline constexpr int kDefaultButton = 3001;

namespace area {
inline constexpr int kList = 4101;
inline constexpr int kDotList = 4102;  // hidden: the same rows in dots
inline constexpr int kInk = 4113;
inline constexpr int kSide = 4114;
inline constexpr int kAdd = 4119;
inline constexpr int kDelete = 4120;
inline constexpr int kDeleteAll = 4121;
inline constexpr int kEnergySpin1 = 4129;
inline constexpr int kEnergySpin2 = 4130;
inline constexpr int kEnergySpin3 = 4131;
}  // namespace area

namespace color {
inline constexpr int kPreview = 4201;
inline constexpr int kBrightness = 4204;
inline constexpr int kBrightnessText = 4203;
inline constexpr int kContrast = 4207;
inline constexpr int kContrastText = 4206;
inline constexpr int kHueRed = 4215;
inline constexpr int kHueRedText = 4212;
inline constexpr int kGammaRed = 4225;
inline constexpr int kGammaRedText = 4222;
}  // namespace color

namespace lut {
inline constexpr int kList = 4301;
inline constexpr int kIndex = 4302;  // hidden: the selected row, -1 none
inline constexpr int kFile = 4306;
inline constexpr int kAdd = 4308;
inline constexpr int kDelete = 4309;
inline constexpr int kDeleteAll = 4310;
}  // namespace lut

namespace dither {
inline constexpr int kSlider = 4401;
inline constexpr int kText = 4402;
}  // namespace dither

DialogTemplate AreaDialogTemplate();
DialogTemplate ColorDialogTemplate();
DialogTemplate LutDialogTemplate();
DialogTemplate DitherDialogTemplate();

INT_PTR AreaDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR ColorDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR LutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR DitherDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace zk::ui
