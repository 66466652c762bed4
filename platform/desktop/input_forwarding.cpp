#include "platform/desktop/input_forwarding.h"

#include "platform/text/utf.h"
#include "platform/windows/ui_driver.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace zk::desktop {
namespace {

namespace driver = windows::driver;

// A control of the picture: the dialog it belongs to (the mirrored one or
// a page inside it) and where that dialog lies in the picture.
struct Target {
  HWND dialog = nullptr;
  windows::ClientOrigin origin;
  driver::ControlView control;
  DialogItem item;
};

// The controls the user could act on in the picture of `dialog`: buttons
// other than group boxes, edit fields, combo and list boxes, tabs; those of a
// page inside it last, as it lies above.
std::vector<Target> Controls(HWND dialog) {
  std::vector<Target> all;
  for (const auto& [part, origin] : windows::ShownParts(dialog)) {
    const auto layout = windows::LayoutOf(part);
    const auto view = driver::ViewOf(part);
    if (!layout || !view) continue;
    for (const auto& control : view->controls) {
      if (!control.visible || control.controlClass == ControlClass::kStatic) continue;
      const auto item = std::find_if(layout->items.begin(), layout->items.end(),
                                     [&](const DialogItem& i) { return i.id == control.id; });
      if (item == layout->items.end()) continue;
      if (control.controlClass == ControlClass::kButton && (item->style & BS_TYPEMASK) == BS_GROUPBOX) continue;
      all.push_back(Target{part, origin, control, *item});
    }
  }
  return all;
}

// The control the user can act on at (x, y) of the picture.
std::optional<Target> ControlAt(HWND dialog, int x, int y) {
  const auto all = Controls(dialog);
  const auto it = std::find_if(all.rbegin(), all.rend(),
                               [&](const Target& t) { return windows::HitRect(t.item, t.origin).Contains(x, y); });
  if (it == all.rend()) return std::nullopt;
  return *it;
}

void Focus(MirrorWindow& mirror, const Target& target) {
  mirror.focus = target.control.id;
  mirror.focusDialog = target.dialog;
  mirror.focusRect = windows::ItemRect(target.item, target.origin);
  const auto box = mirror.focusRect;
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

// Each mirror's actions run in its own lane, whichever of its dialogs (the
// mirrored one, a page) they go to.
void MouseDown(MirrorWindow& mirror, const SDL_MouseButtonEvent& button, InputWorkers& workers) {
  const auto target = ControlAt(mirror.Dialog(), button.x, button.y);
  mirror.pressed = target ? target->control.id : 0;
  mirror.pressedDialog = target ? target->dialog : nullptr;
  if (!target || !target->control.enabled) return;
  HWND dialog = target->dialog;
  switch (target->control.controlClass) {
    case ControlClass::kEdit:
      Focus(mirror, *target);
      break;
    case ControlClass::kListBox: {
      const int row = windows::ListRowAt(target->item, button.y, target->origin);
      const int id = target->control.id;
      if (row >= 0) workers.Run(mirror.Dialog(), [dialog, id, row] { driver::Select(dialog, id, row); });
      break;
    }
    case ControlClass::kTab: {
      const int tab = windows::TabAt(mirror.Dialog(), target->control.state.items, target->item, target->origin,
                                     button.x, button.y);
      const int id = target->control.id;
      if (tab >= 0) workers.Run(mirror.Dialog(), [dialog, id, tab] { driver::Select(dialog, id, tab); });
      break;
    }
    case ControlClass::kComboBox:
      // The closed box steps through its items, wrapping round.
      workers.Run(mirror.Dialog(), [dialog, id = target->control.id] { Step(dialog, id, 1, true); });
      break;
    default:
      break;
  }
}

// A button acts when the left button comes up over the control it went
// down on, as a push button does.
void MouseUp(MirrorWindow& mirror, const SDL_MouseButtonEvent& button, InputWorkers& workers) {
  const int pressed = mirror.pressed;
  HWND dialog = mirror.pressedDialog;
  mirror.pressed = 0;
  mirror.pressedDialog = nullptr;
  const auto target = ControlAt(mirror.Dialog(), button.x, button.y);
  if (!target || target->dialog != dialog || target->control.id != pressed ||
      target->control.controlClass != ControlClass::kButton) {
    return;
  }
  workers.Run(mirror.Dialog(), [dialog, pressed] { driver::Press(dialog, pressed); });
}

void Wheel(MirrorWindow& mirror, const SDL_MouseWheelEvent& wheel, InputWorkers& workers) {
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  const auto target = ControlAt(mirror.Dialog(), x, y);
  if (!target || !target->control.enabled || wheel.y == 0) return;
  const auto kind = target->control.controlClass;
  if (kind != ControlClass::kComboBox && kind != ControlClass::kListBox) return;
  workers.Run(mirror.Dialog(), [dialog = target->dialog, id = target->control.id, step = wheel.y > 0 ? -1 : 1] {
    Step(dialog, id, step, false);
  });
}

// What an input method is composing shows in the mirror only.
void Composing(MirrorWindow& mirror, const char* utf8) {
  if (mirror.focus == 0) return;
  mirror.Compose(text::Utf8ToUtf16(utf8).value_or(u""), mirror.focusRect);
}

void TypeText(MirrorWindow& mirror, const char* utf8, InputWorkers& workers) {
  mirror.Compose(u"", {});
  const auto text = text::Utf8ToUtf16(utf8);
  if (mirror.focus == 0 || !text || text->empty()) return;
  workers.Run(mirror.Dialog(), [dialog = mirror.focusDialog, id = mirror.focus, added = *text] { Edit(dialog, id, added); });
}

// Tab moves the typing focus to the next edit field, wrapping round.
void NextField(MirrorWindow& mirror) {
  auto fields = Controls(mirror.Dialog());
  std::erase_if(fields, [](const Target& t) { return t.control.controlClass != ControlClass::kEdit || !t.control.enabled; });
  if (fields.empty()) return;
  const auto current = std::find_if(fields.begin(), fields.end(), [&](const Target& t) {
    return t.dialog == mirror.focusDialog && t.control.id == mirror.focus;
  });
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
      if (mirror.focus != 0) {
        workers.Run(dialog, [field = mirror.focusDialog, id = mirror.focus] { Edit(field, id, {}); });
      }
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
