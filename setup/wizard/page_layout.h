// The frame every wizard page shares: 286 by 190 dialog units without a
// title, the build's dialog font at 9 points, and the disabled owner-drawn
// logo button 2001 at 10, 10, 80, 100.
#pragma once

#include "platform/windows/dialogs.h"

#include <string_view>

namespace zk::setup {

DialogTemplate PageFrame(bool withLogo = true);
// A page's sunken hint line at 10, 160, 270, 20, with the build's text.
DialogItem HintItem(int id);
// A control of the template; its text from the build's control texts when
// `text` is empty.
DialogItem PageItem(ControlClass kind, int id, DWORD style, int x, int y, int cx, int cy,
                    std::u16string_view text = {});

}  // namespace zk::setup
