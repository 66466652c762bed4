// Files of the user's that the wizard replaces: kept by the installer's
// mechanism (setup/keep) in the wizard's backup folder, recorded under the
// wizard's own machine key, and put back by its uninstall once its own copy
// is gone. Files the wizard made are recorded too, so that a second
// install does not take the first one's copy for the user's.
#pragma once

#include <string>
#include <string_view>

namespace zk::setup {

inline constexpr std::u16string_view kWizardRecordKey = u"SOFTWARE\\ZK-710\\Setup";

// Before the wizard writes `target`: a file there that is neither the
// wizard's own nor kept already is kept. False (last error set) when it
// cannot be: then it must not be replaced. A file held open (a running
// program) is not kept and may be replaced at the restart.
bool KeepBeforeReplacing(const std::u16string& target);

// After the write: a success records the wizard's copy (made, or over a
// kept file); a failure forgets a copy kept for it.
void NoteWritten(const std::u16string& target, bool written);
// The same for a write that another party made (which may have failed
// half way): written when the file is not what was kept, or is there new.
void NoteWrittenIfChanged(const std::u16string& target);

// At the uninstall's end: every kept file whose path the uninstall freed
// is put back; a path still taken (another model needs the file, or its
// removal waits for a restart) keeps its record for a later uninstall.
// Made files that are gone leave the record. 1 when nothing of the user's
// was refused or failed.
int PutBackKeptFiles();

}  // namespace zk::setup
