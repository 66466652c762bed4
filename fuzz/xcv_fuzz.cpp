// Xcv commands with arbitrary inputs and sizes, run by the monitor's own Xcv
// entry points over the sysroot's registry: the first byte picks the command
// (or takes a name from the input), the second the handle (monitor or port)
// and the access, the next two the output size. The input and output are
// exactly the sizes given, so a read or write past them is caught.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_sysroot.h"
#include "platform/registry/reg_key.h"
#include "platform/spooler/monitor_host.h"
#include "platform/sysroot/sysroot.h"
#include "portmon/monitor/monitor_calls_internal.h"
#include "portmon/monitor/port_property.h"

namespace {

using namespace zk;

MONITOR2* gTable = nullptr;
HANDLE gMonitor = nullptr;
MONITORINIT gInit{};
registry::RegKey gRoot;

std::vector<std::uint8_t> PortOne() {
  const auto config = portmon::EncodeXcvPortConfig({u"P1", portmon::PortProperty()});
  return std::vector<std::uint8_t>(config->begin(), config->end());
}

DWORD Run(const char16_t* object, ACCESS_MASK access, const std::u16string& command, std::vector<std::uint8_t> input,
          DWORD outputSize) {
  HANDLE xcv = nullptr;
  if (!gTable->pfnXcvOpenPort(gMonitor, object, access, &xcv)) std::abort();
  std::vector<std::uint8_t> output(outputSize);
  DWORD needed = 0;
  const DWORD status = gTable->pfnXcvDataPort(xcv, command.c_str(), input.empty() ? nullptr : input.data(),
                                              static_cast<DWORD>(input.size()),
                                              output.empty() ? nullptr : output.data(), outputSize, &needed);
  if (!gTable->pfnXcvClosePort(xcv)) std::abort();
  return status;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zk::fuzz::UseFuzzSysroot("xcv-fuzz");
  if (gRoot.Create(HKEY_LOCAL_MACHINE, std::u16string(spooler::kMonitorsKey) + u"\\Fuzz", KEY_ALL_ACCESS) != 0) {
    std::abort();
  }
  gInit = MONITORINIT{sizeof(MONITORINIT), nullptr, gRoot.Get(), &spooler::MonitorRegistryCallbacks(), TRUE, nullptr};
  gTable = portmon::InitializeMonitor(&gInit, &gMonitor);
  if (gTable == nullptr) std::abort();
  if (Run(nullptr, SERVER_ACCESS_ADMINISTER, u"AddPort", PortOne(), 0) != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  static const char16_t* const kCommands[] = {u"AddPort",   u"DeletePort", u"ConfigPort", u"GetConfigInfo",
                                             u"MonitorUI", u"CleanupPort"};
  const std::uint8_t pick = data[0];
  const std::uint8_t handle = data[1];
  const DWORD outputSize = static_cast<DWORD>(data[2] | (data[3] << 8)) % 1024;
  const std::vector<std::uint8_t> input(data + 4, data + size);
  std::u16string command;
  if (pick < 6 * 40) {
    command = kCommands[pick % 6];
  } else {
    for (std::size_t i = 0; i + 1 < input.size() && i < 40; i += 2) {
      command.push_back(static_cast<char16_t>(input[i] | (input[i + 1] << 8)));
    }
    command = command.substr(0, command.find(u'\0'));
  }
  const ACCESS_MASK access = SERVER_ACCESS_ENUMERATE | ((handle & 1) ? SERVER_ACCESS_ADMINISTER : 0);
  const DWORD status = Run((handle & 2) ? u"P1" : nullptr, access, command, input, outputSize);
  // Back to the one port P1, so the registry does not grow from run to run.
  if (command == u"AddPort" && status == 0) {
    const auto added = portmon::DecodeXcvPortConfig(input);
    std::vector<std::uint8_t> name(236, 0);
    for (std::size_t i = 0; added && i < added->portName.size(); ++i) {
      name[2 * i] = static_cast<std::uint8_t>(added->portName[i]);
      name[2 * i + 1] = static_cast<std::uint8_t>(added->portName[i] >> 8);
    }
    if (Run(nullptr, SERVER_ACCESS_ADMINISTER, u"DeletePort", name, 0) != 0) __builtin_trap();
  }
  Run(nullptr, SERVER_ACCESS_ADMINISTER, u"AddPort", PortOne(), 0);
  return 0;
}
