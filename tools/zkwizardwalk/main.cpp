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
#include "platform/text/utf.h"
#include "platform/windows/dialogs.h"
#include "platform/windows/property_sheet.h"
#include "platform/windows/remote_driver.h"
#include "setup/wizard/install_pages.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace {

namespace driver = zk::windows::driver;
namespace page = zk::setup::page;

constexpr auto kStep = std::chrono::milliseconds(50);
// A bound for a launcher that never gets there, not a delay.
constexpr auto kStepLimit = std::chrono::seconds(120);

int Usage() {
  std::fputs("usage: zkwizardwalk NAME PRINTER MONITOR-ROW [--default]\n", stderr);
  return 2;
}

class Walk {
 public:
  explicit Walk(driver::RemoteDriver remote) : remote_(std::move(remote)) {}

  // Waits until `done` holds; false after the limit.
  bool Await(const std::function<bool()>& done, const char* what) {
    const auto end = std::chrono::steady_clock::now() + kStepLimit;
    while (std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      std::this_thread::sleep_for(kStep);
    }
    std::fprintf(stderr, "zkwizardwalk: no %s\n", what);
    return false;
  }
  // The sheet's page that shows control `id`.
  std::optional<driver::DialogView> PageWith(int id) {
    for (const auto& dialog : remote_.OpenDialogs()) {
      const HWND shown = remote_.ShownPage(dialog.handle);
      if (shown == nullptr) continue;
      auto view = remote_.ViewOf(shown);
      if (view && view->Control(id) != nullptr) {
        sheet_ = dialog.handle;
        return view;
      }
    }
    return std::nullopt;
  }
  bool OnPage(int id, const char* what, driver::DialogView& view) {
    std::optional<driver::DialogView> found;
    if (!Await([&] { return (found = PageWith(id)).has_value(); }, what)) return false;
    view = *found;
    return true;
  }
  bool Usable(int id) {
    const auto view = remote_.ViewOf(sheet_);
    const auto* button = view ? view->Control(id) : nullptr;
    return button != nullptr && button->enabled && button->visible;
  }
  bool Go(int button) { return Await([&] { return Usable(button); }, "usable button") && remote_.Press(sheet_, button); }

  bool InputPages(const std::u16string& printer, int monitorRow, bool makeDefault) {
    driver::DialogView view;
    if (PageWith(page::kAgree)) {
      if (!OnPage(page::kAgree, "licence page", view) || !remote_.Press(view.handle, page::kAgree) ||
          !Go(ID_WIZNEXT)) {
        return false;
      }
    }
    if (!OnPage(page::kWelcomeText, "welcome page", view) || !Go(ID_WIZNEXT)) return false;
    if (!OnPage(page::kModelList, "printer page", view) || !remote_.Type(view.handle, page::kNameEdit, printer)) {
      return false;
    }
    if (makeDefault && !remote_.Press(view.handle, page::kDefaultCheck)) return false;
    if (!Go(ID_WIZNEXT)) return false;
    if (!OnPage(page::kShareEdit, "share page", view) || !Go(ID_WIZNEXT)) return false;
    if (!OnPage(page::kMonitorList, "port page", view) || !remote_.Press(view.handle, page::kCreateNew) ||
        !remote_.Select(view.handle, page::kMonitorList, monitorRow) || !Go(ID_WIZNEXT)) {
      return false;
    }
    if (!OnPage(page::kSummary, "summary page", view)) return false;
    std::printf("%s\n", zk::text::Narrow(view.Text(page::kSummary)).c_str());
    return Go(ID_WIZFINISH);
  }

  // Follows the progress sheet to its Finish.
  bool Progress() {
    std::u16string said;
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    while (std::chrono::steady_clock::now() < end) {
      for (const auto& dialog : remote_.OpenDialogs()) {
        if (dialog.Control(kMessageBoxTextId) != nullptr) {
          // The question whether to restart now: not in a demo.
          std::printf("question: %s\n", zk::text::Narrow(dialog.Text(kMessageBoxTextId)).c_str());
          remote_.Press(dialog.handle, dialog.Control(IDNO) != nullptr ? IDNO : IDOK);
          continue;
        }
        const HWND shown = remote_.ShownPage(dialog.handle);
        const auto view = shown != nullptr ? remote_.ViewOf(shown) : std::nullopt;
        if (!view) continue;
        if (view->Control(zk::setup::kStatusText) == nullptr) {
          // The monitor's own dialog for the new port: its proposal.
          std::printf("new port dialog of %s: OK\n", zk::text::Narrow(dialog.caption).c_str());
          remote_.Press(dialog.handle, IDOK);
          continue;
        }
        sheet_ = dialog.handle;
        if (const auto status = view->Text(zk::setup::kStatusText); status != said && !status.empty()) {
          said = status;
          std::printf("status: %s\n", zk::text::Narrow(said).c_str());
          std::fflush(stdout);
        }
        if (!said.empty() && Usable(ID_WIZFINISH)) return remote_.Press(sheet_, ID_WIZFINISH);
      }
      std::this_thread::sleep_for(kStep);
    }
    std::fputs("zkwizardwalk: the install did not end\n", stderr);
    return false;
  }

 private:
  driver::RemoteDriver remote_;
  HWND sheet_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) return Usage();
  const std::string name = argv[1];
  const std::u16string printer = zk::text::Widen(argv[2]);
  const int monitorRow = std::atoi(argv[3]);
  const bool makeDefault = argc == 5 && std::string_view(argv[4]) == "--default";
  if (argc == 5 && !makeDefault) return Usage();

  std::optional<driver::RemoteDriver> remote;
  const auto end = std::chrono::steady_clock::now() + kStepLimit;
  while (!(remote = driver::RemoteDriver::Connect(name)) && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(kStep);
  }
  if (!remote) {
    std::fprintf(stderr, "zkwizardwalk: nothing serves %s\n", name.c_str());
    return 1;
  }
  Walk walk(std::move(*remote));
  if (!walk.InputPages(printer, monitorRow, makeDefault)) return 1;
  return walk.Progress() ? 0 : 1;
}
