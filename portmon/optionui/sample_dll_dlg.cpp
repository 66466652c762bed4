/*
 * Runs the listener's hidden window and the question dialogs it opens for the port monitors'
 * requests. The constructor registers with the runtime's message server. Create builds the hidden
 * window, and its WM_INITDIALOG points the server's deliveries at that window as WM_OPTUI_REQUEST
 * and starts the one-second asker check. A delivery whose block can be read is checked for layout
 * and sender, decoded, handled as show, poll or withdraw against the question slots, and then its
 * message is closed. A question dialog's button stores the answer in its slot, where the next poll
 * collects it.
 */
#include "portmon/optionui/sample_dll_dlg.h"

#include "platform/process/process_identity.h"
#include "portmon/common/opt_ui_records.h"
#include "portmon/optionui/listener_templates.h"
#include "portmon/runtime/rtou.h"
#include "portmon/runtime/window_block.h"

namespace zk::optionui {
namespace {

// The delivery block of the runtime build this listener links: the same
// switch builds both.
#if defined(ZK_RUNTIME_X86) && ZK_RUNTIME_X86
constexpr WPARAM kDeliveryBlock = kRtouWindowBlockX86;
#else
constexpr WPARAM kDeliveryBlock = kRtouWindowBlockX64;
#endif

// Both procedures store the object pointer in GWLP_USERDATA at WM_INITDIALOG, so messages that
// arrive before that find null and are left unhandled.
CSampleDLLDlg* ObjectOf(HWND window) { return reinterpret_cast<CSampleDLLDlg*>(GetWindowLongPtrW(window, GWLP_USERDATA)); }

}  // namespace

CSampleDLLDlg::CSampleDLLDlg(const std::u16string& serverName) {
  server_ = RtouInitServerW(serverName.c_str());
  // Slots are cleared only after a successful registration, since without a server no question can
  // arrive.
  if (server_ != nullptr) slots_.Clear();
}

CSampleDLLDlg::~CSampleDLLDlg() {
  // WM_ENDSESSION may already have destroyed the window and reset window_, so the window is
  // destroyed here only if it is still there.
  if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
  if (server_ != nullptr) RtouCloseServer(server_);
}

bool CSampleDLLDlg::Create(void (*onEndSession)()) {
  onEndSession_ = onEndSession;
  // `this` travels as the WM_INITDIALOG lParam, which is how ListenerProcedure finds its object.
  window_ = CreateDialogIndirectParamW(ListenerInstance(), FindTemplate(kListenerTemplate), nullptr, &ListenerProcedure,
                                       reinterpret_cast<LPARAM>(this));
  return window_ != nullptr;
}

INT_PTR CSampleDLLDlg::ListenerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<CSampleDLLDlg*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, lParam);
    // WPARAM 1 sets the big icon and 0 sets the small one, so both use the same resource.
    SendMessageW(window, WM_SETICON, 1, kListenerIcon);
    SendMessageW(window, WM_SETICON, 0, kListenerIcon);
    // Without a registration the window still exists but is never told of a question.
    if (self->server_ != nullptr) RtouSetWindowCallback(self->server_, window, WM_OPTUI_REQUEST);
    SetTimer(window, kAskerCheckTimer, kAskerCheckMs, nullptr);
    return TRUE;
  }
  CSampleDLLDlg* self = ObjectOf(window);
  if (self == nullptr) return FALSE;
  if (message == WM_OPTUI_REQUEST) {
    self->OnRequest(wParam, lParam);
    return TRUE;
  }
  if (message == WM_TIMER && wParam == kAskerCheckTimer) {
    self->DropQuestionsOfEndedAskers();
    return TRUE;
  }
  // window_ is cleared before the callback because the owner deletes this object inside it;
  // nothing may touch self afterwards.
  if (message == WM_ENDSESSION && wParam != 0) {
    // Open question dialogs go with it, unanswered.
    DestroyWindow(window);
    self->window_ = nullptr;
    if (self->onEndSession_ != nullptr) self->onEndSession_();
    return TRUE;
  }
  return FALSE;
}

void CSampleDLLDlg::OnRequest(WPARAM wParam, LPARAM lParam) {
  // A block of another layout cannot be read as this build's; a known one
  // still tells the message, which is closed so its sender is released.
  const auto block = rt::ReadWindowBlock(wParam, lParam);
  if (!block) return;
  // Only this build's block type is answered. A readable block of the other type is just closed.
  if (wParam != kDeliveryBlock) {
    Close(block->message);
    return;
  }
  // A delivery without a payload gets no sender lookup and is closed without an answer.
  const auto asker = block->payload != nullptr ? SenderOf(block->message) : std::nullopt;
  if (!asker) {
    Close(block->message);
    return;
  }
  OnQuestion(block->message, *asker, {block->payload, block->payloadLength});
}

std::optional<Asker> CSampleDLLDlg::SenderOf(HANDLE message) const {
  DWORD process = 0;
  DWORD user = 0;
  // A process id of 0 counts as no sender.
  if (!RtouGetMessageSender(server_, message, &process, &user) || process == 0) return std::nullopt;
  // The sender waits for this answer, so it still runs as itself now.
  const auto started = process::ProcessStartTime(static_cast<pid_t>(process));
  if (!started) return std::nullopt;
  return Asker{process, user, *started};
}

