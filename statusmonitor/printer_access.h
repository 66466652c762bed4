// The status monitor's access to printers: the printer access libraries and
// the outside colour advisor bound by name, the retry rule of the USB calls
// that may answer try again, and the frame of one datagram exchange with a
// network printer. Every call
// runs on the window's thread; a library that cannot be bound surfaces as
// LibraryMissing or EntryMissing for the caller to react to.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "printeraccess/common/result_code.h"
#include "printeraccess/netlib/netlib_exports.h"
#include "printeraccess/usblib/usblib_exports.h"
#include "statusmonitor/library_binding.h"
#include "statusmonitor/monitor_state.h"

namespace zk::statmon {

// How the program waits while a printer call repeats: the window's messages
// keep running.
class Waiter {
 public:
  virtual ~Waiter() = default;
  // Returns after about one second.
  virtual void WaitOneSecond() = 0;
  // Runs the messages already waiting.
  virtual void ProcessMessages() = 0;
};

// Waits through the current clock, with no window (tests of the printer
// procedures, tools).
class ClockWaiter final : public Waiter {
 public:
  void WaitOneSecond() override;
  void ProcessMessages() override {}
};

inline constexpr int kUsbTries = 3;
inline constexpr std::uint32_t kReplyTimeoutMs = 300;
inline constexpr std::uint32_t kRequestBufferSize = 513;
inline constexpr std::uint32_t kReplyBodySize = 513;
inline constexpr std::int32_t kDatagramMode = 1;

// The libraries' names: the installation's by default.
struct LibraryNames {
  std::u16string usb;
  std::u16string usbPortManager;
  std::u16string net;
  std::u16string certConverter;
  std::u16string colourAdvisor;  // outside the system
  static LibraryNames Installed();
};

class PrinterAccess {
 public:
  explicit PrinterAccess(Waiter& waiter, const LibraryNames& names = LibraryNames::Installed());

  BoundLibrary& Usb() { return usb_; }
  BoundLibrary& Net() { return net_; }
  BoundLibrary& CertConverter() { return certConverter_; }
  BoundLibrary& ColourAdvisor() { return colourAdvisor_; }
  Waiter& Wait() { return waiter_; }

  // Up to kUsbTries tries; a positive result is followed by a one-second
  // wait and the next try, anything else ends the tries. The last result.
  ResultCode RetryUsb(const std::function<ResultCode()>& call);

 private:
  Waiter& waiter_;
  BoundLibrary usb_;
  BoundLibrary net_;
  BoundLibrary certConverter_;
  BoundLibrary colourAdvisor_;
};

// A library function by its exported name, typed by its declaration.
#define ZK_STATMON_ENTRY(library, function) (library).Entry<decltype(&function)>(#function)

// One datagram exchange with the selected network printer: connected on
// construction (the result in netLastResult; a failed connect leaves no
// handle, and the next call reports the library's invalid argument), closed
// in every case on destruction.
class NetExchange {
 public:
  NetExchange(PrinterAccess& access, MonitorState& state);
  ~NetExchange();
  NetExchange(const NetExchange&) = delete;
  NetExchange& operator=(const NetExchange&) = delete;

  NetConnectionHandle Handle() const { return handle_; }
  std::uint8_t* Request() { return request_; }
  std::uint8_t* Body() { return body_; }

 private:
  decltype(&P_Close) close_;
  NetConnectionHandle handle_ = nullptr;
  std::uint8_t request_[kRequestBufferSize] = {};
  std::uint8_t body_[kReplyBodySize] = {};
};

}  // namespace zk::statmon
