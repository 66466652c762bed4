// The install and uninstall engines' status lines and questions; the
// protocol's own texts (313, 314, 316, 414) are in the pages' table.
#include "setup/wizard/wizard_texts.h"

namespace zk::setup {

std::span<const StringEntry> EngineStrings(bool /*japanese*/) { return {}; }

}  // namespace zk::setup
