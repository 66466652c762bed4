// A field's cut, copy, paste and clear, through the clipboard
// (clipboard.h): an edit field's and a combo box's own.
#include "platform/windows/clipboard.h"
#include "platform/windows/controls/control_table.h"
#include "platform/windows/controls/field_editing.h"

#include <string>

namespace zk::windows::controls {

LRESULT FieldClipboard(HWND field, UINT message) {
  // A combo box's field is one line the user may always change.
  const DWORD style = ControlClassOf(field) == ControlClass::kEdit ? StyleOf(field) : 0;
  const bool readOnly = (style & ES_READONLY) != 0;
  // A password field never gives its text away.
  const bool hidden = PasswordCharOf(field).has_value();
  const auto [from, to] = FieldSelection(field);
  switch (message) {
    case WM_COPY:
    case WM_CUT:
      if (hidden || from == to || (message == WM_CUT && readOnly)) return 0;
      SetClipboardText(TextOf(field).substr(from, to - from));
      if (message == WM_CUT) ReplaceInField(field, u"", false);
      return 0;
    case WM_CLEAR:
      if (!readOnly) ReplaceInField(field, u"", false);
      return 0;
    case WM_PASTE: {
      auto text = ClipboardText();
      if (readOnly || !text) return 0;
      if ((style & ES_MULTILINE) == 0) {
        // One line takes the first line of what was copied.
        text->resize(std::min(text->size(), text->find_first_of(u"\r\n")));
      }
      ReplaceInField(field, std::move(*text), true);
      return 0;
    }
    default:
      return 0;
  }
}

}  // namespace zk::windows::controls
