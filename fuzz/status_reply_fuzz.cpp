// A status reply's body as the status monitor's poll decodes it, and the
// texts it then shows: the condition item, the code's severity and message
// (also as the printer's sense bytes of an error reply), and the state
// caption. Nothing may be read past the body (the sanitizers watch).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "statusmonitor/status_caption.h"
#include "statusmonitor/status_poll.h"
#include "statusmonitor/status_table.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zk::statmon;
  // An exact-size copy, so a read past the body is a sanitizer report.
  const std::vector<std::uint8_t> body(data, data + size);
  const auto decoded = DecodeConditionItem(body);
  if (decoded) {
    Check(size >= 4 && body[0] == 1);
    Check(decoded->status <= 0);
    Check(decoded->status == 0 ? decoded->condition == body[3] : decoded->condition == 0);
  }
  MonitorState state;
  state.printerCount = size % 2;
  if (size >= 8) {
    std::int32_t code = 0;
    std::int32_t netError = 0;
    std::memcpy(&code, body.data(), sizeof code);
    std::memcpy(&netError, body.data() + 4, sizeof netError);
    state.currentStatus = code;
    state.netError = netError;
    const StatusSeverity severity = SeverityOf(code);
    Check(severity >= 0 && severity <= kSeverityErrorBox);
    (void)MessageOf(code, netError);
  } else if (decoded) {
    state.currentStatus = decoded->status;
    state.currentCondition = decoded->condition;
  }
  Check(!CaptionOf(state).text.empty());
  return 0;
}
