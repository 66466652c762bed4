// The dump line of one spool record.
#pragma once

#include <optional>
#include <string>

#include "spoolstream/spool_reader.h"

namespace zk::spooldump {

// Card data (magnetic tracks, IC and user-hook data) is personal data: by
// default a data record shows only its digest, its bytes only when asked.
enum class DataDisplay { kDigest, kBytes };

// "[offset] NAME length=N params=A,B,C" followed by the payload's fields;
// nullopt when the payload is malformed for its type.
std::optional<std::string> FormatRecord(const spool::SpoolRecordView& record,
                                        DataDisplay data = DataDisplay::kDigest);

}  // namespace zk::spooldump
