#include "platform/desktop/desktop_host.h"

#include "platform/desktop/desktop_clipboard.h"
#include "platform/desktop/display_wait.h"
#include "platform/desktop/drop_down.h"
#include "platform/desktop/input_forwarding.h"
#include "platform/desktop/lost_release.h"
#include "platform/desktop/menu_popups.h"
#include "platform/desktop/mirror_window.h"
#include "platform/desktop/pointer_shapes.h"
#include "platform/desktop/tray_dock.h"
#include "platform/windows/menus.h"
#include "platform/windows/model_revision.h"
#include "platform/windows/pointer.h"
#include "platform/windows/shell_notify.h"
#include "platform/windows/window_info.h"

#include <SDL.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <langinfo.h>
#include <map>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace zk::desktop {
namespace {

// How long the host's loop waits for the display before it looks at the
// model again: the bound on how late a change of the model shows.
constexpr int kLookMs = 15;
// How long the host's end waits for input still being handled (a modal
// dialog opened by it may never close).
constexpr auto kStuckAfter = std::chrono::milliseconds(200);
// How long the end of the host waits for its thread, running the calling
// thread's sent messages meanwhile.
constexpr auto kEndStep = std::chrono::milliseconds(5);
// How long after one of the host's windows lost the keyboard the host looks
// where it went: the display tells the window that gains it a moment later.
constexpr auto kFocusSettles = std::chrono::milliseconds(100);

// Input methods deliver text in the locale's encoding: take the
// environment's, and UTF-8 where that is not UTF-8.
void UseUtf8Input() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  if (codeset == nullptr || std::strcmp(codeset, "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

// The visible top-level dialogs of the model and their pictures.
std::map<HWND, std::pair<windows::RenderedWindow, std::u16string>> ShownDialogs() {
  std::map<HWND, std::pair<windows::RenderedWindow, std::u16string>> shown;
  for (HWND window : windows::AllWindows()) {
    const auto info = windows::Describe(window);
    if (!info || (info->style & WS_CHILD) != 0 || (info->style & WS_VISIBLE) == 0) continue;
    auto picture = windows::RenderDialog(window);
    if (picture) shown.emplace(window, std::pair{std::move(*picture), info->text});
  }
  return shown;
}

// The model's pointer follows the mouse over the host's windows, in the
// display's coordinates, which are the model's screen's.
void FollowPointer(std::uint32_t windowId, int x, int y) {
  SDL_Window* window = SDL_GetWindowFromID(windowId);
  if (window == nullptr) return;
  int left = 0, top = 0;
  SDL_GetWindowPosition(window, &left, &top);
  windows::driver::MovePointer(left + x, top + y);
}

// The display's screen: all its monitors together.
std::optional<windows::ScreenSize> DisplayScreen() {
  SDL_Rect all{};
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
    SDL_UnionRect(&all, &bounds, &all);
  }
  if (all.w <= 0 || all.h <= 0) return std::nullopt;
  return windows::ScreenSize{all.x + all.w, all.y + all.h};
}

}  // namespace

struct DesktopHost::State {
  std::atomic<bool> stop{false};
  std::promise<std::string> started;
  std::promise<void> finished;
  std::thread thread;
  std::map<HWND, std::unique_ptr<MirrorWindow>> mirrors;
  std::unique_ptr<TrayDock> tray;
  std::unique_ptr<InputWorkers> workers;
  std::unique_ptr<MenuPopups> menus;
  std::unique_ptr<DropDowns> drops;
  std::unique_ptr<PointerShapes> pointer;
  DesktopClipboard clipboard;
  // The display connection's socket, once a window tells it.
  int display = -1;
  // When one of the host's windows last lost the keyboard, until the host
  // has looked where it went.
  std::optional<std::chrono::steady_clock::time_point> focusLost;
  // The last closed window that had the keyboard, and the dialog that took
  // it: keys the display still delivers to the closed window are the
  // user's typing for that dialog.
  std::optional<std::pair<std::uint32_t, HWND>> keyboardHeir;
  // That closed window, hidden, until the display says the keyboard has
  // moved (however long the host takes to read it): the display drops keys
  // addressed to a window already destroyed, and keys typed before the move
  // still come addressed to it.
  std::unique_ptr<MirrorWindow> keyboardLeaver;
  // The window the left button last went down on: its release comes there,
  // though SDL may tell it for no window (the pointer left it meanwhile).
  std::uint32_t leftPressedOn = 0;

