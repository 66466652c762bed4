/*
 * Puts the product name in place of a text's first "%s" (nothing when no model is set) and holds
 * the one application object.
 */
#include "setup/wizard/setup_app.h"

namespace zk::setup {

std::u16string CQLSetupApp::ProductString(int id) const {
  std::u16string text(Texts().String(id));
  const auto at = text.find(u"%s");
  if (at != std::u16string::npos) {
    text.replace(at, 2, setupInfo != nullptr ? setupInfo->ProductName() : std::u16string());
  }
  return text;
}

CQLSetupApp& TheApp() {
  static CQLSetupApp app;
  return app;
}

}  // namespace zk::setup
