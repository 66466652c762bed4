#include "platform/desktop/input_forwarding.h"

#include "platform/text/utf.h"
#include "platform/windows/ui_driver.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace zk::desktop {

namespace driver = windows::driver;

std::vector<Target> Controls(HWND dialog) {
  std::vector<Target> all;
  for (const auto& [part, origin] : windows::ShownParts(dialog)) {
    const auto layout = windows::LayoutOf(part);
    const auto view = driver::ViewOf(part);
    if (!layout || !view) continue;
    const auto clip = windows::PartClip(dialog, part);
    for (const auto& control : view->controls) {
      if (!control.visible || control.controlClass == ControlClass::kStatic) continue;
      const auto item = std::find_if(layout->items.begin(), layout->items.end(),
                                     [&](const DialogItem& i) { return i.id == control.id; });
      if (item == layout->items.end()) continue;
      if (control.controlClass == ControlClass::kButton && (item->style & BS_TYPEMASK) == BS_GROUPBOX) continue;
      all.push_back(Target{part, origin, control, *item, clip});
    }
  }
  return all;
}

namespace {

// The control the user can act on at (x, y) of the picture.
std::optional<Target> ControlAt(HWND dialog, int x, int y) {
  const auto all = Controls(dialog);
  const auto it = std::find_if(all.rbegin(), all.rend(), [&](const Target& t) {
    return t.clip.Contains(x, y) && windows::HitRect(t.item, t.origin).Contains(x, y);
  });
  if (it == all.rend()) return std::nullopt;
  return *it;
}

// The mirror's typing field as it is now.
std::optional<Target> FocusTarget(const MirrorWindow& mirror) {
  if (mirror.focus == 0) return std::nullopt;
  for (auto& target : Controls(mirror.Dialog())) {
    if (target.dialog == mirror.focusDialog && target.control.id == mirror.focus) return std::move(target);
  }
  return std::nullopt;
}

// Whether the user can type into the control: an edit field, or a combo
// box with a field of its own.
bool TypedInto(const driver::ControlView& control) {
  if (control.controlClass == ControlClass::kEdit) return true;
  return control.controlClass == ControlClass::kComboBox &&
         (control.style & CBS_DROPDOWNLIST) != CBS_DROPDOWNLIST;
}

void Focus(MirrorWindow& mirror, const Target& target) {
  mirror.focus = target.control.id;
  mirror.focusDialog = target.dialog;
  mirror.focusRect = windows::HitRect(target.item, target.origin);
  const auto box = mirror.focusRect;
  SDL_Rect rect{box.left, box.top, box.right - box.left, box.bottom - box.top};
  SDL_SetTextInputRect(&rect);
  SDL_StartTextInput();
  ShowCaret(mirror);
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

bool HighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// Typing in an edit field as its text and selection are when the action
// runs: `added` replaces the selection, or (empty) the selection or the
// character before the caret goes; the caret follows what changed.
void Edit(HWND dialog, int id, const std::u16string& added) {
  const auto view = driver::ViewOf(dialog);
  const auto* control = view ? view->Control(id) : nullptr;
  if (control == nullptr) return;
  std::u16string text = control->text;
  // A combo box's field is typed into at its end.
  const bool edit = control->controlClass == ControlClass::kEdit;
  std::size_t start = edit ? std::min(control->selectionStart, text.size()) : text.size();
  const std::size_t end = edit ? std::clamp(control->selectionEnd, start, text.size()) : text.size();
  if (added.empty() && start == end) {
    if (start == 0) return;
    // Never leave half a surrogate pair.
    start -= start >= 2 && HighSurrogate(text[start - 2]) ? 2 : 1;
  }
  text.replace(start, end - start, added);
  if (driver::Type(dialog, id, text) && edit) driver::PlaceCaret(dialog, id, start + added.size());
}

// Where a trackbar's or scroll bar's thumb goes for the pointer at (x, y).
int ThumbPositionAt(const Target& target, int x, int y) {
  if (target.control.controlClass == ControlClass::kScrollBar) {
    return windows::ScrollBarPositionAt(target.control, target.item, target.origin, x, y);
  }
  return windows::TrackbarPositionAt(target.control.state, target.item, target.origin, x, y);
}

// The control the left button went down on, as it is now.
std::optional<Target> PressedTarget(const MirrorWindow& mirror) {
  for (auto& target : Controls(mirror.Dialog())) {
    if (target.dialog == mirror.pressedDialog && target.control.id == mirror.pressed) return std::move(target);
  }
  return std::nullopt;
}

void StartDrag(MirrorWindow& mirror, const Target& target, const SDL_MouseButtonEvent& button) {
  mirror.sliding = true;
  mirror.dragged = ThumbPositionAt(target, button.x, button.y);
}

// An own scroll bar of a window in the picture: of control `id` of
// `dialog`, or of the dialog itself for id 0.
struct BarTarget {
  HWND dialog = nullptr;
  int id = 0;
  HWND window = nullptr;
  windows::PixelRect box;  // the window's
  bool enabled = true;
  int bar = SB_VERT;
  WORD hit = SB_LINEUP;  // what the click hits on it
};

// The own bar at (x, y) of the picture: a control's above its dialog's,
// those of a page inside the dialog above the dialog's.
std::optional<BarTarget> OwnBarAt(HWND dialog, int x, int y) {
  const auto all = Controls(dialog);
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if (!it->clip.Contains(x, y)) continue;
    const auto box = windows::ItemRect(it->item, it->origin);
    for (const int bar : {SB_VERT, SB_HORZ}) {
      if (const auto hit = windows::OwnBarHitAt(it->control.handle, bar, box, x, y)) {
        return BarTarget{it->dialog, it->control.id, it->control.handle, box, it->control.enabled, bar, *hit};
      }
    }
  }
  const auto parts = windows::ShownParts(dialog);
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    const auto box = windows::ClientRect(it->first, it->second);
    for (const int bar : {SB_VERT, SB_HORZ}) {
      if (const auto hit = windows::OwnBarHitAt(it->first, bar, box, x, y)) {
        return BarTarget{it->first, 0, it->first, box, IsWindowEnabled(it->first) != FALSE, bar, *hit};
      }
    }
  }
  return std::nullopt;
}