  // The keyboard gone to a window not the host's closes the open lists.
  void LookAtFocus() {
    if (!focusLost || std::chrono::steady_clock::now() - *focusLost < kFocusSettles) return;
    focusLost.reset();
    if (SDL_GetKeyboardFocus() == nullptr) drops->FocusLeft();
  }

  MirrorWindow* MirrorOf(std::uint32_t windowId) {
    for (auto& [dialog, mirror] : mirrors) {
      if (mirror->WindowId() == windowId) return mirror.get();
    }
    return nullptr;
  }

  // The mirror of `owner`, else of the nearest window above it (parent or
  // owner) that is mirrored, past a control or a hidden window; nullptr
  // when none is.
  MirrorWindow* ShownOwner(HWND owner) {
    // Owners form no cycle in the model; the bound guards against a
    // window reused meanwhile.
    for (int depth = 0; owner != nullptr && depth < 64; ++depth) {
      const auto mirror = mirrors.find(owner);
      if (mirror != mirrors.end()) return mirror->second.get();
      const auto info = windows::Describe(owner);
      owner = info ? info->parent : nullptr;
    }
    return nullptr;
  }

  // Where the keyboard of a closed window goes: its owner, as the owner of
  // a closed box becomes the active window again; else (no owner shown, or
  // one disabled by a modal window of its own) the program's newest window
  // that takes input. Handles only grow, so the newest is the last.
  MirrorWindow* KeyboardHeir(HWND owner) {
    MirrorWindow* heir = ShownOwner(owner);
    if (heir != nullptr && IsWindowEnabled(heir->Dialog()) != FALSE) return heir;
    for (auto it = mirrors.rbegin(); it != mirrors.rend(); ++it) {
      if (IsWindowEnabled(it->first) != FALSE) return it->second.get();
    }
    return nullptr;
  }

  void Sync() {
    auto shown = ShownDialogs();
    // The display gives the keyboard of a window that closes to the one
    // under the pointer, or to none: the keys the user types next would be
    // lost. Another window of the program takes it instead.
    HWND keyboardOwner = nullptr;
    std::optional<std::uint32_t> keyboardClosed;
    // Closed only once the keyboard has its next window, so that no key
    // falls between the two.
    std::vector<std::unique_ptr<MirrorWindow>> closed;
    for (auto it = mirrors.begin(); it != mirrors.end();) {
      if (shown.count(it->first) != 0) {
        ++it;
        continue;
      }
      if (SDL_GetKeyboardFocus() == it->second->Window()) {
        keyboardClosed = it->second->WindowId();
        keyboardOwner = it->second->Owner();
      }
      workers->Forget(it->first);
      closed.push_back(std::move(it->second));
      it = mirrors.erase(it);
    }
    if (keyboardClosed) {
      if (MirrorWindow* next = KeyboardHeir(keyboardOwner)) {
        next->TakeKeyboard();
        FocusAgain(*next, *workers);
        keyboardHeir.emplace(*keyboardClosed, next->Dialog());
        for (auto& window : closed) {
          if (window->WindowId() != *keyboardClosed) continue;
          SDL_HideWindow(window->Window());
          keyboardLeaver = std::move(window);
        }
      }
    }
    closed.clear();
    for (auto& [dialog, picture] : shown) {
      auto& mirror = mirrors[dialog];
      if (mirror) {
        mirror->Show(picture.first, picture.second);
      } else {
        mirror = MirrorWindow::Open(dialog, picture.first, picture.second);
        if (!mirror) {
          mirrors.erase(dialog);
        } else {
          if (display < 0) display = DisplaySocketOf(mirror->Window());
          // A window the program shows takes the keyboard, as it becomes
          // the active window on the system, a window manager or not.
          if (IsWindowEnabled(dialog) != FALSE) mirror->TakeKeyboard();
        }
      }
      // Where the program put the dialog; else where the display chose.
      const auto kept = mirrors.find(dialog);
      const auto layout = windows::LayoutOf(dialog);
      if (kept != mirrors.end() && layout && layout->placed) kept->second->MoveTo(layout->placed->x, layout->placed->y);
    }
    for (auto& [dialog, mirror] : mirrors) {
      FollowFocus(*mirror);
      ShowCaret(*mirror);
    }
    drops->Sync(mirrors);
    menus->Sync();
    if (tray) tray->Sync(windows::NotifyIcons());
  }

