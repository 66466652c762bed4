// The dump line of one spool record.
#pragma once

#include <optional>
#include <string>

#include "driver/graphics/stream/spool_reader.h"

namespace zk::spooldump {

// "[offset] NAME length=N params=A,B,C" followed by the payload's fields;
// nullopt when the payload is malformed for its type.
std::optional<std::string> FormatRecord(const spool::SpoolRecordView& record);

}  // namespace zk::spooldump
