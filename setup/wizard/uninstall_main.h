// The removal side of the wizard (CUWzMain): its runner shows the uninstall
// wizard (CUWzSheet) on the caller's thread and, after Finish there, the
// progress sheet while UninstallWorker runs the uninstall sequence.
#pragma once

#include "setup/wizard/progress_sheet.h"

namespace zk::setup {

class CUWzSheet;

class CUWzMain {
 public:
  CUWzMain() = default;
  virtual ~CUWzMain() = default;
  CUWzMain(const CUWzMain&) = delete;
  CUWzMain& operator=(const CUWzMain&) = delete;

  // 1 when the user finished the uninstall wizard and the progress sheet
  // was closed; 0 otherwise.
  int Run(HWND parent);
  // 1 when the sequence ended with the final text, 0 when a step failed.
  int RunSequence();

  // Both live in Run's frame for the duration of the run.
  CUWzSheet* inputSheet = nullptr;
  CPrgSheet* progressSheet = nullptr;
  CPrgGuide progressPage;
  int cancelled = 0;
};

// The worker's thread function: waits for the progress page, then runs the
// sequence; its result is not used.
DWORD UninstallWorker(CUWzMain& engine);

}  // namespace zk::setup
