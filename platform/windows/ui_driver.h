// The test driver of the UI model: it acts as the user would. It finds the
// open dialogs, reads what they show, presses buttons, types into fields and
// picks items; every action reaches the dialog's procedure on the dialog's
// own thread (a sent message), and only where the user could act: an
// enabled, visible control of an enabled, visible dialog.
#pragma once

#include "platform/windows/dialogs.h"

#include <optional>
#include <string>
#include <vector>

namespace zk::windows::driver {

struct ControlView {
  HWND handle = nullptr;
  int id = 0;
  ControlClass controlClass = ControlClass::kStatic;
  std::u16string text;
  bool enabled = true;
  bool visible = true;
  bool isDefault = false;  // the default push button
  int icon = 0;            // an icon static's resource
  ControlState state;
};

struct DialogView {
  HWND handle = nullptr;
  HWND owner = nullptr;
  std::u16string caption;
  bool enabled = true;
  bool visible = true;
  std::vector<ControlView> controls;

  const ControlView* Control(int id) const;
  // The text of control `id`, empty when there is none.
  std::u16string Text(int id) const;
};

std::optional<DialogView> ViewOf(HWND dialog);
// The dialogs of the process that the user can see, oldest first.
std::vector<DialogView> OpenDialogs();

// Each returns false, doing nothing, where the user could not act.
bool Press(HWND dialog, int id);
// Replaces an edit field's text and notifies the dialog (EN_CHANGE).
bool Type(HWND dialog, int id, std::u16string_view text);
// Selects item `index` of a combo or list box and notifies the dialog.
bool Select(HWND dialog, int id, int index);
// The Escape key: the cancel command, whatever buttons the dialog has.
bool PressEscape(HWND dialog);

}  // namespace zk::windows::driver
