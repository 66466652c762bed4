// The Setup page's "Save ..." and "Load ..." buttons: a printer profile file
// chosen in the file dialogs, saved from or loaded into the sheet's working
// record, with the messages the user sees.
#pragma once

#include <string_view>

#include "driver/settings/devmode_layout.h"
#include "platform/windows/window_types.h"

namespace zk::ui {

// What the profile operations take from the sheet context: its working
// record and the printer name, the caption of every message box.
struct ProfileSheet {
  settings::DriverSettingsRecord* working = nullptr;
  std::u16string_view printerName;
};

// Setup page controls the operations read and set.
inline constexpr int kPortraitButton = 3115;
inline constexpr int kLandscapeButton = 3116;
inline constexpr int kCopiesEdit = 3119;
inline constexpr int kCopiesSpin = 3120;
inline constexpr int kTurnOverBox = 3122;
inline constexpr int kLoadButton = 3124;
inline constexpr int kSaveButton = 3125;

// 1 when the file was written; 0 when the user cancelled the file dialog or
// the file could not be created or written (a message told the user).
int SaveProfile(HWND page, const ProfileSheet& sheet);
// 1 when the file was loaded into the working record and the page's
// controls; 0 when the user cancelled either question or the file was
// refused, the record then unchanged.
int LoadProfile(HWND page, const ProfileSheet& sheet);

}  // namespace zk::ui
