#include "platform/desktop/drop_down.h"

#include "platform/desktop/input_forwarding.h"

#include <algorithm>
#include <cstddef>

namespace zk::desktop {
namespace {

namespace driver = windows::driver;

constexpr const char* kListTitle = "Drop-down list";
// The closed lists' windows kept for keys still addressed to them: the
// keyboard is on the newest, or on one left as a newer one opened.
constexpr std::size_t kClosedKept = 4;

bool SameBox(const windows::PixelRect& a, const windows::PixelRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

void DropDowns::Retire(HWND mirrorDialog, std::unique_ptr<PopupWindow> popup) {
  if (!popup) return;
  popup->Hide();
  // Where no list gets the keyboard (a window manager may keep it on the
  // dialog) no focus event lets their windows go: the oldest goes then.
  if (closing_.size() >= kClosedKept) closing_.erase(closing_.begin());
  closing_.push_back({mirrorDialog, std::move(popup)});
}

void DropDowns::Sync(const std::map<HWND, std::unique_ptr<MirrorWindow>>& mirrors) {
  for (auto it = lists_.begin(); it != lists_.end();) {
    it = mirrors.count(it->first) == 0 ? lists_.erase(it) : std::next(it);
  }
  std::erase_if(closing_, [&](const Closing& c) { return mirrors.count(c.mirrorDialog) == 0; });
  for (const auto& [dialog, mirror] : mirrors) {
    const auto all = Controls(dialog);
    const auto dropped = std::find_if(all.begin(), all.end(), [](const Target& t) {
      return t.control.controlClass == ControlClass::kComboBox && t.control.enabled && t.control.state.dropped;
    });
    if (dropped == all.end()) {
      // The display gave the list the keyboard; the dialog takes it back.
      const auto closed = lists_.find(dialog);
      if (closed != lists_.end()) {
        SDL_SetWindowInputFocus(mirror->Window());
        Retire(dialog, std::move(closed->second.popup));
        lists_.erase(closed);
      }
      continue;
    }
    const auto where = windows::DropListRect(dropped->item, dropped->origin);
    auto& list = lists_[dialog];
    const bool same = list.popup && list.dialog == dropped->dialog && list.id == dropped->control.id &&
                      SameBox(list.box, windows::HitRect(dropped->item, dropped->origin));
    const int count = static_cast<int>(dropped->control.state.items.size());
    if (!same) {
      Retire(dialog, std::move(list.popup));
      list = List{dropped->dialog, dropped->control.id, windows::HitRect(dropped->item, dropped->origin), {}, -1, {}};
      list.highlighted = dropped->control.state.selection;
    } else if (dropped->control.state.selection != list.state.selection) {
      // The keys moved the choice: the highlight goes with it.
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

bool DropDowns::Key(HWND mirrorDialog, List& list, const SDL_Keysym& key) {
  const bool alt = (key.mod & KMOD_ALT) != 0;
  switch (key.sym) {
    case SDLK_UP:
    case SDLK_DOWN:
    case SDLK_F4: {
      // The model moves the choice, and the field with it; F4 and Alt with
      // an arrow close the list.
      const WPARAM virtualKey = key.sym == SDLK_F4 ? VK_F4 : key.sym == SDLK_UP ? VK_UP : VK_DOWN;
      workers_.Run(mirrorDialog, [dialog = list.dialog, virtualKey, alt] {
        driver::Key(dialog, virtualKey, false, false, alt);
      });
      return true;
    }
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_ESCAPE:
      // The list closes; the dialog's buttons are not pressed.
      Close(mirrorDialog, list);
      return true;
    default:
      // Typing, Tab and the field's keys are the dialog's.
      return false;
  }
}

std::optional<HWND> DropDowns::ListOwner(std::uint32_t windowId) const {
  for (const auto& [mirrorDialog, list] : lists_) {
    if (list.popup->WindowId() == windowId) return mirrorDialog;
  }
  for (const auto& closing : closing_) {
    if (closing.popup->WindowId() == windowId) return closing.mirrorDialog;
  }
  return std::nullopt;
}

void DropDowns::FocusGained(std::uint32_t windowId) {
  // The display's events come in order: no key for a closed list follows
  // the keyboard's arrival elsewhere.
  std::erase_if(closing_, [&](const Closing& c) { return c.popup->WindowId() != windowId; });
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
  // Aimed at a list itself (keys come to the list's dialog: the host
  // hands those aimed at the list to it).
  for (auto& [mirrorDialog, list] : lists_) {
    if (list.popup->WindowId() != windowId) continue;
    const int count = static_cast<int>(list.state.items.size());
    switch (event.type) {
      case SDL_MOUSEMOTION: {
        const int row = windows::DropRowAt(event.motion.y, list.state.top);
        if (row >= 0 && row < count && row != list.highlighted) {
          list.highlighted = row;
          Paint(mirrorDialog, list);
        }
        break;
      }
      case SDL_MOUSEBUTTONUP: {
        // The item under the pointer when the button comes up is chosen;
        // off the list (the grab reports such a place too) none is.
        const int row = windows::DropRowAt(event.button.y, list.state.top);
        int width = 0, height = 0;
        SDL_GetWindowSize(SDL_GetWindowFromID(windowId), &width, &height);
        const bool on = event.button.x >= 0 && event.button.x < width && event.button.y >= 0 && event.button.y < height;
        if (event.button.button == SDL_BUTTON_LEFT && on && row >= 0 && row < count) Choose(mirrorDialog, list, row);
        break;
      }
      default:
        break;
    }
    return true;
  }
  // The keys of the dialog whose list is open are the list's.
  if (event.type == SDL_KEYDOWN && mirror != nullptr) {
    const auto it = lists_.find(mirror->Dialog());
    if (it != lists_.end()) return Key(it->first, it->second, event.key.keysym);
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
