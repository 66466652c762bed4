// The product's package installed by the install engine, as a user would
// choose it: the model's printer on the TCP/IP monitor's FILE port (which
// the caller has made), no restart.
#pragma once

#include "setup/wizard/engine_text_ids.h"
#include "setup/wizard/install_steps.h"
#include "setup/wizard/wizard_texts.h"
#include "tests/setup/package_names.h"
#include "tests/setup/scripted_install_ui.h"

#include <gtest/gtest.h>

#include <string_view>

namespace zk::setup::engine_test {

// The package's TCP/IP monitor installed, the printer on the FILE port.
inline InstallChoices PackageChoices(int modelRow, std::u16string_view printer) {
  InstallChoices choices;
  choices.modelRow = modelRow;
  choices.monitorRow = kTcpRow;
  choices.printerName = printer;
  choices.monitorName = kTcpMonitor;
  choices.portName = kFilePort;
  return choices;
}

inline void InstallPackage(SetupInfo& info, const SetupSupportLibrary& library, int modelRow,
                           std::u16string_view printer) {
  ASSERT_EQ(info.Load(static_cast<std::uint32_t>(library.GetOsCode()), u"ZKSetup.ini"), 1);
  ScriptedUi ui;
  ui.answers[text::kRestartNow] = 7;
  InstallSequence sequence(ui, info, library, PackageChoices(modelRow, printer));
  ASSERT_EQ(sequence.RunSequence(), 1);
  ASSERT_EQ(ui.StatusIds().back(), text::kInstallDone);
}

}  // namespace zk::setup::engine_test
