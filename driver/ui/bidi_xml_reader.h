// Reading the printer's bidi XML: a change notification ("bidi:Notification",
// each "schema" element one value) or a schema description ("bidi:Schema",
// nested properties with their values).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "driver/ui/bidi_schema_entry.h"

namespace zk::ui {

// At most kBidiEntryCapacity entries, in document order; none for text that
// does not load, has a DOCTYPE, or has another root element.
std::vector<BidiSchemaEntry> ParseBidiXml(std::u16string_view text);

// A decimal number as the reader takes it: leading white space, a sign, the
// digits up to the first other character (none: 0). A number beyond 32 bits
// saturates.
std::int32_t ReadDecimal(std::u16string_view text);

}  // namespace zk::ui
