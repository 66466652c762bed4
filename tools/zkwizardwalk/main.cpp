// zkwizardwalk NAME PRINTER MONITOR [--default]
//
// Walks the install wizard that the launcher serving its dialogs as NAME
// (started with ZK_UI_DRIVER=NAME) shows: agrees to the licence, names the
// printer PRINTER (the default printer with --default), keeps the proposed
// share, creates a new port of the monitor at row MONITOR of the port page,
// and finishes. Then it follows the progress sheet: it takes the name the
// monitor's own port dialog proposes (OK), declines a restart, prints each
// status line and presses Finish at the end. Exit 0 when the install ended
// with Finish, 1 otherwise.
#include "platform/process/program_usage.h"
#include "platform/text/utf.h"
#include "tools/zkwizardwalk/install_walk.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

namespace driver = zk::windows::driver;

constexpr zk::process::ProgramUsage kProgramUsage{
    "zkwizardwalk",
    "usage: zkwizardwalk NAME PRINTER MONITOR-ROW [--default]\n"
    "Walks the install wizard the launcher serving its windows as NAME (started with\n"
    "ZK_UI_DRIVER=NAME) shows: the printer named PRINTER (the default printer with --default), a\n"
    "new port of the monitor at row MONITOR-ROW of the port page, then the progress sheet to Finish.\n"
    "Exit status 0 when the install ended with Finish, 1 otherwise, 2 bad usage.\n"};

int Usage(const char* problem) { return zk::process::RefuseArguments(kProgramUsage, problem); }

}  // namespace

int main(int argc, char** argv) {
  if (zk::process::AsksForHelp(zk::process::Arguments(argc, argv))) return zk::process::ShowUsage(kProgramUsage);
  if (argc < 4 || argc > 5) return Usage("takes a name, a printer and a monitor row");
  const std::string name = argv[1];
  const std::u16string printer = zk::text::Widen(argv[2]);
  const int monitorRow = std::atoi(argv[3]);
  const bool makeDefault = argc == 5 && std::string_view(argv[4]) == "--default";
  if (argc == 5 && !makeDefault) return Usage("unknown option");

  std::optional<driver::RemoteDriver> remote;
  const std::string server = "launcher serving " + name;
  if (!zk::tools::Await([&] { return (remote = driver::RemoteDriver::Connect(name)).has_value(); }, server.c_str())) {
    return 1;
  }
  zk::tools::InstallWalk walk(std::move(*remote));
  if (!walk.InputPages(printer, monitorRow, makeDefault)) return 1;
  return walk.Progress() ? 0 : 1;
}