// A click on an own bar: an arrow steps a line, the track a page; on the
// thumb a drag starts.
void PressOwnBar(MirrorWindow& mirror, const BarTarget& target, const SDL_MouseButtonEvent& button,
                 InputWorkers& workers) {
  mirror.pressed = target.id;
  mirror.pressedDialog = target.dialog;
  if (!target.enabled) return;
  if (target.hit == SB_THUMBTRACK) {
    mirror.sliding = true;
    mirror.pressedBar = target.bar;
    mirror.pressedWindow = target.window;
    mirror.pressedBox = target.box;
    mirror.dragged = windows::OwnBarPositionAt(target.window, target.bar, target.box, button.x, button.y);
    return;
  }
  workers.Run(mirror.Dialog(), [dialog = target.dialog, id = target.id, request = target.hit, bar = target.bar] {
    driver::ScrollBy(dialog, id, request, bar);
  });
}

// Each mirror's actions run in its own lane, whichever of its dialogs (the
// mirrored one, a page) they go to.
void MouseDown(MirrorWindow& mirror, const SDL_MouseButtonEvent& button, InputWorkers& workers) {
  mirror.pressedBar = SB_CTL;
  mirror.pressedWindow = nullptr;
  if (const auto bar = OwnBarAt(mirror.Dialog(), button.x, button.y)) {
    mirror.sliding = false;
    PressOwnBar(mirror, *bar, button, workers);
    return;
  }
  const auto target = ControlAt(mirror.Dialog(), button.x, button.y);
  mirror.pressed = target ? target->control.id : 0;
  mirror.pressedDialog = target ? target->dialog : nullptr;
  mirror.sliding = false;
  if (!target || !target->control.enabled) return;
  HWND dialog = target->dialog;
  const int id = target->control.id;
  const auto& state = target->control.state;
  // The keys go to the dialog of the control clicked last; a control that
  // takes no typing takes the typing focus away from the field.
  mirror.keyDialog = dialog;
  if (!TypedInto(target->control) && mirror.focus != 0) {
    mirror.focus = 0;
    mirror.focusDialog = nullptr;
    SDL_StopTextInput();
    ShowCaret(mirror);
  }
  switch (target->control.controlClass) {
    case ControlClass::kEdit: {
      Focus(mirror, *target);
      const auto at = windows::CaretIndexAt(mirror.Dialog(), target->control, target->item, target->origin, button.x,
                                                button.y);
      workers.Run(mirror.Dialog(), [dialog, id, at] { driver::PlaceCaret(dialog, id, at); });
      break;
    }
    case ControlClass::kListBox: {
      const int row = windows::ListRowAt(target->item, button.y, target->origin, state.top);
      if (row >= 0) workers.Run(mirror.Dialog(), [dialog, id, row] { driver::Select(dialog, id, row); });
      break;
    }
    case ControlClass::kTab: {
      const int tab = windows::TabAt(mirror.Dialog(), state.items, target->item, target->origin, button.x, button.y);
      if (tab >= 0) workers.Run(mirror.Dialog(), [dialog, id, tab] { driver::Select(dialog, id, tab); });
      break;
    }
    case ControlClass::kComboBox:
      // The closed box opens its list, or closes it again; a field of its
      // own takes the typing meanwhile.
      if (TypedInto(target->control)) Focus(mirror, *target);
      workers.Run(mirror.Dialog(), [dialog, id, open = !state.dropped] { driver::Drop(dialog, id, open); });
      break;
    case ControlClass::kListView: {
      const auto hit = windows::ListViewHitAt(state, target->item, target->origin, button.x, button.y);
      if (hit.row < 0) break;
      workers.Run(mirror.Dialog(), [dialog, id, hit] {
        hit.checkBox ? driver::CheckRow(dialog, id, hit.row) : driver::Select(dialog, id, hit.row);
      });
      break;
    }
    case ControlClass::kTrackbar: {
      // On the thumb a drag starts; on the channel beside it a page goes.
      const auto thumb = windows::TrackbarThumb(state, target->item, target->origin);
      if (thumb.Contains(button.x, button.y)) {
        StartDrag(mirror, *target, button);
        break;
      }
      const bool before = (target->item.style & TBS_VERT) != 0 ? button.y < thumb.top : button.x < thumb.left;
      const WORD request = before ? TB_PAGEUP : TB_PAGEDOWN;
      workers.Run(mirror.Dialog(), [dialog, id, request] { driver::ScrollBy(dialog, id, request); });
      break;
    }
    case ControlClass::kScrollBar: {
      // An arrow steps a line, the track a page; on the thumb a drag starts.
      const auto hit = windows::ScrollBarHitAt(target->control, target->item, target->origin, button.x, button.y);
      if (!hit) break;
      if (*hit == SB_THUMBTRACK) {
        StartDrag(mirror, *target, button);
        break;
      }
      workers.Run(mirror.Dialog(), [dialog, id, request = *hit] { driver::ScrollBy(dialog, id, request); });
      break;
    }
    case ControlClass::kUpDown:
      workers.Run(mirror.Dialog(), [dialog, id, up = windows::UpDownUpAt(target->item, target->origin, button.y)] {
        driver::Spin(dialog, id, up);
      });
      break;
    default:
      break;
  }
}

