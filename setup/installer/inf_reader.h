// The information file: where the program finds it, and the install plan it
// makes together with the registry.
#pragma once

#include "setup/installer/install_plan.h"

#include <optional>
#include <string_view>

namespace zk::installer {

// Sets plan.infPath and plan.infFileName: the base path with extension INF;
// when that file does not exist, the language's suffix (text 37, e.g.
// "installJ.INF") in place of the extension; when that does not exist
// either, the English one.
void LocateInfFile(InstallPlan& plan, std::string_view basePath, Language language);

// Reads the information file and the registry into the plan. On failure the
// plan is left partly filled and the program shows the failure and ends.
std::optional<PlanFailure> ReadInstallInf(InstallPlan& plan);

}  // namespace zk::installer
