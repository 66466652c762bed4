// The printer manager's client requests: any type and size, with any reply
// capacity. Input: two bytes of reply capacity, then the request. The reply
// buffer is exactly that long (ASan sees a write beyond it) and the answer
// must never claim more than it.
#include "fuzz/fuzz_sysroot.h"
#include "platform/spooler/printer_admin.h"
#include "platform/sysroot/sysroot.h"
#include "portmon/runtime/printer_manager.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

// Registrations pile up; a fresh manager now and then keeps memory flat.
constexpr int kInputsPerManager = 4096;

std::unique_ptr<COUPM_PrinterManager> manager;
int inputs = 0;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zk::fuzz::UseFuzzSysroot("client-fuzz");
  zk::spooler::PrinterSetup printer;
  printer.name = u"Card A";
  printer.driver = u"Driver A";
  zk::spooler::DriverSetup driver;  // the spooler takes no printer of a driver it lacks
  driver.name = *printer.driver;
  zk::spooler::AddPrinterDriver(driver);
  zk::spooler::AddPrinter(printer);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  if (inputs++ % kInputsPerManager == 0) manager = std::make_unique<COUPM_PrinterManager>(u"Driver A", nullptr, nullptr);
  const DWORD capacity = static_cast<DWORD>(data[0] | (data[1] << 8)) % 1100;
  std::vector<BYTE> request(data + 2, data + size);
  auto reply = std::make_unique<BYTE[]>(capacity == 0 ? 1 : capacity);
  DWORD length = 0;
  const BOOL ok = manager->ProcessClientMsg(request.empty() ? nullptr : request.data(),
                                            static_cast<DWORD>(request.size()), reply.get(), capacity, &length);
  if (ok && length > capacity) std::abort();
  return 0;
}
