// The engine's side of the progress sheet acted by a script: it keeps every
// status line with the clock's time, presses Cancel where the script says,
// answers the cancel question, the two-choice questions and the message
// boxes as told. The steps themselves run for real over the sysroot.
#pragma once

#include "platform/clock/clock.h"
#include "setup/wizard/install_steps.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace zk::setup::engine_test {

inline constexpr int kCancelQuestion = 316;

struct Shown {
  int textId;
  int first, second;
  std::uint64_t tick;
};

class ScriptedUi final : public InstallUi {
 public:
  void SetStatus(int textId, int firstChoice, int secondChoice) override {
    const std::lock_guard lock(mutex_);
    shown_.push_back({textId, firstChoice, secondChoice, CurrentClock().TickMs()});
  }
  int ConfirmCancel(int& cancelled, bool keepCancel) override {
    ++confirms_;
    if (onConfirm) onConfirm(*this);
    if (!cancelPressed_) return 0;
    cancelPressed_ = false;
    if (!keepCancel) cancelEnabled = false;
    if (MessageBox(kCancelQuestion, 0x34) == 6) cancelled = 1;
    return 1;
  }
  int AskChoice(int& cancelled) override {
    ConfirmCancel(cancelled, false);
    if (cancelled != 0) return 0;
    ++questions_;
    const int answer = choices.empty() ? 0 : choices.front();
    if (!choices.empty()) choices.pop_front();
    return answer;
  }
  int MessageBox(int textId, unsigned style) override {
    asked.push_back({textId, style});
    const auto at = answers.find(textId);
    return at != answers.end() ? at->second : 0;
  }
  void SetButtons(LPARAM flags, int disableCancel) override {
    buttons = flags;
    if (disableCancel == 1) cancelEnabled = false;
  }
  HWND PageWindow() override { return nullptr; }
  int RestartNeeded() override { return restartNeeded; }
  void SetRestartNeeded() override { restartNeeded = 1; }

  // The user presses Cancel; the next ConfirmCancel sees it.
  void PressCancel() { cancelPressed_ = true; }

  std::vector<Shown> Statuses() const {
    const std::lock_guard lock(mutex_);
    return shown_;
  }
  std::vector<int> StatusIds() const {
    std::vector<int> ids;
    for (const auto& s : Statuses()) ids.push_back(s.textId);
    return ids;
  }
  bool Showed(int textId) const {
    for (const auto& s : Statuses()) {
      if (s.textId == textId) return true;
    }
    return false;
  }
  // The time the first status `textId` was shown and the time of the status
  // after it.
  std::pair<std::uint64_t, std::uint64_t> Span(int textId) const {
    const auto all = Statuses();
    for (std::size_t i = 0; i + 1 < all.size(); ++i) {
      if (all[i].textId == textId) return {all[i].tick, all[i + 1].tick};
    }
    return {0, 0};
  }
  int Confirms() const { return confirms_; }
  int Questions() const { return questions_; }

  // Called at each ConfirmCancel, before it looks for a Cancel press.
  std::function<void(ScriptedUi&)> onConfirm;
  std::deque<int> choices;          // AskChoice answers, in order (default 0)
  std::map<int, int> answers;       // message box answers by text id (default 0)
  std::vector<std::pair<int, unsigned>> asked;
  LPARAM buttons = -1;
  bool cancelEnabled = true;
  int restartNeeded = 0;

 private:
  mutable std::mutex mutex_;
  std::vector<Shown> shown_;
  bool cancelPressed_ = false;
  int confirms_ = 0;
  int questions_ = 0;
};

}  // namespace zk::setup::engine_test
