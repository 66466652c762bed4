#include "tools/outsidelibs/setupsupport/support_status.h"

#include "platform/sysroot/sysroot.h"
#include "platform/win32/last_error.h"

#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace zk::setupsupport {
namespace {

// Per thread, in a table rather than in thread-local storage: the library is
// loaded and freed at run time, and dynamic thread-local blocks of a freed
// library are left to the threads that touched them. A thread's entry stays
// while the library is loaded; the callers are a wizard's few threads.
struct StatusTable {
  std::mutex lock;
  std::unordered_map<std::thread::id, Status> byThread;
};

StatusTable& Statuses() {
  static StatusTable table;
  return table;
}

void SetStatus(const Status& status) {
  StatusTable& table = Statuses();
  std::lock_guard guard(table.lock);
  table.byThread[std::this_thread::get_id()] = status;
}

std::optional<std::uint64_t> Number(const std::string& text) {
  if (text.empty()) return std::nullopt;
  try {
    std::size_t used = 0;
    const auto value = std::stoull(text, &used, 0);
    if (used != text.size()) return std::nullopt;
    return value;
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

std::filesystem::path FaultFile() { return StateFolder() / "faults"; }

std::optional<Status> Enter(int ordinal) {
  SetStatus({});
  const auto path = FaultFile();
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  std::ifstream in(path);
  std::vector<std::string> lines;
  std::optional<Status> taken;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string ordinalText, errorText, detailText, timesText;
    fields >> ordinalText >> errorText >> detailText >> timesText;
    const auto lineOrdinal = Number(ordinalText);
    const auto error = Number(errorText);
    if (!taken && lineOrdinal && error && *lineOrdinal == static_cast<std::uint64_t>(ordinal)) {
      taken = Status{static_cast<DWORD>(*error), static_cast<std::int32_t>(Number(detailText).value_or(0))};
      if (const auto times = Number(timesText)) {
        if (*times <= 1) continue;  // used up: the line goes
        lines.push_back(ordinalText + " " + errorText + " " + detailText + " " + std::to_string(*times - 1));
        continue;
      }
    }
    lines.push_back(line);
  }
  if (!taken) return std::nullopt;
  in.close();
  std::ofstream out(path, std::ios::trunc);
  for (const auto& line : lines) out << line << '\n';
  Fail(taken->error, taken->detail);
  return taken;
}

std::int32_t Fail(DWORD error, std::int32_t detail) {
  SetStatus({error, detail});
  SetLastError(error);
  return 0;
}

std::int32_t Succeed(std::int32_t detail) {
  SetStatus({0, detail});
  return 1;
}

Status LastStatus() {
  StatusTable& table = Statuses();
  std::lock_guard guard(table.lock);
  const auto found = table.byThread.find(std::this_thread::get_id());
  return found == table.byThread.end() ? Status{} : found->second;
}

}  // namespace zk::setupsupport
