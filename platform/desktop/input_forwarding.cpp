#include "platform/desktop/input_forwarding.h"

#include "platform/text/utf.h"
#include "platform/windows/clipboard.h"
#include "platform/windows/messages.h"
#include "platform/windows/ui_driver.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace zk::desktop {

namespace driver = windows::driver;
using windows::FieldClick;

WPARAM AccessKeyOf(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<WPARAM>('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<WPARAM>('0' + (key - SDLK_0));
  return 0;
}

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
  return control.controlClass == ControlClass::kComboBox && ComboHasField(control.style);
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

// The control of the picture that has the keyboard focus of the model.
std::optional<Target> ModelFocus(HWND dialog) {
  for (auto& target : Controls(dialog)) {
    if (target.control.focused) return std::move(target);
  }
  return std::nullopt;
}

// The dialog whose keyboard navigation the keys go through: that of the
// focused control, up through the child dialogs that are their parents'
// controls (DS_CONTROL), so Tab walks the whole picture; the mirrored
// dialog while none of its controls has the focus.
HWND KeysDialog(HWND dialog) {
  const auto focus = ModelFocus(dialog);
  if (!focus) return dialog;
  HWND keys = focus->dialog;
  while (keys != dialog && (GetWindowLongPtrW(keys, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) != 0) keys = GetParent(keys);
  return keys != nullptr ? keys : dialog;
}

// The field typing goes to as the model is when the action runs: the
// focused control of the picture where that takes typing (with `pick` a
// drop-down list too, which picks by it), none where another control has
// the focus; else (the focus is outside the picture, or nowhere) the field
// the mirror kept.
std::optional<std::pair<HWND, int>> TypingField(HWND dialog, HWND keptDialog, int kept, bool pick) {
  if (const auto focus = ModelFocus(dialog)) {
    const bool list = pick && focus->control.controlClass == ControlClass::kComboBox;
    if (!TypedInto(focus->control) && !list) return std::nullopt;
    return std::pair{focus->dialog, focus->control.id};
  }
  if (kept == 0) return std::nullopt;
  return std::pair{keptDialog, kept};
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

// Runs `act` in the mirror's lane; for a paste (`paste`) the model is
// first offered the desktop's clipboard text (DesktopClipboard::ForPaste).
void RunPasting(MirrorWindow& mirror, InputWorkers& workers, DesktopClipboard* paste, std::function<void()> act) {
  workers.Run(mirror.Dialog(), [offer = paste != nullptr ? paste->ForPaste() : std::nullopt, act = std::move(act)] {
    if (offer) windows::OfferClipboardText(offer->first, offer->second);
    act();
  });
}

// Keys typed go to the typing field as the model is when the action runs,
// one by one to the field's own editing; `paste` for Ctrl+V; `pick`: to a
// focused drop-down list too.
void TypeKeys(MirrorWindow& mirror, std::u16string keys, InputWorkers& workers, DesktopClipboard* paste = nullptr,
              bool pick = false) {
  RunPasting(mirror, workers, paste, [dialog = mirror.Dialog(), kept = mirror.focusDialog, id = mirror.focus,
                                      keys = std::move(keys), pick] {
    if (const auto field = TypingField(dialog, kept, id, pick)) driver::TypeKeys(field->first, field->second, keys);
  });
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

// A click into a field (an edit field, a combo box's own): the caret goes
// there; with Shift the selection runs there, a double click selects the
// word there. Held down, the button selects as the pointer drags.
void ClickField(MirrorWindow& mirror, const Target& target, const SDL_MouseButtonEvent& button,
                InputWorkers& workers) {
  const auto at = windows::CaretIndexAt(mirror.Dialog(), target.control, target.item, target.origin, button.x,
                                        button.y);
  const FieldClick click = button.clicks == 2                         ? FieldClick::kWord
                           : (SDL_GetModState() & KMOD_SHIFT) != 0 ? FieldClick::kExtend
                                                                     : FieldClick::kPlace;
  mirror.selecting = click != FieldClick::kWord;
  mirror.selectedTo = at;
  mirror.heldSide = 0;
  workers.Run(mirror.Dialog(), [dialog = target.dialog, id = target.control.id, at, click] {
    driver::PlaceCaret(dialog, id, at, click);
  });
}

// The pointer dragged with the button held in a field: the selection runs
// from where the button went down to the character under the pointer; held
// past a one-line field's edge, on by the field's own steps.
void SelectTo(MirrorWindow& mirror, int x, int y, InputWorkers& workers) {
  const auto target = PressedTarget(mirror);
  if (!target || !TypedInto(target->control)) return;
  const auto at = windows::CaretIndexAt(mirror.Dialog(), target->control, target->item, target->origin, x, y);
  const int side = windows::FieldSideAt(target->control, target->item, target->origin, x);
  const bool same = at == mirror.selectedTo && side == mirror.heldSide;
  mirror.selectedTo = at;
  mirror.heldSide = side;
  if (same) return;
  const FieldClick click = side < 0 ? FieldClick::kHeldBefore : side > 0 ? FieldClick::kHeldAfter : FieldClick::kExtend;
  workers.Run(mirror.Dialog(), [dialog = target->dialog, id = target->control.id, at, click] {
    driver::PlaceCaret(dialog, id, at, click);
  });
}

// Each mirror's actions run in its own lane, whichever of its dialogs (the
// mirrored one, a page) they go to.
void MouseDown(MirrorWindow& mirror, const SDL_MouseButtonEvent& button, InputWorkers& workers) {
  mirror.pressedBar = SB_CTL;
  mirror.pressedWindow = nullptr;
  mirror.selecting = false;
  // The drawn caption's close box: the window closes when the button comes
  // up on it, as from a window manager's own box.
  const auto closeBox = windows::CloseBoxRect(mirror.Dialog());
  mirror.pressedClose = closeBox && closeBox->Contains(button.x, button.y);
  if (mirror.pressedClose) {
    mirror.pressed = 0;
    mirror.pressedDialog = nullptr;
    mirror.sliding = false;
    return;
  }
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
  // A control that takes no typing takes the typing focus away from the
  // field. The display goes on making text of keys (DesktopHost): text
  // typed next goes where the model's focus is then (TypeText).
  if (!TypedInto(target->control) && mirror.focus != 0) {
    mirror.focus = 0;
    mirror.focusDialog = nullptr;
    ShowCaret(mirror);
  }
  switch (target->control.controlClass) {
    case ControlClass::kEdit:
      Focus(mirror, *target);
      ClickField(mirror, *target, button, workers);
      break;
    case ControlClass::kListBox: {
      const int row = windows::ListRowAt(target->item, button.y, target->origin, state.top);
      if (row >= 0) workers.Run(mirror.Dialog(), [dialog, id, row] { driver::Select(dialog, id, row); });
      break;
    }
    case ControlClass::kTab: {
      // A scroll arrow scrolls the strip; it never picks a tab.
      const auto hit = windows::TabHitAt(mirror.Dialog(), target->control, target->item, target->origin, button.x,
                                         button.y);
      if (hit.step != 0) {
        const WORD request = hit.step < 0 ? SB_LINELEFT : SB_LINERIGHT;
        workers.Run(mirror.Dialog(), [dialog, id, request] { driver::ScrollBy(dialog, id, request); });
      } else if (hit.tab >= 0) {
        workers.Run(mirror.Dialog(), [dialog, id, tab = hit.tab] { driver::Select(dialog, id, tab); });
      }
      break;
    }
    case ControlClass::kComboBox:
      // A field of its own takes a click as an edit field does: the caret
      // goes there. The drop button (the whole closed box of a list without
      // a field) opens the list, or closes it again.
      if (TypedInto(target->control) &&
          !windows::DropButtonAt(target->item, target->origin, button.x, button.y)) {
        Focus(mirror, *target);
        if (state.dropped) workers.Run(mirror.Dialog(), [dialog, id] { driver::Drop(dialog, id, false); });
        ClickField(mirror, *target, button, workers);
        break;
      }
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
  if (std::exchange(mirror.pressedClose, false)) {
    const auto closeBox = windows::CloseBoxRect(mirror.Dialog());
    if (closeBox && closeBox->Contains(button.x, button.y)) CloseMirrored(mirror, workers);
    return;
  }
  const int pressed = mirror.pressed;
  HWND dialog = mirror.pressedDialog;
  const bool sliding = std::exchange(mirror.sliding, false);
  // A drag held past a field's edge stops running on.
  if (std::exchange(mirror.selecting, false) && std::exchange(mirror.heldSide, 0) != 0) {
    workers.Run(mirror.Dialog(), [dialog, pressed] { driver::PlaceCaret(dialog, pressed, 0, FieldClick::kRelease); });
  }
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

// The text goes where the model's focus is once the actions before it have
// run: a Tab or a click just before it has moved the focus already. Letters
// and digits pick in a drop-down list there, whether the mirror had
// followed the focus to the list yet or not (an input method's text comes
// with no key).
void TypeText(MirrorWindow& mirror, const char* utf8, InputWorkers& workers) {
  mirror.Compose(u"", {});
  const auto text = text::Utf8ToUtf16(utf8);
  if (!text || text->empty()) return;
  const bool letters = std::all_of(text->begin(), text->end(), [](char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
  });
  TypeKeys(mirror, *text, workers, nullptr, letters);
}

// The virtual key of a key the dialogs' navigation takes; 0 for others.
WPARAM NavigationKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_TAB: return VK_TAB;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_F4: return VK_F4;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_INSERT: return VK_INSERT;
    default: return 0;
  }
}

// The control character a field takes for Ctrl with letter `key`: select
// all, copy, cut, paste; 0 for other keys.
char16_t EditingChar(SDL_Keycode key) {
  switch (key) {
    case SDLK_a: return kSelectAllChar;
    case SDLK_c: return kCopyChar;
    case SDLK_x: return kCutChar;
    case SDLK_v: return kPasteChar;
    default: return 0;
  }
}

void Key(MirrorWindow& mirror, const SDL_KeyboardEvent& key, InputWorkers& workers, DesktopClipboard& clipboard) {
  HWND dialog = mirror.Dialog();
  // Alt with a letter reaches the control whose text marks it ("次へ(&N) >").
  // The key's own modifiers tell, not the keyboard's state when the event
  // is handled: the user may have let Alt go by then.
  const WPARAM access = AccessKeyOf(key.keysym.sym);
  mirror.accessKeyPressed = access != 0 && (key.keysym.mod & KMOD_ALT) != 0 && (key.keysym.mod & KMOD_CTRL) == 0;
  if (mirror.accessKeyPressed) {
    workers.Run(dialog, [dialog, access] { driver::Key(KeysDialog(dialog), access, false, false, true); });
    return;
  }
  const bool shift = (key.keysym.mod & KMOD_SHIFT) != 0, control = (key.keysym.mod & KMOD_CTRL) != 0;
  // Ctrl with Alt may be AltGr making a character: no editing key then.
  const bool editingKey = control && (key.keysym.mod & KMOD_ALT) == 0;
  if (const char16_t editing = editingKey ? EditingChar(key.keysym.sym) : 0; editing != 0) {
    TypeKeys(mirror, std::u16string(1, editing), workers, editing == kPasteChar ? &clipboard : nullptr);
    return;
  }
  switch (key.keysym.sym) {
    // The dialog's own keys: it picks the button they press, as a dialog
    // of the model does for any user.
    case SDLK_ESCAPE:
      workers.Run(dialog, [dialog] { driver::Key(dialog, VK_ESCAPE); });
      return;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      workers.Run(dialog, [dialog] { driver::Key(dialog, VK_RETURN); });
      return;
    case SDLK_BACKSPACE:
      TypeKeys(mirror, std::u16string(1, control ? kWordBackChar : u'\b'), workers);
      return;
    default:
      break;
  }
  // Tab and Shift+Tab walk the tab stops, Space presses the focused button,
  // the arrows move in a list or a radio group, and an edit field takes
  // its own (Shift growing its selection, Ctrl taking Home and End to the
  // text's ends and Left and Right by word), Delete, and Shift+Delete,
  // Ctrl+Insert and Shift+Insert for cut, copy and paste; F4 and Alt with
  // an arrow open a combo box's list: all as the dialog of the focused
  // control decides.
  // Letters and digits come as text too (TypeText).
  const WPARAM virtualKey = NavigationKey(key.keysym.sym);
  if (virtualKey == 0) return;
  const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
  RunPasting(mirror, workers, IsPasteKey(virtualKey, shift, control) ? &clipboard : nullptr,
             [dialog, virtualKey, shift, control, alt] {
               driver::Key(KeysDialog(dialog), virtualKey, shift, control, alt);
             });
}

}  // namespace

void ForwardInput(MirrorWindow& mirror, const SDL_Event& event, InputWorkers& workers, DesktopClipboard& clipboard) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button == SDL_BUTTON_LEFT) MouseDown(mirror, event.button, workers);
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button == SDL_BUTTON_LEFT) MouseUp(mirror, event.button, workers);
      break;
    case SDL_MOUSEMOTION:
      if (mirror.sliding) DragTo(mirror, event.motion.x, event.motion.y, workers);
      if (mirror.selecting) SelectTo(mirror, event.motion.x, event.motion.y, workers);
      break;
    case SDL_MOUSEWHEEL:
      Wheel(mirror, event.wheel, workers);
      break;
    case SDL_TEXTINPUT:
      // The letter of an access key is no typing.
      if (!std::exchange(mirror.accessKeyPressed, false)) TypeText(mirror, event.text.text, workers);
      break;
    case SDL_TEXTEDITING:
      Composing(mirror, event.edit.text);
      break;
    case SDL_KEYDOWN:
      Key(mirror, event.key, workers, clipboard);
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
    if (edit == nullptr || !TypedInto(*edit) || edit->selectionStart != edit->selectionEnd) {
      return;
    }
    driver::PlaceCaret(field, id, edit->selectionEnd);
  });
}

void CloseMirrored(MirrorWindow& mirror, InputWorkers& workers) {
  workers.Run(mirror.Dialog(), [dialog = mirror.Dialog()] { driver::Close(dialog); });
}

void FollowFocus(MirrorWindow& mirror) {
  const auto focus = ModelFocus(mirror.Dialog());
  HWND handle = focus ? focus->control.handle : nullptr;
  if (handle == std::exchange(mirror.modelFocus, handle) || !focus) return;
  if (TypedInto(focus->control)) {
    Focus(mirror, *focus);
  } else if (mirror.focus != 0) {
    mirror.focus = 0;
    mirror.focusDialog = nullptr;
  }
}

void ShowCaret(MirrorWindow& mirror) {
  const auto target = FocusTarget(mirror);
  mirror.Caret(target ? windows::CaretRect(mirror.Dialog(), target->control, target->item, target->origin)
                      : std::nullopt);
}

}  // namespace zk::desktop
