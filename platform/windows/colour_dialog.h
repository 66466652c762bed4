// The colour dialog of the UI model: a grid of 48 basic colours the user
// clicks (the chosen one framed), the colour as red, green and blue fields
// the user types into, and sixteen custom colours the user can pick from or
// add to. Without CC_FULLOPEN the fields stay hidden until the user
// asks to define a custom colour (unless CC_PREVENTFULLOPEN).
#pragma once

#include "platform/gdi/dc.h"
#include "platform/windows/common_dialogs.h"

#include <array>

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
// The basic colours, in rows of eight: owner-drawn buttons from this id on,
// each named with its colour as "red, green, blue"; the chosen one checked.
inline constexpr int kFirstBasicColour = 0x300;
inline constexpr int kBasicColourColumns = 8;
// Light, full, three-quarter, half and quarter shades of eight hues, then
// greys from black to white.
inline constexpr std::array<COLORREF, 48> kBasicColours{
    RGB(255, 153, 153), RGB(255, 204, 153), RGB(255, 255, 153), RGB(153, 255, 153), RGB(153, 255, 255),
    RGB(153, 153, 255), RGB(204, 153, 255), RGB(255, 153, 255), RGB(255, 0, 0),     RGB(255, 128, 0),
    RGB(255, 255, 0),   RGB(0, 255, 0),     RGB(0, 255, 255),   RGB(0, 0, 255),     RGB(128, 0, 255),
    RGB(255, 0, 255),   RGB(191, 0, 0),     RGB(191, 96, 0),    RGB(191, 191, 0),   RGB(0, 191, 0),
    RGB(0, 191, 191),   RGB(0, 0, 191),     RGB(96, 0, 191),    RGB(191, 0, 191),   RGB(128, 0, 0),
    RGB(128, 64, 0),    RGB(128, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 128),   RGB(0, 0, 128),
    RGB(64, 0, 128),    RGB(128, 0, 128),   RGB(64, 0, 0),      RGB(64, 32, 0),     RGB(64, 64, 0),
    RGB(0, 64, 0),      RGB(0, 64, 64),     RGB(0, 0, 64),      RGB(32, 0, 64),     RGB(64, 0, 64),
    RGB(0, 0, 0),       RGB(36, 36, 36),    RGB(73, 73, 73),    RGB(109, 109, 109), RGB(146, 146, 146),
    RGB(182, 182, 182), RGB(219, 219, 219), RGB(255, 255, 255)};

// FALSE for Cancel or an error (CommDlgExtendedError: CDERR_INITIALIZATION
// for a request without its size or custom colours).
BOOL ChooseColorW(CHOOSECOLORW* request);
