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

#include "platform/process/program_usage.h"
#include "platform/text/utf.h"
#include "platform/windows/dialogs.h"
#include "platform/windows/remote_driver.h"

namespace {

namespace driver = zk::windows::driver;

constexpr auto kStep = std::chrono::milliseconds(100);

constexpr zk::process::ProgramUsage kProgramUsage{
    "zkwindowshot",
    "usage: zkwindowshot NAME CAPTION OUT.png [--until ID] [--confirm TEXT] [--wait SECONDS]\n"
    "Waits for the program serving its windows as NAME (started with ZK_UI_DRIVER=NAME) to show a\n"
    "window captioned CAPTION (with --until, until its control ID shows a text) and writes the\n"
    "window's picture to OUT.png. --confirm presses OK on a message box whose text holds TEXT\n"
    "meanwhile; --wait gives up after SECONDS (default 30).\n"};

int Usage(const char* problem) { return zk::process::RefuseArguments(kProgramUsage, problem); }

}  // namespace

int main(int argc, char** argv) {
  if (zk::process::AsksForHelp(zk::process::Arguments(argc, argv))) return zk::process::ShowUsage(kProgramUsage);
  if (argc < 4) return Usage("takes a name, a caption and a picture file");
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
    else return Usage("unknown option");
  }
  if ((argc - 4) % 2 != 0) return Usage("an option without its value");
  if (seconds <= 0) return Usage("--wait takes a number of seconds");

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
