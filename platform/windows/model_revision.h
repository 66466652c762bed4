// A counter of the UI model's visible changes (windows made, destroyed,
// shown, hidden, enabled, retitled; controls' items, selections and checks),
// so that a picture of the model can be redrawn only when it may differ.
#pragma once

#include <cstdint>

namespace zk::windows {

std::uint64_t ModelRevision();
void NoteModelChange();

// Counts a change (unless told it is none) when it goes: declared before
// the lock a change is made under, it counts once the lock is let go.
class ModelChangeNote {
 public:
  explicit ModelChangeNote(bool counts = true) : counts_(counts) {}
  ModelChangeNote(const ModelChangeNote&) = delete;
  ModelChangeNote& operator=(const ModelChangeNote&) = delete;
  ~ModelChangeNote() {
    if (counts_) NoteModelChange();
  }

 private:
  bool counts_;
};

}  // namespace zk::windows
