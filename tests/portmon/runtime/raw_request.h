// One request written straight to the local registration pipe, as a client
// that does not go through the runtime's calls (a forger, say) would.
#pragma once

#include "portmon/runtime/message_header.h"

#include <optional>

namespace zk::test {

// The decoded answer; nullopt when the exchange failed or the answer was
// not a whole answer header.
std::optional<rt::Answer> AskRegistrationPipe(const rt::Request& request);

}  // namespace zk::test