// Where the dragged thumb goes for the pointer at (x, y): of an own bar,
// or of the pressed trackbar or scroll bar (nullopt when it has gone).
std::optional<int> DraggedPositionAt(const MirrorWindow& mirror, int x, int y) {
  if (mirror.pressedBar != SB_CTL) {
    return windows::OwnBarPositionAt(mirror.pressedWindow, mirror.pressedBar, mirror.pressedBox, x, y);
  }
  const auto target = PressedTarget(mirror);
  if (!target) return std::nullopt;
  return ThumbPositionAt(*target, x, y);
}

// The dragged thumb follows the pointer: the model hears each new place
// while the button is held.
void DragTo(MirrorWindow& mirror, int x, int y, InputWorkers& workers) {
  const auto position = DraggedPositionAt(mirror, x, y);
  if (!position || *position == mirror.dragged) return;
  mirror.dragged = *position;
  workers.Run(mirror.Dialog(), [dialog = mirror.pressedDialog, id = mirror.pressed, position = *position,
                                bar = mirror.pressedBar] { driver::Drag(dialog, id, position, bar); });
}

// A button acts when the left button comes up over the control it went
// down on, as a push button does; a dragged thumb stays where it is let go.
void MouseUp(MirrorWindow& mirror, const SDL_MouseButtonEvent& button, InputWorkers& workers) {
  const int pressed = mirror.pressed;
  HWND dialog = mirror.pressedDialog;
  const bool sliding = std::exchange(mirror.sliding, false);
  const auto slid = sliding ? DraggedPositionAt(mirror, button.x, button.y) : std::nullopt;
  const int bar = std::exchange(mirror.pressedBar, SB_CTL);
  mirror.pressed = 0;
  mirror.pressedDialog = nullptr;
  if (sliding) {
    if (!slid) return;
    workers.Run(mirror.Dialog(), [dialog, pressed, position = *slid, bar] {
      driver::Slide(dialog, pressed, position, bar);
    });
    return;
  }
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
  HWND dialog = target->dialog;
  const int id = target->control.id;
  // A list box's or a multi-line field's content scrolls; a closed combo
  // box steps its choice.
  if (kind == ControlClass::kListBox ||
      (kind == ControlClass::kEdit && (target->control.style & ES_MULTILINE) != 0)) {
    workers.Run(mirror.Dialog(), [dialog, id, notches = wheel.y] { driver::Wheel(dialog, id, notches); });
    return;
  }
  if (kind != ControlClass::kComboBox) return;
  workers.Run(mirror.Dialog(), [dialog, id, step = wheel.y > 0 ? -1 : 1] { Step(dialog, id, step, false); });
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

// Tab moves the typing focus to the next field (an edit or a combo box's), wrapping round, the
// caret after its text.
void NextField(MirrorWindow& mirror, InputWorkers& workers) {
  auto fields = Controls(mirror.Dialog());
  std::erase_if(fields, [](const Target& t) { return !TypedInto(t.control) || !t.control.enabled; });
  if (fields.empty()) return;
  const auto current = std::find_if(fields.begin(), fields.end(), [&](const Target& t) {
    return t.dialog == mirror.focusDialog && t.control.id == mirror.focus;
  });
  const Target& next = current == fields.end() || current + 1 == fields.end() ? fields.front() : *(current + 1);
  Focus(mirror, next);
  workers.Run(mirror.Dialog(), [dialog = next.dialog, id = next.control.id, end = next.control.text.size()] {
    driver::PlaceCaret(dialog, id, end);
  });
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
    case SDLK_LEFT:
    case SDLK_RIGHT:
    case SDLK_HOME:
    case SDLK_END:
    case SDLK_UP:
    case SDLK_DOWN:
      if (mirror.focus != 0) {
        // An edit field's own keys, Shift growing its selection and Ctrl
        // taking Home and End to the text's ends; a combo box's field
        // takes none.
        const WPARAM virtualKey = key.keysym.sym == SDLK_LEFT    ? VK_LEFT
                                  : key.keysym.sym == SDLK_RIGHT ? VK_RIGHT
                                  : key.keysym.sym == SDLK_HOME  ? VK_HOME
                                  : key.keysym.sym == SDLK_END   ? VK_END
                                  : key.keysym.sym == SDLK_UP    ? VK_UP
                                                                 : VK_DOWN;
        const bool shift = (key.keysym.mod & KMOD_SHIFT) != 0, control = (key.keysym.mod & KMOD_CTRL) != 0;
        workers.Run(dialog, [field = mirror.focusDialog, id = mirror.focus, virtualKey, shift, control] {
          const auto view = driver::ViewOf(field);
          const auto* edit = view ? view->Control(id) : nullptr;
          if (edit != nullptr && edit->controlClass == ControlClass::kEdit) {
            driver::Key(field, virtualKey, shift, control);
          }
        });
        break;
      }
      [[fallthrough]];
    case SDLK_SPACE: {
      // Without a field typed into, the arrows and Space are the focused
      // control's, through its dialog: a list moves, a button is clicked.
      if (mirror.focus != 0) break;
      WPARAM virtualKey = 0;
      switch (key.keysym.sym) {
        case SDLK_LEFT: virtualKey = VK_LEFT; break;
        case SDLK_RIGHT: virtualKey = VK_RIGHT; break;
        case SDLK_UP: virtualKey = VK_UP; break;
        case SDLK_DOWN: virtualKey = VK_DOWN; break;
        case SDLK_SPACE: virtualKey = VK_SPACE; break;
        default: break;
      }
      if (virtualKey == 0) break;
      HWND target = mirror.keyDialog != nullptr ? mirror.keyDialog : dialog;
      workers.Run(dialog, [target, virtualKey] { driver::Key(target, virtualKey); });
      break;
    }
    case SDLK_TAB:
      NextField(mirror, workers);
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
    case SDL_MOUSEMOTION:
      if (mirror.sliding) DragTo(mirror, event.motion.x, event.motion.y, workers);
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

void FocusAgain(MirrorWindow& mirror, InputWorkers& workers) {
  if (mirror.focus == 0) return;
  workers.Run(mirror.Dialog(), [field = mirror.focusDialog, id = mirror.focus] {
    const auto view = driver::ViewOf(field);
    const auto* edit = view ? view->Control(id) : nullptr;
    // A selection would be lost: the next key typed takes the focus then.
    if (edit == nullptr || edit->controlClass != ControlClass::kEdit || edit->selectionStart != edit->selectionEnd) {
      return;
    }
    driver::PlaceCaret(field, id, edit->selectionEnd);
  });
}

void ShowCaret(MirrorWindow& mirror) {
  const auto target = FocusTarget(mirror);
  mirror.Caret(target ? windows::CaretRect(mirror.Dialog(), target->control, target->item, target->origin)
                      : std::nullopt);
}

}  // namespace zk::desktop
