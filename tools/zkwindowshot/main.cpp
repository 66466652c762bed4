// zkwindowshot NAME CAPTION OUT.png [--until ID] [--confirm TEXT] [--wait SECONDS]
//
// Waits for the program serving its dialogs as NAME (started with
// ZK_UI_DRIVER=NAME) to show a window captioned CAPTION, with --until also
// for that window's control ID to show a text, and writes the window's
// picture to OUT.png. --confirm presses OK on any message box whose text
// holds TEXT meanwhile (a question the program asks before its window).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/text/utf.h"
#include "platform/windows/dialogs.h"
#include "platform/windows/remote_driver.h"

namespace {

namespace driver = zk::windows::driver;

constexpr auto kStep = std::chrono::milliseconds(100);

int Usage() {
  std::fputs("usage: zkwindowshot NAME CAPTION OUT.png [--until ID] [--confirm TEXT] [--wait SECONDS]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage();
  const std::string name = argv[1];
  const std::u16string caption = zk::text::Widen(argv[2]);
  const std::filesystem::path out = std::filesystem::absolute(argv[3]);
  std::optional<int> until;
  std::u16string confirm;
  long seconds = 30;
  for (int i = 4; i + 1 < argc; i += 2) {
    const std::string_view option = argv[i];
    if (option == "--until") until = std::atoi(argv[i + 1]);
    else if (option == "--confirm") confirm = zk::text::Widen(argv[i + 1]);
    else if (option == "--wait") seconds = std::atol(argv[i + 1]);
    else return Usage();
  }
  if ((argc - 4) % 2 != 0 || seconds <= 0) return Usage();

  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  std::optional<driver::RemoteDriver> remote;
  while (std::chrono::steady_clock::now() < end) {
    if (!remote) remote = driver::RemoteDriver::Connect(name);
    if (remote) {
      for (const auto& dialog : remote->OpenDialogs()) {
        if (!confirm.empty() && dialog.Text(kMessageBoxTextId).find(confirm) != std::u16string::npos) {
          remote->Press(dialog.handle, IDOK);
          continue;
        }
        if (dialog.caption != caption || !dialog.visible) continue;
        if (until && dialog.Text(*until).empty()) continue;
        if (!remote->WritePicture(dialog.handle, out)) {
          std::fprintf(stderr, "zkwindowshot: %s did not write the picture\n", name.c_str());
          return 1;
        }
        std::printf("%s\n", out.c_str());
        return 0;
      }
    }
    std::this_thread::sleep_for(kStep);
  }
  std::fprintf(stderr, "zkwindowshot: no window \"%s\" from %s\n", argv[2], name.c_str());
  return 1;
}
