// The body of the wizard's export SetupWizardProc, shared by its builds.
#pragma once

#include "platform/windows/dialogs.h"
#include "setup/wizard/wizard_texts.h"

#include <cstdint>
#include <string_view>

namespace zk::setup {

struct WizardBuild {
  const WizardLanguage& language;
  std::u16string_view supportLibrary;  // file name without ".DLL"
};

// `wizardPath`: the wizard library's Windows path. Mode above 0 installs,
// 0 or below uninstalls. 1 when the user finished the input wizard and the
// engine ran to its end; 0 otherwise.
std::int32_t RunSetupWizard(const WizardBuild& build, std::u16string_view wizardPath, HWND parent, std::int32_t mode);

}  // namespace zk::setup
