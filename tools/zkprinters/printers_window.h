// The spooler's printers window: the printers and ports of the sysroot,
// and what the printers folder offers for them (add, configure and delete a
// port through its monitor's user interface; the driver's user interface
// for a printer).
#pragma once

#include "platform/windows/dialogs.h"

namespace zk::printers {

inline constexpr char16_t kWindowCaption[] = u"Printers";

// Controls.
inline constexpr int kPrinterList = 200;
inline constexpr int kPortList = 201;
inline constexpr int kMonitorCombo = 202;
inline constexpr int kPreferencesButton = 210;
inline constexpr int kPropertiesButton = 211;
inline constexpr int kAddPortButton = 212;
inline constexpr int kConfigurePortButton = 213;
inline constexpr int kDeletePortButton = 214;

const DialogTemplate& PrintersWindowTemplate();

// Runs the window modally on the calling thread until the user closes it.
INT_PTR ShowPrintersWindow(HWND owner);

}  // namespace zk::printers
