/*
 * Binds the printer access libraries by the installation's file names, repeats USB calls while
 * they answer with a positive result, and frames one network exchange. NetExchange's constructor
 * writes the connect's result and error into the monitor state, and its destructor closes whatever
 * handle the connect left. Waits go through the Waiter, so ClockWaiter serves where no window
 * runs.
 */
#include "statusmonitor/printer_access.h"

#include <string>

#include "platform/clock/clock.h"
#include "product/product_build.h"

namespace zk::statmon {
namespace {

constexpr std::uint32_t kOneSecondMs = 1000;


}  // namespace

void ClockWaiter::WaitOneSecond() { CurrentClock().Sleep(kOneSecondMs); }

// The USB library cannot work without its port manager, so a missing port
// manager counts as a missing USB library.
LibraryNames LibraryNames::Installed() {
  const auto& files = product::CurrentBuild().files;
  return {std::u16string(files.usbLibraryX86), std::u16string(files.usbPortManagerX86),
          std::u16string(files.networkLibraryX86), std::u16string(files.certificateConverter),
          std::u16string(files.colourAdvisor.begin(), files.colourAdvisor.end())};
}

PrinterAccess::PrinterAccess(Waiter& waiter, const LibraryNames& names)
    : waiter_(waiter),
      usb_(names.usb, {names.usbPortManager}),
      net_(names.net),
      certConverter_(names.certConverter),
      colourAdvisor_(names.colourAdvisor) {}

ResultCode PrinterAccess::RetryUsb(const std::function<ResultCode()>& call) {
  ResultCode result = kResultSuccess;
  // A zero or negative result stops at once. Three positive results make three calls and three
  // waits, the last wait coming after the final try, and the third result is returned.
  for (int attempt = 0; attempt < kUsbTries; ++attempt) {
    result = call();
    if (result <= 0) break;
    waiter_.WaitOneSecond();
  }
  return result;
}

NetExchange::NetExchange(PrinterAccess& access, MonitorState& state)
    : close_(ZK_STATMON_ENTRY(access.Net(), P_Close)) {
  state.netLastResult = ZK_STATMON_ENTRY(access.Net(), P_Connect)(&handle_, kDatagramMode, &state.netError,
                                                                    state.netAddress.data(), request_, 0);
}

NetExchange::~NetExchange() {
  std::int32_t closeOut = 0;
  close_(handle_, &closeOut);
}

}  // namespace zk::statmon
