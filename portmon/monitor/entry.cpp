// The monitor library's exports: its entry, InitializePrintMonitor2 and its
// string table.
#include "platform/loader/loader.h"
#include "platform/spooler/monitor_calls.h"
#include "portmon/monitor/monitor_build.h"
#include "portmon/monitor/monitor_calls_internal.h"

#include <string>

namespace {

// Held as a static std::u16string so the pointer that kStrings takes from c_str() stays valid for
// as long as the library is loaded.
const std::u16string kPrinterPortDescription(zk::portmon::kBuild.names.portDescription);

// The {0, nullptr} row ends the table for whoever walks it from ZkStringTable.
const ZkStringResource kStrings[] = {
    {zk::portmon::kStringNullPort, u"NULL Port"},
    {zk::portmon::kStringFilePort, u"FILE Port"},
    {zk::portmon::kStringPrinterPort, kPrinterPortDescription.c_str()},
    {0, nullptr},
};

}  // namespace

// Only process attach records the module; MonitorModule later hands it to LoadStringW for the port
// descriptions.
extern "C" __attribute__((visibility("default"))) BOOL DllMain(HMODULE module, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) zk::portmon::SetMonitorModule(module);
  return TRUE;
}

extern "C" __attribute__((visibility("default"))) MONITOR2* InitializePrintMonitor2(MONITORINIT* init,
                                                                                    HANDLE* monitor) {
  return zk::portmon::InitializeMonitor(init, monitor);
}

// Returns the same static array on every call.
extern "C" __attribute__((visibility("default"))) const ZkStringResource* ZkStringTable() { return kStrings; }
