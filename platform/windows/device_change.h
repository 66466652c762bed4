// Device arrival and removal as a message-only window hears them. There is
// no window model yet, so this stand-in keeps only what a device-change
// listener needs: a window of a named class, owned by the thread that
// creates it, registered for the notifications of one device-interface
// class. A device layer posts a change from any thread; the message waits in
// the owner thread's queue and its procedure runs only when that thread
// dispatches its messages, as WM_DEVICECHANGE does.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/windows/window_types.h"

inline constexpr UINT WM_DEVICECHANGE = 0x0219;
inline constexpr WPARAM DBT_DEVICEARRIVAL = 0x8000;
inline constexpr WPARAM DBT_DEVICEREMOVECOMPLETE = 0x8004;

namespace zk::windows {

using DeviceChangeProcedure = LRESULT (*)(void* context, UINT message, WPARAM event);

class DeviceChangeWindow {
 public:
  // nullptr when a window class of that name is already registered in the
  // process (a class registers once).
  static std::unique_ptr<DeviceChangeWindow> Create(std::string_view className, std::string_view interfaceClass,
                                                    DeviceChangeProcedure procedure, void* context);
  ~DeviceChangeWindow();  // destroys the window and unregisters its class
  DeviceChangeWindow(const DeviceChangeWindow&) = delete;
  DeviceChangeWindow& operator=(const DeviceChangeWindow&) = delete;

  struct State;

 private:
  explicit DeviceChangeWindow(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

// Whether a window class of this name is registered in the process.
bool IsWindowClassRegistered(std::string_view className);

// Queues WM_DEVICECHANGE with `event` for every window registered for
// `interfaceClass` (compared without regard to case).
void PostDeviceChange(std::string_view interfaceClass, WPARAM event);

// Runs the queued device changes of the windows the calling thread owns.
// Waits up to `realLimit` (a bound for a broken test, not a delay) for the
// first one; returns how many ran.
std::size_t DispatchDeviceChanges(std::chrono::milliseconds realLimit = std::chrono::milliseconds(0));

}  // namespace zk::windows
