// The install side of the wizard (CIWzMain): its runner shows the input
// wizard (CIWzSheet) on the caller's thread and, after Finish there, the
// progress sheet while InstallWorker runs the install sequence.
//
// The runner (install_run.cpp) belongs with the pages; the sequence and its
// steps (RunSequence, InstallWorker) with the install engine.
#pragma once

#include "setup/wizard/progress_sheet.h"

namespace zk::setup {

class CIWzSheet;

class CIWzMain {
 public:
  CIWzMain() = default;
  virtual ~CIWzMain() = default;
  CIWzMain(const CIWzMain&) = delete;
  CIWzMain& operator=(const CIWzMain&) = delete;

  // 1 when the user finished the input wizard and the progress sheet was
  // closed; 0 when the input wizard was cancelled (or could not be shown).
  int Run(HWND parent);
  // 1 when the sequence completed, or was cancelled with the final text
  // shown; 0 when a step failed.
  int RunSequence();

  // Both live in Run's frame for the duration of the run.
  CIWzSheet* inputSheet = nullptr;
  CPrgSheet* progressSheet = nullptr;
  CPrgGuide progressPage;
  int cancelled = 0;
};

// The worker's thread function: waits for the progress page, then runs
// the sequence; its result is not used.
DWORD InstallWorker(CIWzMain& engine);

}  // namespace zk::setup
