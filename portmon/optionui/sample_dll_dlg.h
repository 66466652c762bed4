// CSampleDLLDlg: the listener's hidden window. It owns the message server
// registration and the 32 question slots, takes each delivered question on
// its thread and runs the question dialogs it opens.
#pragma once

#include "platform/sync/handle.h"
#include "platform/windows/dialogs.h"
#include "portmon/optionui/question_slots.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace zk::optionui {

// The window message the runtime delivers questions with (WM_USER + 100)
// and the private message that fills and shows a question dialog.
inline constexpr UINT WM_OPTUI_REQUEST = WM_USER + 100;
inline constexpr UINT kFillQuestion = WM_USER + 1000;

// How often the listener looks whether the processes that asked its open
// questions still run: the question of one that ended (its job's process
// died or was ended) goes off the desktop, unanswered.
inline constexpr UINT_PTR kAskerCheckTimer = 1;
inline constexpr UINT kAskerCheckMs = 1000;

class CSampleDLLDlg {
 public:
  // Registers the message server under `serverName`; the slots are cleared
  // when that succeeds. The object is usable, without questions, when it
  // fails.
  explicit CSampleDLLDlg(const std::u16string& serverName);
  // Closes the message server.
  ~CSampleDLLDlg();
  CSampleDLLDlg(const CSampleDLLDlg&) = delete;
  CSampleDLLDlg& operator=(const CSampleDLLDlg&) = delete;

  // Creates the hidden window from template 102 on the calling thread;
  // false when it cannot be created. `onEndSession` runs once the window
  // has been destroyed by WM_ENDSESSION: its owner deletes the object there.
  bool Create(void (*onEndSession)());
  HWND Window() const { return window_; }
  bool Registered() const { return server_ != nullptr; }

  // One delivery of WM_OPTUI_REQUEST.
  void OnRequest(WPARAM wParam, LPARAM lParam);
  // A question's payload from `asker`; `message` is the runtime's message
  // handle.
  void OnQuestion(HANDLE message, const Asker& asker, std::span<const std::uint8_t> payload);

  const QuestionSlots& Slots() const { return slots_; }

 private:
  static INT_PTR ListenerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static INT_PTR QuestionProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

  // The message's sender as the runtime tells it; nullopt when it cannot
  // be told or has ended already.
  std::optional<Asker> SenderOf(HANDLE message) const;
  void Show(HANDLE message, const Asker& asker, const optui::OptUiRequest& request);
  void Poll(HANDLE message, const Asker& asker, const optui::OptUiRequest& request);
  void Withdraw(HANDLE message, const Asker& asker, const optui::OptUiRequest& request);
  // Closes the slot's dialog, if still open, and frees the slot.
  void Discard(std::size_t index);
  void DropQuestionsOfEndedAskers();
  void Answer(HANDLE message, std::uint32_t answered, std::int32_t answer);
  void Close(HANDLE message);
  void OnQuestionCommand(HWND dialog, int id);
  void OnFill(HWND dialog);

  void (*onEndSession_)() = nullptr;
  HANDLE server_ = nullptr;
  HWND window_ = nullptr;
  QuestionSlots slots_;
};

}  // namespace zk::optionui
