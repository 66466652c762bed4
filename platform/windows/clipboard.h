// The clipboard's text, one for the process as the system has one for the
// session, and the messages by which a field cuts, copies, pastes and
// clears its selection. The desktop host shares it with the desktop's own
// clipboard, so that text copies to and from other programs.
#pragma once

#include "platform/windows/messages.h"

#include <optional>
#include <string>

inline constexpr UINT WM_CUT = 0x0300;
inline constexpr UINT WM_COPY = 0x0301;
inline constexpr UINT WM_PASTE = 0x0302;
inline constexpr UINT WM_CLEAR = 0x0303;

namespace zk::windows {

// The clipboard's text; nullopt while it holds none.
std::optional<std::u16string> ClipboardText();
// Puts `text` on the clipboard, in place of what it held.
void SetClipboardText(std::u16string text);
// Counts every change of the clipboard, as GetClipboardSequenceNumber does.
DWORD ClipboardSequence();
// Puts `text` on the clipboard unless it has changed since it counted
// `sequence`: the newer text stays. Whether `text` went on.
bool OfferClipboardText(std::u16string text, DWORD sequence);

}  // namespace zk::windows
