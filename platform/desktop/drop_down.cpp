#include "platform/desktop/drop_down.h"

#include "platform/desktop/input_forwarding.h"

#include <algorithm>

namespace zk::desktop {
namespace {

namespace driver = windows::driver;

constexpr const char* kListTitle = "Drop-down list";

bool SameBox(const windows::PixelRect& a, const windows::PixelRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

void DropDowns::Sync(const std::map<HWND, std::unique_ptr<MirrorWindow>>& mirrors) {
  for (auto it = lists_.begin(); it != lists_.end();) {
    it = mirrors.count(it->first) == 0 ? lists_.erase(it) : std::next(it);
  }
  for (const auto& [dialog, mirror] : mirrors) {
    const auto all = Controls(dialog);
    const auto dropped = std::find_if(all.begin(), all.end(), [](const Target& t) {
      return t.control.controlClass == ControlClass::kComboBox && t.control.enabled && t.control.state.dropped;
    });
    if (dropped == all.end()) {
      // The display gave the list the keyboard; the dialog takes it back.
      if (lists_.erase(dialog) != 0) SDL_SetWindowInputFocus(mirror->Window());
      continue;
    }
    const auto where = windows::DropListRect(dropped->item, dropped->origin);
    auto& list = lists_[dialog];
    const bool same = list.popup && list.dialog == dropped->dialog && list.id == dropped->control.id &&
                      SameBox(list.box, windows::HitRect(dropped->item, dropped->origin));
    const int count = static_cast<int>(dropped->control.state.items.size());
    if (!same) {
      list = List{dropped->dialog, dropped->control.id, windows::HitRect(dropped->item, dropped->origin), {}, -1, {}};
      list.highlighted = dropped->control.state.selection;
    }
    list.state = dropped->control.state;
    if (list.highlighted >= count) list.highlighted = count - 1;
    if (same) {
      Paint(dialog, list);
      continue;
    }
    const auto picture =
        windows::RenderDropList(dialog, list.state, list.highlighted, where.right - where.left, where.bottom - where.top);
    int x = 0, y = 0;
    SDL_GetWindowPosition(mirror->Window(), &x, &y);
    if (picture) list.popup = PopupWindow::Open(kListTitle, x + where.left, y + where.top, *picture);
    if (!list.popup) {
      lists_.erase(dialog);
      continue;
    }
    // A press outside the host's windows closes the list too.
    list.popup->GrabPointer();
  }
}

void DropDowns::Paint(HWND mirrorDialog, List& list) {
  int width = 0, height = 0;
  SDL_Window* window = SDL_GetWindowFromID(list.popup->WindowId());
  if (window != nullptr) SDL_GetWindowSize(window, &width, &height);
  if (const auto picture = windows::RenderDropList(mirrorDialog, list.state, list.highlighted, width, height)) {
    list.popup->Show(*picture);
  }
}

void DropDowns::Choose(HWND mirrorDialog, const List& list, int row) {
  workers_.Run(mirrorDialog, [dialog = list.dialog, id = list.id, row] {
    driver::Select(dialog, id, row);
    driver::Drop(dialog, id, false);
  });
}

void DropDowns::Close(HWND mirrorDialog, const List& list) {
  workers_.Run(mirrorDialog, [dialog = list.dialog, id = list.id] { driver::Drop(dialog, id, false); });
}

bool DropDowns::Key(HWND mirrorDialog, List& list, SDL_Keycode key) {
  const int count = static_cast<int>(list.state.items.size());
  switch (key) {
    case SDLK_UP:
    case SDLK_DOWN:
      if (count == 0) return true;
      list.highlighted = std::clamp(list.highlighted + (key == SDLK_DOWN ? 1 : -1), 0, count - 1);
      Paint(mirrorDialog, list);
      return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      if (list.highlighted >= 0 && list.highlighted < count) {
        Choose(mirrorDialog, list, list.highlighted);
      } else {
        Close(mirrorDialog, list);
      }
      return true;
    case SDLK_ESCAPE:
      Close(mirrorDialog, list);
      return true;
    default:
      return false;
  }
}

bool DropDowns::Handle(const SDL_Event& event, MirrorWindow* mirror) {
  if (lists_.empty()) return false;
  if (event.type == SDL_SYSWMEVENT) {
    // A press outside the host's windows, seen through the grab.
    bool taken = false;
    for (auto& [mirrorDialog, list] : lists_) {
      if (!list.popup->PressedOutside(event)) continue;
      Close(mirrorDialog, list);
      taken = true;
    }
    return taken;
  }
  std::uint32_t windowId = 0;
  if (event.type == SDL_MOUSEMOTION) windowId = event.motion.windowID;
  if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) windowId = event.button.windowID;
  if (event.type == SDL_KEYDOWN) windowId = event.key.windowID;
  // Aimed at a list itself.
  for (auto& [mirrorDialog, list] : lists_) {
    if (list.popup->WindowId() != windowId) continue;
    const int count = static_cast<int>(list.state.items.size());
    switch (event.type) {
      case SDL_MOUSEMOTION: {
        const int row = windows::DropRowAt(event.motion.y);
        if (row >= 0 && row < count && row != list.highlighted) {
          list.highlighted = row;
          Paint(mirrorDialog, list);
        }
        break;
      }
      case SDL_MOUSEBUTTONUP: {
        // The item under the pointer when the button comes up is chosen;
        // off the list (the grab reports such a place too) none is.
        const int row = windows::DropRowAt(event.button.y);
        int width = 0, height = 0;
        SDL_GetWindowSize(SDL_GetWindowFromID(windowId), &width, &height);
        const bool on = event.button.x >= 0 && event.button.x < width && event.button.y >= 0 && event.button.y < height;
        if (event.button.button == SDL_BUTTON_LEFT && on && row >= 0 && row < count) Choose(mirrorDialog, list, row);
        break;
      }
      case SDL_KEYDOWN:
        Key(mirrorDialog, list, event.key.keysym.sym);
        break;
      default:
        break;
    }
    return true;
  }
  // The keys of the dialog whose list is open are the list's.
  if (event.type == SDL_KEYDOWN && mirror != nullptr) {
    const auto it = lists_.find(mirror->Dialog());
    if (it != lists_.end()) return Key(it->first, it->second, event.key.keysym.sym);
  }
  if (event.type != SDL_MOUSEBUTTONDOWN) return false;
  // A press anywhere else of the host's closes every list but one whose
  // closed box it is on: that one the box closes itself, as the model has it.
  bool taken = false;
  for (auto& [mirrorDialog, list] : lists_) {
    if (mirror != nullptr && mirror->Dialog() == mirrorDialog && list.box.Contains(event.button.x, event.button.y)) {
      continue;
    }
    Close(mirrorDialog, list);
    taken = true;
  }
  return taken;
}

void DropDowns::FocusLeft() {
  for (auto& [mirrorDialog, list] : lists_) Close(mirrorDialog, list);
}

void DropDowns::Regrab() {
  for (auto& [mirrorDialog, list] : lists_) list.popup->GrabPointer();
}

void DropDowns::Exposed(std::uint32_t windowId) {
  for (auto& [key, entry] : lists_) {
    if (entry.popup->WindowId() != windowId) continue;
    entry.popup->GrabPointer();
    entry.popup->Repaint();
  }
}

}  // namespace zk::desktop
