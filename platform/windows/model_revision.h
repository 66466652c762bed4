// A counter of the UI model's visible changes (windows made, destroyed,
// shown, hidden, enabled, retitled; controls' items, selections and checks),
// so that a picture of the model can be redrawn only when it may differ.
#pragma once

#include <cstdint>

namespace zk::windows {

std::uint64_t ModelRevision();
void NoteModelChange();

}  // namespace zk::windows
