/*
 * Runs one call of the wizard. It loads the support library, then the setup-information file named
 * in the build's language texts, and publishes both on the application object. It then hands the
 * parent window to the install or the uninstall engine. If either load fails, it shows an error
 * box and returns 0.
 */
#include "setup/wizard/wizard_entry.h"

#include "platform/windows/shell_notify.h"
#include "setup/wizard/install_main.h"
#include "setup/wizard/page_texts.h"
#include "setup/wizard/setup_app.h"
#include "setup/wizard/uninstall_main.h"

#include <memory>

namespace zk::setup {
namespace {

// The entry's two failures, with the launcher window's title as caption.
std::int32_t Refuse(HWND parent, int textId) {
  const std::u16string title = WindowText(parent);
  const std::u16string text(TheApp().Texts().String(textId));
  MessageBeep(0xFFFFFFFF);
  MessageBoxW(parent, text.c_str(), title.c_str(), MB_ICONERROR);
  return 0;
}

// The application object's pointers for one call.
class CallScope {
 public:
  // Sets the language for the call. On every return the destructor clears the library and model
  // pointers, which point at locals of RunSetupWizard; the language stays set.
  CallScope(const WizardLanguage& language) { TheApp().language = &language; }
  ~CallScope() {
    TheApp().setupInfo = nullptr;
    TheApp().supportLibrary = nullptr;
  }
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;
};

}  // namespace

std::int32_t RunSetupWizard(const WizardBuild& build, std::u16string_view wizardPath, HWND parent,
                            std::int32_t mode) {
  if (parent == nullptr) return 0;
  CallScope scope(build.language);
  SetupSupportLibrary support;
  if (!support.Load(wizardPath, build.supportLibrary)) return Refuse(parent, text::kNoSupportLibrary);
  TheApp().supportLibrary = &support;
  const std::u16string fileName(TrimSpace(build.language.String(text::kSetupFile)));
  auto info = std::make_unique<SetupInfo>(std::u16string(wizardPath));
  // The model is loaded for the OS code the support library reports; any result but 1 is a
  // failure.
  if (info->Load(static_cast<std::uint32_t>(support.GetOsCode()), fileName) != 1) {
    info->Clear();
    return Refuse(parent, text::kBadSetupFile);
  }
  TheApp().setupInfo = info.get();
  std::int32_t result = 0;
  if (mode > 0) {
    CIWzMain engine;
    result = engine.Run(parent);
  } else {
    CUWzMain engine;
    result = engine.Run(parent);
  }
  info->Clear();
  return result;
}

}  // namespace zk::setup