  void Handle(const SDL_Event& event) {
    std::uint32_t windowId = 0;
    switch (event.type) {
      case SDL_WINDOWEVENT:
        windowId = event.window.windowID;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        windowId = event.button.windowID;
        if (event.button.button == SDL_BUTTON_LEFT && event.type == SDL_MOUSEBUTTONDOWN) leftPressedOn = windowId;
        if (event.button.button == SDL_BUTTON_LEFT && event.type == SDL_MOUSEBUTTONUP && windowId == 0) {
          windowId = leftPressedOn;
        }
        FollowPointer(windowId, event.button.x, event.button.y);
        break;
      case SDL_MOUSEMOTION:
        windowId = event.motion.windowID;
        FollowPointer(windowId, event.motion.x, event.motion.y);
        break;
      case SDL_MOUSEWHEEL:
        windowId = event.wheel.windowID;
        break;
      case SDL_KEYDOWN:
        windowId = event.key.windowID;
        break;
      case SDL_TEXTINPUT:
        windowId = event.text.windowID;
        break;
      case SDL_TEXTEDITING:
        windowId = event.edit.windowID;
        break;
      case SDL_SYSWMEVENT:
        // Only the open menus and lists look at the display's own events.
        if (!menus->Handle(event)) drops->Handle(event, nullptr);
        return;
      default:
        return;
    }
    MirrorWindow* mirror = MirrorOf(windowId);
    const bool keyboard =
        event.type == SDL_KEYDOWN || event.type == SDL_TEXTINPUT || event.type == SDL_TEXTEDITING;
    if (mirror == nullptr && keyboard && keyboardHeir && keyboardHeir->first == windowId) {
      const auto heir = mirrors.find(keyboardHeir->second);
      if (heir != mirrors.end()) mirror = heir->second.get();
    }
    // The display gives a list it shows the keyboard: the keys are the
    // list's dialog's.
    if (mirror == nullptr && keyboard) {
      if (const auto owner = drops->ListOwner(windowId)) {
        const auto it = mirrors.find(*owner);
        if (it != mirrors.end()) mirror = it->second.get();
      }
    }
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
      focusLost = std::chrono::steady_clock::now();
    }
    // The display's events come in order: none for the closed window
    // follows the keyboard's arrival elsewhere.
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && keyboardLeaver &&
        keyboardLeaver->WindowId() != windowId) {
      keyboardLeaver.reset();
    }
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
      drops->FocusGained(windowId);
    }
    if (event.type == SDL_WINDOWEVENT &&
        (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)) {
      menus->Exposed(windowId);
      drops->Exposed(windowId);
    }
    // SDL lets go of the pointer when a button comes up (it held it while
    // the button was down): an open menu takes it back.
    if (event.type == SDL_MOUSEBUTTONUP) {
      menus->Regrab();
      drops->Regrab();
    }
    // An open menu takes all input; an open list that of its dialog.
    if (event.type != SDL_WINDOWEVENT && (menus->Handle(event) || drops->Handle(event, mirror))) return;
    if (mirror == nullptr) return;
    if (event.type != SDL_WINDOWEVENT) {
      ForwardInput(*mirror, event, *workers, clipboard);
      return;
    }
    switch (event.window.event) {
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        mirror->Repaint();
        break;
      case SDL_WINDOWEVENT_CLOSE:
        // The window manager's close box is the dialog's own, as the drawn one.
        CloseMirrored(*mirror, *workers);
        break;
      default:
        break;
    }
  }

  void Run() {
    UseUtf8Input();
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The picture goes to the window as it is, never through a GL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A click that brings a window the focus still counts, as on the
    // system the programs come from: Retry pressed on a window in the back
    // answers at once.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Dialogs keep no one from the screen saver (nor reach for the session
    // bus to stop it).
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      const std::string problem = std::string("the display cannot be opened: ") + SDL_GetError();
      SDL_Quit();  // frees the hints and the error text
      started.set_value(problem);
      finished.set_value();
      return;
    }
    // The display makes text of every key, whichever control has the
    // keyboard: it does so as it reads the keys, ahead of the clicks before
    // them being handled, and drops text made already when that stops. The
    // model's focus, once those clicks have run, decides where text goes.
    SDL_StartTextInput();
    // The display's own events: a press outside the host's windows while a
    // menu holds the pointer is seen only there.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    // Menus open on the display, and the pointer stays on it.
    windows::driver::SetScreenSize(DisplayScreen());
    workers = std::make_unique<InputWorkers>(kStuckAfter);
    menus = std::make_unique<MenuPopups>(*workers);
    drops = std::make_unique<DropDowns>(*workers);
    tray = TrayDock::Open(*workers);
    pointer = std::make_unique<PointerShapes>();
    started.set_value({});
    std::uint64_t seen = windows::ModelRevision() - 1;
    const auto follow = [&] {
      const std::uint64_t now = windows::ModelRevision();
      if (now == seen) return;
      seen = now;
      Sync();
    };
    while (!stop.load()) {
      SDL_Event event;
      const bool input = SDL_PollEvent(&event) != 0;
      if (!input) AwaitDisplay(display, kLookMs);
      // The model before the input: keys that came after a window closed in
      // the model go where the keyboard went, not to the closed window.
      follow();
      if (input) {
        do Handle(event);
        while (SDL_PollEvent(&event) != 0);
      }
      // A release the display gave elsewhere: SDL hears it next time round.
      SDL_Window* pressed = SDL_GetWindowFromID(leftPressedOn);
      ReturnLostRelease(pressed != nullptr ? pressed : SDL_GetMouseFocus());
      if (tray) tray->Pump();
      LookAtFocus();
      pointer->Show(windows::CurrentPointerShape());
      clipboard.Publish();
      follow();
    }
    pointer.reset();
    // Before the workers they hand input to.
    tray.reset();
    menus.reset();
    drops.reset();
    workers.reset();
    keyboardLeaver.reset();
    mirrors.clear();
    windows::driver::SetScreenSize(std::nullopt);
    SDL_Quit();
    finished.set_value();
  }
};

