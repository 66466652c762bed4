// The emulated printer's USB side: it stands at the other end of the USB
// device layer stand-in, on the device socket of the sysroot, and answers
// SCSI-style commands for the printer at one host adapter and target. It
// reports 0, 1 or 2 host adapters and tells every connected layer when a
// printer is plugged in or removed. One thread serves every layer.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "emulator/printer_model.h"
#include "emulator/printer_state.h"
#include "emulator/usb_faults.h"
#include "platform/posix/unique_fd.h"
#include "platform/usbdev/usb_wire.h"

namespace zk::emu {

// Operation codes the front answers.
inline constexpr std::uint8_t kOpTestUnitReady = 0x00;
inline constexpr std::uint8_t kOpRequestSense = 0x03;
inline constexpr std::uint8_t kOpInquiry = 0x12;

// The sense of a command the printer does not know: illegal request,
// invalid command operation code.
inline constexpr std::uint32_t kInvalidOpcodeSense = 0x052000;

struct UsbOptions {
  std::filesystem::path socket;  // empty: the current sysroot's device socket
  std::uint8_t adapters = 1;     // 0, 1 or 2
  std::uint8_t hostAdapter = 0;  // where the printer is
  std::uint8_t target = 0;
  std::string name = "ZK-710";  // the product text of the INQUIRY data
  std::vector<UsbFault> faults;
  PrinterSetup setup;  // what the printer starts with
  // The printer's data, shared with another front of the same printer; a
  // new one from `setup` when empty.
  std::shared_ptr<PrinterState> state;
};

class UsbPrinter {
 public:
  static std::unique_ptr<UsbPrinter> Start(UsbOptions options, std::string& problem);
  ~UsbPrinter();
  UsbPrinter(const UsbPrinter&) = delete;
  UsbPrinter& operator=(const UsbPrinter&) = delete;

  void Stop();

  // Plugs a printer in (`adapters` adapters then) or removes it (0 left).
  void Plug(std::uint8_t adapters);
  void Unplug();

  std::uint32_t Commands(std::uint8_t opcode) const;
  std::uint32_t Aborts() const { return aborts_.load(); }
  std::uint32_t AbortsOfPending() const { return abortsOfPending_.load(); }
  std::uint32_t Connections() const { return connections_.load(); }
  // Waits until `count` layers have connected, for at most `realLimit` (a
  // bound for a broken test).
  bool WaitForConnections(std::uint32_t count, std::chrono::milliseconds realLimit = std::chrono::seconds(30));

 private:
  struct Client {
    posix::UniqueFd fd;
    std::set<std::uint32_t> neverCompleting;
  };

  explicit UsbPrinter(UsbOptions options) : options_(std::move(options)) {}
  void Run();
  void Accept();
  bool Serve(Client& client);
  void Execute(Client& client, const usb::wire::Message& request);
  usb::wire::Done Answer(const usb::wire::Execute& request);
  const UsbFault* FindFault(std::uint8_t opcode, std::uint32_t occurrence) const;
  std::vector<std::uint8_t> InquiryData() const;
  void Broadcast(const usb::wire::Message& message);
  static bool SendTo(int fd, const usb::wire::Message& message);

  UsbOptions options_;
  std::filesystem::path socketPath_;
  posix::UniqueFd listener_;
  posix::UniqueFd wake_;
  std::mutex mutex_;  // clients_ and adapters_
  std::condition_variable connected_;
  std::vector<std::unique_ptr<Client>> clients_;
  std::uint8_t adapters_ = 0;
  std::map<std::uint8_t, std::uint32_t> seen_;
  mutable std::mutex seenMutex_;
  std::uint32_t pendingSense_ = 0;  // reported by the next REQUEST SENSE
  std::atomic<std::uint32_t> aborts_{0};
  std::atomic<std::uint32_t> abortsOfPending_{0};
  std::atomic<std::uint32_t> connections_{0};
  std::thread thread_;
};

}  // namespace zk::emu
