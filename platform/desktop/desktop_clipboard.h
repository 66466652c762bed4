// The model's clipboard shared with the desktop's (SDL's, over the X
// server's CLIPBOARD selection): what a field of the model cuts or copies
// goes on the desktop's clipboard, and a paste in the model takes what
// another program copied since. Used on the host's thread only, where SDL
// wants its clipboard used.
#pragma once

#include "platform/windows/messages.h"

#include <optional>
#include <string>
#include <utility>

namespace zk::desktop {

class DesktopClipboard {
 public:
  // The model's clipboard changed: its text goes on the desktop's.
  void Publish();
  // Before a paste: the desktop's text where another program put it there
  // since the two were last alike, with the model's clipboard count now, to
  // be offered to the model (OfferClipboardText) just before the paste runs
  // there: a copy in the model meanwhile is newer and stays.
  std::optional<std::pair<std::u16string, DWORD>> ForPaste();

 private:
  DWORD published_ = 0;
  // The model's clipboard count once it has taken the desktop's text last
  // offered.
  DWORD taken_ = 0;
  // The text last put on the desktop's clipboard or taken from it (UTF-8).
  std::string exchanged_;
};

}  // namespace zk::desktop
