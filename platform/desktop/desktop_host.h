// The desktop host: with a display, the process's top-level dialogs of the
// UI model are real windows of the display (X11, also through XWayland),
// painted by the renderer and repainted when the model changes; the user's
// mouse, wheel, keys and text (input methods too) reach the model as the
// messages the test driver sends, and the notification icons dock in the
// display's system tray. The model stays the truth: the host only mirrors
// it and forwards input, from a thread of its own.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace zk::desktop {

// The environment variable that asks a program for the desktop: "1" shows
// its windows on the display that DISPLAY names. Without it a program runs
// headless, as tests do by default.
inline constexpr const char* kDesktopVariable = "ZK_DESKTOP";

class DesktopHost {
 public:
  // Mirrors the model on the display; nullptr, with what went wrong in
  // `problem`, when no display can be opened.
  static std::unique_ptr<DesktopHost> Start(std::string& problem);
  // Start when the environment asks for the desktop; nullptr when it does
  // not. nullopt when it asks and no display can be opened, said in a line
  // on standard error: the program then ends with its failure code, as
  // headless its windows would wait for a user who can never answer them.
  static std::optional<std::unique_ptr<DesktopHost>> StartFromEnvironment();
  // Stops mirroring and closes the host's windows. Messages that the host
  // sends to the calling thread's windows meanwhile still run.
  ~DesktopHost();
  DesktopHost(const DesktopHost&) = delete;
  DesktopHost& operator=(const DesktopHost&) = delete;

  struct State;

 private:
  explicit DesktopHost(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

}  // namespace zk::desktop
