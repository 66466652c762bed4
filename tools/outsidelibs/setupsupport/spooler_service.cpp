#include "tools/outsidelibs/setupsupport/spooler_service.h"

#include "platform/spooler/jobs.h"
#include "platform/spooler/monitor_host.h"
#include "platform/spooler/opened_printer.h"
#include "platform/spooler/printer_admin.h"
#include "platform/spooler/spooler_store.h"
#include "platform/text/case_fold.h"
#include "tools/outsidelibs/setupsupport/support_status.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace zk::setupsupport {
namespace {

struct SpoolerState {
  bool running = true;
  std::vector<DWORD> interrupted;
};

std::filesystem::path StateFile() { return StateFolder() / "spooler"; }

SpoolerState Read() {
  SpoolerState state;
  std::ifstream in(StateFile());
  std::string word;
  if (!(in >> word)) return state;
  state.running = word != "stopped";
  for (unsigned long id; in >> id;) state.interrupted.push_back(static_cast<DWORD>(id));
  return state;
}

bool Write(const SpoolerState& state) {
  std::error_code ec;
  std::filesystem::create_directories(StateFolder(), ec);
  const auto temporary = StateFile().string() + ".new";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << (state.running ? "running" : "stopped");
    for (DWORD id : state.interrupted) out << ' ' << id;
    out << '\n';
    if (!out) return false;
  }
  std::filesystem::rename(temporary, StateFile(), ec);
  return !ec;
}

// Whether the job's level 1 status says it spools, waits or prints: a job in
// error waits for a user to restart or delete it (so does one whose process
// died), and a printed job that its printer keeps is done. False for a job
// gone meanwhile, whose fate the spooler may still tell (printed or deleted).
bool StillToPrint(HANDLE printer, DWORD id) {
  DWORD needed = 0;
  GetJobW(printer, id, 1, nullptr, 0, &needed);
  if (needed < sizeof(JOB_INFO_1W)) return false;
  std::vector<BYTE> info(needed);
  if (!GetJobW(printer, id, 1, info.data(), needed, &needed)) return false;
  JOB_INFO_1W job{};
  std::memcpy(&job, info.data(), sizeof(job));
  return (job.Status & (JOB_STATUS_ERROR | JOB_STATUS_PRINTED | JOB_STATUS_DELETED)) == 0;
}

}  // namespace

bool SpoolerRunning() { return Read().running; }

bool StopSpooler() {
  SpoolerState state = Read();
  state.running = false;
  return Write(state);
}

bool StartSpooler() {
  SpoolerState state;
  state.running = true;
  for (const auto& printer : spooler::ListPrinters()) {
    for (DWORD id : spooler::PrinterJobs(printer)) state.interrupted.push_back(id);
  }
  return Write(state);
}

bool PortServed(std::u16string_view port) {
  const auto ports = spooler::ListPorts();
  return ports && std::any_of(ports->begin(), ports->end(),
                              [&](const spooler::PortEntry& entry) { return text::EqualsNoCase(entry.name, port); });
}

bool PrinterBusy(std::u16string_view printer) {
  // Jobs on a port that no installed monitor serves are never taken up.
  const auto record = spooler::ReadPrinter(printer);
  if (!record || !record->port || !PortServed(*record->port)) return false;
  const SpoolerState state = Read();
  const spooler::OpenedPrinter handle(std::u16string(printer), PRINTER_ACCESS_USE);
  for (DWORD id : spooler::PrinterJobs(printer)) {
    if (std::find(state.interrupted.begin(), state.interrupted.end(), id) != state.interrupted.end()) continue;
    // Without a handle to ask through, every job counts.
    if (handle.Get() == nullptr || StillToPrint(handle.Get(), id)) return true;
  }
  return false;
}

}  // namespace zk::setupsupport