void CSampleDLLDlg::OnQuestion(HANDLE message, const Asker& asker, std::span<const std::uint8_t> payload) {
  // A payload of another length, or a command other than 1, 2 and 3: no answer.
  const auto request = optui::DecodeRequest(payload);
  if (!request) {
    Close(message);
    return;
  }
  switch (request->command) {
    case optui::RequestCommand::kShow:
      Show(message, asker, *request);
      break;
    case optui::RequestCommand::kPoll:
      Poll(message, asker, *request);
      break;
    case optui::RequestCommand::kWithdraw:
      Withdraw(message, asker, *request);
      break;
  }
  // Every handler has already answered where it answers, so closing last keeps the reply ahead of
  // the close.
  Close(message);
}

void CSampleDLLDlg::Show(HANDLE message, const Asker& asker, const optui::OptUiRequest& request) {
  // An asker has one question per printer at a time: an older one of its
  // own is one it no longer waits for, and its answer is nobody's.
  while (const auto older = slots_.Match(request, asker)) Discard(*older);
  const auto slot = slots_.FirstFree();
  const auto templateId = TemplateForKind(request.dialogKind);
  // With all slots in use or an unknown dialog kind, no answer is sent; OnQuestion still closes
  // the message.
  if (!slot || !templateId) return;
  HWND dialog = CreateDialogIndirectParamW(ListenerInstance(), FindTemplate(*templateId), window_, &QuestionProcedure,
                                           reinterpret_cast<LPARAM>(this));
  if (dialog == nullptr) return;
  slots_.Fill(*slot, dialog, request, asker);
  // The slot is filled before kFillQuestion is sent, because OnFill finds its texts by looking up
  // the dialog handle in the slots.
  SendMessageW(dialog, kFillQuestion, 0, 0);
  // The reply (0, 0) tells the asker that the question is shown but not answered yet.
  Answer(message, 0, 0);
}

void CSampleDLLDlg::Poll(HANDLE message, const Asker& asker, const optui::OptUiRequest& request) {
  const auto slot = slots_.Match(request, asker);
  if (!slot) return;
  OptUiDialogSlot& s = slots_[*slot];
  // While the dialog is open the reply is (0, 0). Once answered, the slot is freed and the reply
  // is (1, answer), so a second poll finds no match and gets no answer.
  if (!s.answered) {
    Answer(message, 0, 0);
    return;
  }
  const std::int32_t answer = s.answer;
  s = OptUiDialogSlot{};
  Answer(message, 1, answer);
}

void CSampleDLLDlg::Withdraw(HANDLE message, const Asker& asker, const optui::OptUiRequest& request) {
  const auto slot = slots_.Match(request, asker);
  if (!slot) return;
  Discard(*slot);
  Answer(message, 0, 0);
}

void CSampleDLLDlg::Discard(std::size_t index) {
  OptUiDialogSlot& s = slots_[index];
  HWND dialog = s.dialog;
  s = OptUiDialogSlot{};
  if (dialog != nullptr && IsWindow(dialog)) DestroyWindow(dialog);
}

void CSampleDLLDlg::DropQuestionsOfEndedAskers() {
  for (std::size_t i = 0; i < kSlotCount; ++i) {
    const OptUiDialogSlot& s = slots_[i];
    // The asker is matched by both id and start time, so a question stays only while that same
    // process runs.
    if (s.inUse && !process::IsStillRunning({static_cast<pid_t>(s.asker.process), s.asker.startTime})) Discard(i);
  }
}

void CSampleDLLDlg::Answer(HANDLE message, std::uint32_t answered, std::int32_t answer) {
  const auto bytes = optui::EncodeReply({answered, answer});
  RtouResponseMessage(server_, message, bytes.data(), static_cast<DWORD>(bytes.size()));
}

void CSampleDLLDlg::Close(HANDLE message) { RtouCloseMessage(server_, message); }

INT_PTR CSampleDLLDlg::QuestionProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
    return TRUE;
  }
  CSampleDLLDlg* self = ObjectOf(dialog);
  if (self == nullptr) return FALSE;
  // kFillQuestion is sent once by Show, right after the slot is filled.
  if (message == kFillQuestion) {
    self->OnFill(dialog);
    return TRUE;
  }
  if (message == WM_COMMAND) {
    // Every other command, Escape's cancel among them, is ignored.
    self->OnQuestionCommand(dialog, CommandId(wParam));
    return TRUE;
  }
  return FALSE;
}

void CSampleDLLDlg::OnFill(HWND dialog) {
  const auto slot = slots_.OfDialog(dialog);
  if (!slot) return;
  const OptUiDialogSlot& s = slots_[*slot];
  SetDlgItemTextW(dialog, kPrinterLineText, s.printerLine.c_str());
  SetDlgItemTextW(dialog, kStatusLineText, s.statusLine.c_str());
  SetDlgItemTextW(dialog, kMessageText, s.message.c_str());
  ShowWindow(dialog, SW_SHOW);
}

void CSampleDLLDlg::OnQuestionCommand(HWND dialog, int id) {
  std::int32_t answer = 0;
  // Only these three buttons give an answer; any other id leaves the dialog open.
  if (id == kRetryButton) {
    answer = optui::kAnswerRetry;
  } else if (id == kCancelButton) {
    answer = optui::kAnswerCancel;
  } else if (id == kIgnoreButton) {
    answer = optui::kAnswerIgnore;
  } else {
    return;
  }
  const auto slot = slots_.OfDialog(dialog);
  if (!slot) return;
  OptUiDialogSlot& s = slots_[*slot];
  s.answer = answer;
  s.answered = true;
  // The slot stays in use, marked answered, until Poll collects it. Its dialog handle is cleared
  // so that a later Discard does not destroy a window that is already gone.
  s.dialog = nullptr;
  DestroyWindow(dialog);
}

}  // namespace zk::optionui