std::unique_ptr<DesktopHost> DesktopHost::Start(std::string& problem) {
  auto state = std::make_shared<State>();
  auto started = state->started.get_future();
  state->thread = std::thread([state] { state->Run(); });
  problem = started.get();
  if (!problem.empty()) {
    state->thread.join();
    return nullptr;
  }
  return std::unique_ptr<DesktopHost>(new DesktopHost(std::move(state)));
}

std::optional<std::unique_ptr<DesktopHost>> DesktopHost::StartFromEnvironment() {
  const char* wanted = std::getenv(kDesktopVariable);
  if (wanted == nullptr || std::strcmp(wanted, "1") != 0) return nullptr;
  std::string problem;
  auto host = Start(problem);
  if (host) return host;
  const char* display = std::getenv("DISPLAY");
  const std::string which = display == nullptr || *display == '\0' ? std::string("DISPLAY is not set")
                                                                    : "DISPLAY=" + std::string(display);
  std::fprintf(stderr, "%s: %s=1 asks for the display (%s), but %s\n",
               program_invocation_short_name, kDesktopVariable, which.c_str(), problem.c_str());
  return std::nullopt;
}

DesktopHost::~DesktopHost() {
  state_->stop.store(true);
  // The host may be sending to this thread's windows: run what it sent
  // until it has ended.
  auto finished = state_->finished.get_future();
  while (finished.wait_for(kEndStep) != std::future_status::ready) {
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
  }
  state_->thread.join();
}

}  // namespace zk::desktop
