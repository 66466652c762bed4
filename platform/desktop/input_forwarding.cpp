#include "platform/desktop/input_forwarding.h"

#include "platform/text/utf.h"
#include "platform/windows/ui_driver.h"

#include <algorithm>
#include <optional>

namespace zk::desktop {
namespace {

namespace driver = windows::driver;

struct Target {
  driver::ControlView control;
  DialogItem item;
};

// The control the user can act on at (x, y) of the picture: buttons other
// than group boxes, edit fields, combo and list boxes.
std::optional<Target> ControlAt(HWND dialog, int x, int y) {
  const auto layout = windows::LayoutOf(dialog);
  const auto view = driver::ViewOf(dialog);
  if (!layout || !view) return std::nullopt;
  for (const auto& control : view->controls) {
    if (!control.visible || control.controlClass == ControlClass::kStatic) continue;
    const auto item = std::find_if(layout->items.begin(), layout->items.end(),
                                   [&](const DialogItem& i) { return i.id == control.id; });
    if (item == layout->items.end()) continue;
    if (control.controlClass == ControlClass::kButton && (item->style & 0xF) == BS_GROUPBOX) continue;
    if (windows::HitRect(*item).Contains(x, y)) return Target{control, *item};
  }
  return std::nullopt;
}

void Focus(MirrorWindow& mirror, const Target& target) {
  mirror.focus = target.control.id;
  const auto box = windows::ItemRect(target.item);
  SDL_Rect rect{box.left, box.top, box.right - box.left, box.bottom - box.top};
  SDL_SetTextInputRect(&rect);
  SDL_StartTextInput();
}

// The selection of control `id` as it is when the action runs, moved by
// `step` items (`wrap`: round from the last to the first) .
void Step(HWND dialog, int id, int step, bool wrap) {
  const auto view = driver::ViewOf(dialog);
  const auto* control = view ? view->Control(id) : nullptr;
  if (control == nullptr || control->state.items.empty()) return;
  const int count = static_cast<int>(control->state.items.size());
  const int selection = control->state.selection;
  const int from = selection < 0 ? (step > 0 ? -1 : count) : selection;
  driver::Select(dialog, id, wrap ? (from + step) % count : std::clamp(from + step, 0, count - 1));
}

// Appends to an edit field's text, or takes its last character back, as
// the field's text is when the action runs.
void Edit(HWND dialog, int id, const std::u16string& added) {
  const auto view = driver::ViewOf(dialog);
  if (!view) return;
  std::u16string text = view->Text(id);
  if (!added.empty()) {
    text += added;
  } else if (!text.empty()) {
    text.pop_back();
    // Never leave half a surrogate pair.
    if (!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF) text.pop_back();
  } else {
    return;
  }
  driver::Type(dialog, id, text);
}

void MouseDown(MirrorWindow& mirror, const SDL_MouseButtonEvent& button, InputWorkers& workers) {
  HWND dialog = mirror.Dialog();
  const auto target = ControlAt(dialog, button.x, button.y);
  mirror.pressed = target ? target->control.id : 0;
  if (!target || !target->control.enabled) return;
  switch (target->control.controlClass) {
    case ControlClass::kEdit:
      Focus(mirror, *target);
      break;
    case ControlClass::kListBox: {
      const int row = windows::ListRowAt(target->item, button.y);
      const int id = target->control.id;
      if (row >= 0) workers.Run(dialog, [dialog, id, row] { driver::Select(dialog, id, row); });
      break;
    }
    case ControlClass::kComboBox:
      // The closed box steps through its items, wrapping round.
      workers.Run(dialog, [dialog, id = target->control.id] { Step(dialog, id, 1, true); });
      break;
    default:
      break;
  }
}

// A button acts when the left button comes up over the control it went
// down on, as a push button does.
void MouseUp(MirrorWindow& mirror, const SDL_MouseButtonEvent& button, InputWorkers& workers) {
  const int pressed = mirror.pressed;
  mirror.pressed = 0;
  const auto target = ControlAt(mirror.Dialog(), button.x, button.y);
  if (!target || target->control.id != pressed || target->control.controlClass != ControlClass::kButton) return;
  HWND dialog = mirror.Dialog();
  workers.Run(dialog, [dialog, pressed] { driver::Press(dialog, pressed); });
}

void Wheel(MirrorWindow& mirror, const SDL_MouseWheelEvent& wheel, InputWorkers& workers) {
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  const auto target = ControlAt(mirror.Dialog(), x, y);
  if (!target || !target->control.enabled || wheel.y == 0) return;
  const auto kind = target->control.controlClass;
  if (kind != ControlClass::kComboBox && kind != ControlClass::kListBox) return;
  HWND dialog = mirror.Dialog();
  workers.Run(dialog, [dialog, id = target->control.id, step = wheel.y > 0 ? -1 : 1] { Step(dialog, id, step, false); });
}

// What an input method is composing shows in the mirror only.
void Composing(MirrorWindow& mirror, const char* utf8) {
  const auto layout = windows::LayoutOf(mirror.Dialog());
  if (mirror.focus == 0 || !layout) return;
  const auto item = std::find_if(layout->items.begin(), layout->items.end(),
                                 [&](const DialogItem& i) { return i.id == mirror.focus; });
  if (item == layout->items.end()) return;
  mirror.Compose(text::Utf8ToUtf16(utf8).value_or(u""), windows::ItemRect(*item));
}

void TypeText(MirrorWindow& mirror, const char* utf8, InputWorkers& workers) {
  mirror.Compose(u"", {});
  const auto text = text::Utf8ToUtf16(utf8);
  if (mirror.focus == 0 || !text || text->empty()) return;
  HWND dialog = mirror.Dialog();
  workers.Run(dialog, [dialog, id = mirror.focus, added = *text] { Edit(dialog, id, added); });
}

// Tab moves the typing focus to the next edit field, wrapping round.
void NextField(MirrorWindow& mirror) {
  const auto layout = windows::LayoutOf(mirror.Dialog());
  const auto view = driver::ViewOf(mirror.Dialog());
  if (!layout || !view) return;
  std::vector<Target> fields;
  for (const auto& control : view->controls) {
    const auto item = std::find_if(layout->items.begin(), layout->items.end(),
                                   [&](const DialogItem& i) { return i.id == control.id; });
    if (control.controlClass == ControlClass::kEdit && control.visible && control.enabled &&
        item != layout->items.end()) {
      fields.push_back({control, *item});
    }
  }
  if (fields.empty()) return;
  const auto current =
      std::find_if(fields.begin(), fields.end(), [&](const Target& t) { return t.control.id == mirror.focus; });
  Focus(mirror, current == fields.end() || current + 1 == fields.end() ? fields.front() : *(current + 1));
}

void Key(MirrorWindow& mirror, const SDL_KeyboardEvent& key, InputWorkers& workers) {
  HWND dialog = mirror.Dialog();
  switch (key.keysym.sym) {
    // The dialog's own keys: it picks the button they press, as a dialog
    // of the model does for any user.
    case SDLK_ESCAPE:
      workers.Run(dialog, [dialog] { driver::Key(dialog, VK_ESCAPE); });
      break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      workers.Run(dialog, [dialog] { driver::Key(dialog, VK_RETURN); });
      break;
    case SDLK_BACKSPACE:
      if (mirror.focus != 0) workers.Run(dialog, [dialog, id = mirror.focus] { Edit(dialog, id, {}); });
      break;
    case SDLK_TAB:
      NextField(mirror);
      break;
    default:
      break;
  }
}

}  // namespace

void ForwardInput(MirrorWindow& mirror, const SDL_Event& event, InputWorkers& workers) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button == SDL_BUTTON_LEFT) MouseDown(mirror, event.button, workers);
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button == SDL_BUTTON_LEFT) MouseUp(mirror, event.button, workers);
      break;
    case SDL_MOUSEWHEEL:
      Wheel(mirror, event.wheel, workers);
      break;
    case SDL_TEXTINPUT:
      TypeText(mirror, event.text.text, workers);
      break;
    case SDL_TEXTEDITING:
      Composing(mirror, event.edit.text);
      break;
    case SDL_KEYDOWN:
      Key(mirror, event.key, workers);
      break;
    default:
      break;
  }
}

}  // namespace zk::desktop
