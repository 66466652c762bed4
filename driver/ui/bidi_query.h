// The printer's bidi values through the spooler's bidirectional interface,
// bound with administrator access for the length of one request.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "driver/ui/bidi_schema_entry.h"

namespace zk::ui {

// Without `entries`: the number of schema paths the printer has. With them:
// fills the paths of at most entries.size() entries, in order, stopping at
// the first result that cannot be read, and answers how many were filled.
// 0 when the printer cannot be bound or does not answer.
std::size_t BidiEnumSchema(std::u16string_view printer, std::optional<std::span<BidiSchemaEntry>> entries);

// The value of the entry's path, from the first result: true for a number
// (BIDI_INT, BIDI_FLOAT, BIDI_BOOL) or a text (BIDI_STRING, BIDI_TEXT); the
// type is stored whatever it is, and the bytes of BIDI_ENUM and BIDI_BLOB
// (at most kBidiValueBytes) too, but those answer false.
bool BidiGetValue(std::u16string_view printer, BidiSchemaEntry& entry);

}  // namespace zk::ui
