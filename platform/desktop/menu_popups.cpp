#include "platform/desktop/menu_popups.h"

#include "platform/desktop/input_forwarding.h"
#include "platform/windows/render/menu_render.h"

#include <algorithm>
#include <utility>

namespace zk::desktop {
namespace {

namespace driver = windows::driver;

constexpr const char* kMenuTitle = "Menu";

// The virtual key a tracked menu takes for `key`; 0 for none.
WPARAM MenuKeyOf(SDL_Keycode key) {
  switch (key) {
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_ESCAPE: return VK_ESCAPE;
    default: return AccessKeyOf(key);
  }
}

bool Choosable(const windows::MenuView& view, int index) {
  if (index < 0 || index >= static_cast<int>(view.items.size())) return false;
  const auto& item = view.items[static_cast<std::size_t>(index)];
  return item.enabled && !item.separator;
}

}  // namespace

void MenuPopups::Sync() {
  const auto open = windows::OpenMenus();
  for (auto it = popups_.begin(); it != popups_.end();) {
    const bool tracked = std::any_of(open.begin(), open.end(), [&](const auto& v) { return v.window == it->first; });
    if (tracked) {
      ++it;
      continue;
    }
    workers_.Forget(it->first);
    it = popups_.erase(it);
  }
  newest_ = open.empty() ? nullptr : open.back().window;
  for (const auto& view : open) {
    auto& popup = popups_[view.window];
    // The model's highlight once it changes: the keys moved it, or the
    // pointer's move reached it.
    if (!popup.window || view.highlighted != popup.view.highlighted) popup.highlighted = view.highlighted;
    popup.view = view;
    if (popup.window) {
      Paint(popup);
      continue;
    }
    const auto picture = windows::RenderMenu(view, popup.highlighted);
    if (picture) popup.window = PopupWindow::Open(kMenuTitle, view.rect.left, view.rect.top, *picture);
    if (!popup.window) {
      popups_.erase(view.window);
      continue;
    }
    // A press outside the host's windows dismisses the menu too.
    popup.window->GrabPointer();
  }
}

void MenuPopups::Paint(Popup& popup) {
  if (const auto picture = windows::RenderMenu(popup.view, popup.highlighted)) popup.window->Show(*picture);
}

void MenuPopups::Choose(const Popup& popup, int index) {
  if (!Choosable(popup.view, index)) return;
  workers_.Run(popup.view.window, [menu = popup.view.window, id = popup.view.items[static_cast<std::size_t>(index)].id] {
    driver::ChooseMenuItem(menu, id);
  });
}

void MenuPopups::Key(Popup& popup, const SDL_Keysym& key) {
  // The menu's keys are the model's, Alt held or not: it moves the
  // highlight, chooses by the marked letter, or closes.
  const WPARAM virtualKey = MenuKeyOf(key.sym);
  if (virtualKey == 0) return;
  workers_.Run(popup.view.window, [menu = popup.view.window, virtualKey] { driver::PressMenuKey(menu, virtualKey); });
}

bool MenuPopups::Handle(const SDL_Event& event) {
  const auto newest = popups_.find(newest_);
  if (newest == popups_.end()) return false;
  std::uint32_t windowId = 0;
  switch (event.type) {
    case SDL_MOUSEMOTION:
      windowId = event.motion.windowID;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      windowId = event.button.windowID;
      break;
    case SDL_KEYDOWN:
      Key(newest->second, event.key.keysym);
      return true;
    case SDL_MOUSEWHEEL:
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING:
      return true;
    case SDL_SYSWMEVENT:
      // A press outside the host's windows, seen through the grab.
      if (newest->second.window->PressedOutside(event)) {
        workers_.Run(newest_, [menu = newest_] { driver::DismissMenu(menu); });
      }
      return true;
    default:
      return false;
  }
  for (auto& [menu, popup] : popups_) {
    if (popup.window->WindowId() != windowId) continue;
    if (event.type == SDL_MOUSEMOTION) {
      const int at = windows::MenuItemAt(popup.view, event.motion.y);
      if (at != popup.highlighted) {
        // Shown at once; the model's highlight follows, for the keys.
        popup.highlighted = at;
        Paint(popup);
        workers_.Run(menu, [window = menu, at] { driver::HighlightMenuItem(window, at); });
      }
    } else if (event.type == SDL_MOUSEBUTTONDOWN) {
      popup.pressed = true;
    } else if (std::exchange(popup.pressed, false)) {
      Choose(popup, windows::MenuItemAt(popup.view, event.button.y));
    }
    return true;
  }
  // A press anywhere else of the host's dismisses the menu.
  if (event.type == SDL_MOUSEBUTTONDOWN) {
    workers_.Run(newest_, [menu = newest_] { driver::DismissMenu(menu); });
  }
  return true;
}

void MenuPopups::Exposed(std::uint32_t windowId) {
  for (auto& [key, entry] : popups_) {
    if (entry.window->WindowId() != windowId) continue;
    entry.window->GrabPointer();
    entry.window->Repaint();
  }
}

void MenuPopups::Regrab() {
  for (auto& [key, entry] : popups_) entry.window->GrabPointer();
}

}  // namespace zk::desktop
