// The colour dialog of the UI model: the colour as red, green and blue
// fields the user types into, and sixteen custom colours the user can pick
// from or add to. Without CC_FULLOPEN the fields stay hidden until the user
// asks to define a custom colour (unless CC_PREVENTFULLOPEN).
#pragma once

#include "platform/gdi/dc.h"
#include "platform/windows/common_dialogs.h"

struct CHOOSECOLORW {
  DWORD lStructSize;
  HWND hwndOwner;
  HWND hInstance;
  COLORREF rgbResult;      // in with CC_RGBINIT (else black), out on OK
  COLORREF* lpCustColors;  // sixteen colours, in and, on OK, out
  DWORD Flags;
  LPARAM lCustData;
  void* lpfnHook;
  const WCHAR* lpTemplateName;
};

inline constexpr DWORD CC_RGBINIT = 0x1;
inline constexpr DWORD CC_FULLOPEN = 0x2;
inline constexpr DWORD CC_PREVENTFULLOPEN = 0x4;
inline constexpr int kCustomColourCount = 16;

// The dialog's controls.
inline constexpr int kRedField = 0x2C2;
inline constexpr int kGreenField = 0x2C3;
inline constexpr int kBlueField = 0x2C4;
inline constexpr int kAddCustomColour = 0x2C8;
inline constexpr int kDefineCustomColours = 0x2CF;
inline constexpr int kCustomColourList = 0x2D1;

// FALSE for Cancel or an error (CommDlgExtendedError: CDERR_INITIALIZATION
// for a request without its size or custom colours).
BOOL ChooseColorW(CHOOSECOLORW* request);
