// The wizard library's one application object: the model and the support
// library of the running SetupWizardProc call, and the build's resources.
// The pointers are set for the duration of one call; every page and engine
// reaches the model and the library through them.
#pragma once

#include "setup/wizard/setup_info.h"
#include "setup/wizard/setup_support.h"
#include "setup/wizard/wizard_texts.h"

#include <string>

namespace zk::setup {

class CQLSetupApp {
 public:
  SetupInfo* setupInfo = nullptr;
  SetupSupportLibrary* supportLibrary = nullptr;
  // The build's texts; Japanese until an entry says otherwise.
  const WizardLanguage* language = &kJapaneseWizard;

  const WizardLanguage& Texts() const { return *language; }
  // String `id` with its "%s" replaced by the product name.
  std::u16string ProductString(int id) const;
};

CQLSetupApp& TheApp();

}  // namespace zk::setup
