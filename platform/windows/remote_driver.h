// The test driver across processes: a process that shows dialogs serves
// its own driver (platform/windows/ui_driver.h) on a local socket in the
// sysroot's run folder, reachable only by the sysroot's user, so a test in
// another process can read the dialogs and act as the user. Only test set-ups
// start it (a program does so when its environment names the socket).
#pragma once

#include "platform/posix/unique_fd.h"
#include "platform/windows/ui_driver.h"

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include <sys/un.h>
#include <vector>

namespace zk::windows::driver {

// The environment variable that asks a program to serve its dialogs; its
// value is the socket's name (letters, digits, '-' and '_').
inline constexpr const char* kRemoteDriverVariable = "ZK_UI_DRIVER";

// How a program that links the renderer writes a window's picture as a PNG
// file: nullopt on success, else what went wrong. A program that sets one
// lets the driver ask for pictures of its windows.
using PictureWriter = std::optional<std::string> (*)(HWND dialog, const std::filesystem::path& file);
void SetPictureWriter(PictureWriter writer);

class RemoteDriverServer {
 public:
  // Serves until destroyed; nullptr for a bad name, a name another live
  // server holds (in this process or another) or a socket that cannot be
  // bound.
  static std::unique_ptr<RemoteDriverServer> Start(std::string_view name);
  // Start with the name the environment gives; nullptr when none is given.
  // A name a live process holds is served once that process lets it go,
  // within a bound.
  static std::unique_ptr<RemoteDriverServer> StartFromEnvironment();
  ~RemoteDriverServer();
  RemoteDriverServer(const RemoteDriverServer&) = delete;
  RemoteDriverServer& operator=(const RemoteDriverServer&) = delete;

 private:
  RemoteDriverServer(posix::UniqueFd socket, posix::UniqueFd held);
  void AwaitName(const std::string& name, const sockaddr_un& address);
  void Serve();

  posix::UniqueFd socket_;
  posix::UniqueFd held_;  // the name's lock, held while serving
  std::mutex lock_;
  std::condition_variable answered_;
  int connection_ = -1;  // the one being served, ended with the server
  bool answering_ = false;  // an action under way, its answer not yet sent
  bool stopping_ = false;
  std::thread thread_;
};

class RemoteDriver {
 public:
  // nullopt while no process serves the name.
  static std::optional<RemoteDriver> Connect(std::string_view name);

  // As the functions of ui_driver.h, in the serving process. Handles are
  // that process's; an empty list (nullopt, null, false) also when the
  // connection has failed.
  std::vector<DialogView> OpenDialogs();
  std::optional<DialogView> ViewOf(HWND dialog);
  HWND ShownPage(HWND sheet);
  bool Press(HWND dialog, int id);
  bool PressEscape(HWND dialog);
  bool Type(HWND dialog, int id, std::u16string_view text);
  bool Select(HWND dialog, int id, int index);
  bool Slide(HWND dialog, int id, int position);
  bool Spin(HWND dialog, int id, bool up);
  bool ScrollBy(HWND dialog, int id, WORD request, int bar = SB_CTL);
  bool CheckRow(HWND dialog, int id, int row);
  bool Drop(HWND dialog, int id, bool open);
  bool PlaceCaret(HWND dialog, int id, std::size_t position);
  bool Key(HWND dialog, WPARAM key, bool shift = false);
  // The serving process writes the dialog's picture to `file` (a path of
  // the same machine and user); false when it has no picture writer.
  bool WritePicture(HWND dialog, const std::filesystem::path& file);

 private:
  explicit RemoteDriver(posix::UniqueFd socket) : socket_(std::move(socket)) {}
  std::optional<std::vector<std::string>> Ask(const std::string& command);
  // Whether the serving process did what `command` asks.
  bool Act(const std::string& command);
  static std::string Target(const char* command, HWND dialog, long long id, long long number);

  posix::UniqueFd socket_;
  std::string pending_;
};

}  // namespace zk::windows::driver
