// Waiting for a program the engines started (the service programs' -install
// and -remove) to end.
#pragma once

#include <sys/types.h>

namespace zk::setup {

// Waits through the current clock until the process has ended; false when
// it is still running after the limit, so a hung program cannot hold the
// wizard forever.
bool AwaitProgramEnd(pid_t pid);

}  // namespace zk::setup
