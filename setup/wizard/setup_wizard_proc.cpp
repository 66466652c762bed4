// The wizard library's one export. ZK_WIZARD_ENGLISH picks the x86 build
// (ZKSetupW: English texts, its own support library); without it the x64
// build (ZKSetupW64: Japanese).
#include "platform/loader/loader.h"
#include "product/product_build.h"
#include "setup/wizard/wizard_entry.h"

#include <cstdint>

extern "C" __attribute__((visibility("default"))) std::int32_t SetupWizardProc(HWND parent, std::int32_t mode,
                                                                              std::int32_t /*unused*/) {
  using namespace zk::setup;
#ifdef ZK_WIZARD_ENGLISH
  static const WizardBuild build{kEnglishWizard, zk::product::CurrentBuild().files.setupSupportX86};
#else
  static const WizardBuild build{kJapaneseWizard, zk::product::CurrentBuild().files.setupSupportX64};
#endif
  // Nothing is thrown across the export: a failure (no memory, no thread
  // for the worker) is a wizard that did not run to its end.
  try {
    const auto path = zk::loader::ModulePathOf(reinterpret_cast<const void*>(&SetupWizardProc));
    if (!path) return 0;
    return RunSetupWizard(build, *path, parent, mode);
  } catch (...) {
    return 0;
  }
}
