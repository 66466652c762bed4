#include "platform/desktop/desktop_clipboard.h"

#include "platform/text/utf.h"
#include "platform/windows/clipboard.h"

#include <SDL.h>

namespace zk::desktop {

void DesktopClipboard::Publish() {
  const DWORD now = windows::ClipboardSequence();
  if (now == published_) return;
  published_ = now;
  const auto text = windows::ClipboardText();
  const auto utf8 = text ? text::Utf16ToUtf8(*text) : std::nullopt;
  if (!utf8) return;
  // The desktop's own text, taken for a paste, is there already; any other
  // change goes out, the same text as before too: another program may
  // have copied since.
  if (now == taken_ && *utf8 == exchanged_) return;
  if (SDL_SetClipboardText(utf8->c_str()) == 0) exchanged_ = *utf8;
}

std::optional<std::pair<std::u16string, DWORD>> DesktopClipboard::ForPaste() {
  // What the model copied last goes out first, so that the desktop's text
  // read now is either that or newer.
  Publish();
  if (SDL_HasClipboardText() != SDL_TRUE) return std::nullopt;
  char* raw = SDL_GetClipboardText();
  const std::string utf8 = raw != nullptr ? raw : "";
  SDL_free(raw);
  if (utf8.empty() || utf8 == exchanged_) return std::nullopt;
  auto text = text::Utf8ToUtf16(utf8);
  if (!text) return std::nullopt;
  exchanged_ = utf8;
  const DWORD sequence = windows::ClipboardSequence();
  // What the model's count becomes once it takes the text.
  taken_ = sequence + 1;
  return std::pair(std::move(*text), sequence);
}

}  // namespace zk::desktop
