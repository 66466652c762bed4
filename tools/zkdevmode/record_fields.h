// The working record as named fields, one "name = value" line each, for
// people and tests. Reserved bytes are left out; text fields show their text.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "driver/settings/devmode_layout.h"

namespace zk::tools {

std::vector<std::pair<std::string, std::string>> NamedFields(const settings::DriverSettingsRecord& record);

}  // namespace zk::tools
