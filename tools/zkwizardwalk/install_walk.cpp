/*
 * Walks another process's setup wizard through remote_ by polling, never by fixed delays: each
 * wait re-checks a condition every kStepMs until it holds or a bound passes. PageWith locates the
 * dialog whose shown page holds a given control and records it as sheet_, which Usable and Go then
 * use for the wizard buttons, so a page lookup must come before any button press. InputPages fills
 * the input pages in order and presses Finish. Progress then polls every open dialog until the
 * status sheet offers Finish.
 */
#include "tools/zkwizardwalk/install_walk.h"

#include "platform/clock/clock.h"
#include "platform/text/utf.h"
#include "platform/windows/dialogs.h"
#include "platform/windows/property_sheet.h"
#include "setup/wizard/install_pages.h"

#include <cstdio>
#include <functional>
#include <optional>

namespace zk::tools {
namespace {

namespace driver = zk::windows::driver;
namespace page = zk::setup::page;

constexpr std::uint32_t kStepMs = 50;
// A bound for a launcher that never gets there, not a delay.
constexpr std::uint64_t kStepLimitMs = 120000;
// Bound for the whole install in Progress: 600000 ms is ten minutes, against 120000 ms (two
// minutes) for each step.
constexpr std::uint64_t kInstallLimitMs = 600000;

}  // namespace

bool Await(const std::function<bool()>& done, const char* what) {
  Clock& clock = CurrentClock();
  // The deadline is fixed once. done is checked before each sleep, so a condition that already
  // holds returns at once; at 50 ms steps the bound allows about 2400 checks.
  const std::uint64_t end = clock.TickMs() + kStepLimitMs;
  while (clock.TickMs() < end) {
    if (done()) return true;
    clock.Sleep(kStepMs);
  }
  std::fprintf(stderr, "zkwizardwalk: no %s\n", what);
  return false;
}

std::optional<driver::DialogView> InstallWalk::PageWith(int id) {
  for (const auto& dialog : remote_.OpenDialogs()) {
    const HWND shown = remote_.ShownPage(dialog.handle);
    // Dialogs that show no page, such as message boxes, are skipped.
    if (shown == nullptr) continue;
    auto view = remote_.ViewOf(shown);
    if (view && view->Control(id) != nullptr) {
      // Side effect: later Usable and Go calls act on this dialog.
      sheet_ = dialog.handle;
      return view;
    }
  }
  return std::nullopt;
}

bool InstallWalk::OnPage(int id, const char* what, driver::DialogView& view) {
  std::optional<driver::DialogView> found;
  // found is reassigned on every poll, and Await returns true only right after a call that filled
  // it, so *found is never empty here.
  if (!Await([&] { return (found = PageWith(id)).has_value(); }, what)) return false;
  view = *found;
  return true;
}

bool InstallWalk::Usable(int id) {
  const auto view = remote_.ViewOf(sheet_);
  const auto* button = view ? view->Control(id) : nullptr;
  // Read afresh on every call, so a button that is disabled or hidden counts as not yet there.
  return button != nullptr && button->enabled && button->visible;
}

bool InstallWalk::Go(int button) {
  // && stops short: nothing is pressed when the button never became usable.
  return Await([&] { return Usable(button); }, "usable button") && remote_.Press(sheet_, button);
}

bool InstallWalk::InputPages(const std::u16string& printer, int monitorRow, bool makeDefault) {
  // The licence page when the wizard has one, else the welcome page:
  // whichever shows first, since the wizard may not show either yet.
  std::optional<driver::DialogView> first;
  if (!Await([&] { return (first = PageWith(page::kAgree)) || (first = PageWith(page::kWelcomeText)); },
             "licence or welcome page")) {
    return false;
  }
  // Only a first page with the agree control gets the agree press and Next; a welcome-first wizard
  // skips straight on.
  if (first->Control(page::kAgree) != nullptr &&
      (!remote_.Press(first->handle, page::kAgree) || !Go(ID_WIZNEXT))) {
    return false;
  }
  driver::DialogView view;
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

bool InstallWalk::Progress() {
  std::u16string said;
  Clock& clock = CurrentClock();
  const std::uint64_t end = clock.TickMs() + kInstallLimitMs;
  while (clock.TickMs() < end) {
    for (const auto& dialog : remote_.OpenDialogs()) {
      if (dialog.Control(kMessageBoxTextId) != nullptr) {
        // The question whether to restart now: not in a demo.
        std::printf("question: %s\n", zk::text::Narrow(dialog.Text(kMessageBoxTextId)).c_str());
        // No is preferred when the box has it, else OK.
        remote_.Press(dialog.handle, dialog.Control(IDNO) != nullptr ? IDNO : IDOK);
        continue;
      }
      const HWND shown = remote_.ShownPage(dialog.handle);
      const auto view = shown != nullptr ? remote_.ViewOf(shown) : std::nullopt;
      if (!view) continue;
      // A page without status text is taken as the monitor's port dialog and accepted.
      if (view->Control(zk::setup::kStatusText) == nullptr) {
        // The monitor's own dialog for the new port: its proposal.
        std::printf("new port dialog of %s: OK\n", zk::text::Narrow(dialog.caption).c_str());
        remote_.Press(dialog.handle, IDOK);
        continue;
      }
      sheet_ = dialog.handle;
      // Only a changed, non-empty status is printed, so repeats across polls print once.
      if (const auto status = view->Text(zk::setup::kStatusText); status != said && !status.empty()) {
        said = status;
        std::printf("status: %s\n", zk::text::Narrow(said).c_str());
        std::fflush(stdout);
      }
      // Finish is pressed only after at least one status was seen.
      if (!said.empty() && Usable(ID_WIZFINISH)) return remote_.Press(sheet_, ID_WIZFINISH);
    }
    clock.Sleep(kStepMs);
  }
  std::fputs("zkwizardwalk: the install did not end\n", stderr);
  return false;
}

}  // namespace zk::tools
