// Xcv commands with arbitrary inputs and sizes, through the spooler's Xcv
// channel to the real monitor library: the first byte picks the command (or
// takes a name from the input), the second the handle (monitor or port) and
// the access, the next two the output size. The monitor must answer without
// reading or writing past the buffers it is given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/spooler/monitor_host.h"
#include "platform/spooler/spooler.h"
#include "platform/sysroot/sysroot.h"
#include "portmon/monitor/port_property.h"
#include "product/product_build.h"

namespace {

const std::u16string kMonitor(zk::product::CurrentBuild().tcpIp.monitorName);

std::vector<std::uint8_t> PortOne() {
  const auto config = zk::portmon::EncodeXcvPortConfig({u"P1", zk::portmon::PortProperty()});
  return std::vector<std::uint8_t>(config->begin(), config->end());
}

DWORD Administer(const char16_t* command, std::vector<std::uint8_t> input) {
  const std::u16string object = u",XcvMonitor " + kMonitor;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  HANDLE xcv = nullptr;
  if (!OpenPrinterW(object.c_str(), &xcv, &defaults)) std::abort();
  DWORD needed = 0, status = 0;
  XcvDataW(xcv, command, input.data(), static_cast<DWORD>(input.size()), nullptr, 0, &needed, &status);
  ClosePrinter(xcv);
  return status;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/zk-xcv-fuzz-XXXXXX";
  const char* root = ::mkdtemp(pattern);
  if (root == nullptr) std::abort();
  zk::sysroot::UseRoot(root);
  const std::u16string library =
      u"C:\\Windows\\System32\\" + std::u16string(zk::product::CurrentBuild().files.tcpIpMonitor) + u".DLL";
  if (zk::spooler::AddMonitor(kMonitor, library) != 0) std::abort();
  // One port for the port handles and the commands that name it.
  if (Administer(u"AddPort", PortOne()) != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  static const char16_t* const kCommands[] = {u"AddPort",   u"DeletePort", u"ConfigPort", u"GetConfigInfo",
                                             u"MonitorUI", u"CleanupPort"};
  const std::uint8_t pick = data[0];
  const std::uint8_t handle = data[1];
  const DWORD outputSize = static_cast<DWORD>(data[2] | (data[3] << 8)) % 1024;
  std::vector<std::uint8_t> input(data + 4, data + size);  // exactly the size given: no slack
  std::u16string command;
  if (pick < 6 * 40) {
    command = kCommands[pick % 6];
  } else {
    for (std::size_t i = 0; i + 1 < input.size() && i < 40; i += 2) {
      command.push_back(static_cast<char16_t>(input[i] | (input[i + 1] << 8)));
    }
    command = command.substr(0, command.find(u'\0'));
  }
  const bool administer = (handle & 1) != 0;
  const std::u16string object = (handle & 2) ? u",XcvPort P1" : u",XcvMonitor " + kMonitor;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, administer ? SERVER_ACCESS_ADMINISTER : SERVER_ACCESS_ENUMERATE};
  HANDLE xcv = nullptr;
  if (!OpenPrinterW(object.c_str(), &xcv, &defaults)) return 0;  // P1 deleted meanwhile
  std::vector<std::uint8_t> output(outputSize);
  DWORD needed = 0, status = 0;
  XcvDataW(xcv, command.c_str(), input.empty() ? nullptr : input.data(), static_cast<DWORD>(input.size()),
           output.empty() ? nullptr : output.data(), outputSize, &needed, &status);
  ClosePrinter(xcv);
  // Back to the one port P1, so the registry does not grow from run to run.
  if (command == u"AddPort" && status == 0) {
    const auto added = zk::portmon::DecodeXcvPortConfig(input);
    std::vector<std::uint8_t> name(236, 0);
    for (std::size_t i = 0; added && i < added->portName.size(); ++i) {
      name[2 * i] = static_cast<std::uint8_t>(added->portName[i]);
      name[2 * i + 1] = static_cast<std::uint8_t>(added->portName[i] >> 8);
    }
    Administer(u"DeletePort", name);
  }
  Administer(u"AddPort", PortOne());
  return 0;
}
