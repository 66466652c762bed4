// The module's message texts by string id, and the message boxes that show
// them: caption the sheet's printer name, error icon, brought to the front.
#pragma once

#include <string>

#include "platform/windows/dialogs.h"

namespace zk::ui {

inline constexpr std::size_t kTextChars = 260;

inline constexpr int kMsgCopiesRange = 421;
inline constexpr int kMsgLoadQuestion = 651;
inline constexpr int kMsgSaveQuestion = 652;
inline constexpr int kMsgInvalidFile = 653;
inline constexpr int kMsgCannotCreate = 654;
inline constexpr int kMsgCannotWrite = 655;

// The text of a string id, cut to 259 characters; empty for an unknown id.
std::u16string LoadText(int id);

// An error box with the text `id`; the button pressed.
int ShowMessage(HWND owner, const std::u16string& printerName, int id);
// A Yes/No question with the text `id`.
int AskQuestion(HWND owner, const std::u16string& printerName, int id);

}  // namespace zk::ui
