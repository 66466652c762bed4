// The emulated printer's USB side: it stands at the other end of the USB
// device layer stand-in, on the device socket of the sysroot, and answers
// SCSI-style commands for the printer at one host adapter and target (and,
// for tests of a machine with many printers, at further addresses that
// answer alike). It reports up to kMaxUsbAdapters host adapters and tells
// every connected layer when a printer is plugged in or removed. One thread
// serves every layer.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "emulator/command_log.h"
#include "emulator/printer_model.h"
#include "emulator/printer_state.h"
#include "emulator/usb_command_set.h"
#include "emulator/usb_faults.h"
#include "platform/devices/device_database.h"
#include "platform/posix/unique_fd.h"
#include "platform/usbdev/usb_wire.h"
#include "printeraccess/common/usb_commands.h"

namespace zk::emu {

// Operation codes the tests count.
inline constexpr std::uint8_t kOpTestUnitReady = usbcmd::kTestUnitReady;
inline constexpr std::uint8_t kOpRequestSense = usbcmd::kRequestSense;
inline constexpr std::uint8_t kOpInquiry = usbcmd::kInquiry;

// A command as the printer received it: its command block and, when the
// front keeps them, its data out.
struct ReceivedUsbCommand {
  std::vector<std::uint8_t> cdb;
  std::vector<std::uint8_t> dataOut;
};

inline constexpr std::uint8_t kMaxUsbAdapters = 4;

// A further place where the printer answers.
struct UsbPlace {
  std::uint8_t hostAdapter = 0;
  std::uint8_t target = 0;
};

struct UsbOptions {
  std::filesystem::path socket;  // empty: the current sysroot's device socket
  std::uint8_t adapters = 1;     // 0 to kMaxUsbAdapters
  std::uint8_t hostAdapter = 0;  // where the printer is
  std::uint8_t target = 0;
  std::vector<UsbPlace> alsoAt;  // further places, sharing the printer's data
  std::string name = "ZK-710";  // the product text of the INQUIRY data
  std::vector<UsbFault> faults;
  PrinterSetup setup;  // what the printer starts with
  // The printer's data, shared with another front of the same printer; a
  // new one from `setup` when empty.
  std::shared_ptr<PrinterState> state;
  // Tests: keep every command's data out, in memory only (it may hold
  // secrets, so it never reaches a trace).
  bool keepReceived = false;
  std::filesystem::path logFile;  // empty: the command log stays in memory only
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
  // Adds a fault to the script while the printer runs: a test that counts a
  // command up to a point (Commands) faults one of its next occurrences.
  void AddFault(UsbFault fault);
  // The commands the printer took, in order: at least the last
  // kKeptLogEntries (data out only with keepReceived).
  std::vector<ReceivedUsbCommand> Received() const;
  PrinterState& State() { return *options_.state; }
  // Every command taken and its completion, as the network front logs its
  // messages (never their data).
  const CommandLog& Log() const { return log_; }
  std::uint32_t Aborts() const { return aborts_.load(); }
  std::uint32_t AbortsOfPending() const { return abortsOfPending_.load(); }
  std::uint32_t Connections() const { return connections_.load(); }
  // Waits until `count` layers have connected, for at most `realLimit` (a
  // bound for a broken test).
  bool WaitForConnections(std::uint32_t count, std::chrono::milliseconds realLimit = std::chrono::seconds(30));

 private:
  // An execute whose data out is still coming, received straight into the
  // buffer the data ends in.
  struct Incoming {
    usb::wire::Message request;  // request.execute.dataOut: dataLength bytes, `filled` of them taken
    std::size_t filled = 0;
  };
  struct Client {
    posix::UniqueFd fd;
    JobOwner owner = kPanelJobOwner;  // the job of this connection's process
    std::set<std::uint32_t> neverCompleting;
    std::map<std::uint32_t, Incoming> receiving;
  };

  explicit UsbPrinter(UsbOptions options) : options_(std::move(options)), log_(options_.logFile) {}
  void Run();
  void Accept();
  // False when the client is gone.
  bool ServeWaiting(Client& client);
  // One packet; `more` is cleared when none was waiting.
  bool Serve(Client& client, bool& more);
  // A packet of data out taken straight into its buffer; nullopt when the
  // next packet is none (`head`: its first bytes, `length`: its size).
  std::optional<bool> ReceiveDataOut(Client& client, std::span<const std::uint8_t> head, std::size_t length);
  void Execute(Client& client, usb::wire::Message request);
  usb::wire::Done Answer(const Client& client, usb::wire::Execute& request);
  // Ends the jobs of the clients and forgets them; under mutex_.
  void DropClientsLocked(const std::function<bool(const Client&)>& which);
  // Under seenMutex_.
  std::optional<UsbFault> FindFault(std::uint8_t opcode, std::uint32_t occurrence) const;
  void Broadcast(const usb::wire::Message& message);
  // The printer's device node is present while it is plugged in.
  void UpdatePresence(std::uint8_t adapters);
  static bool SendTo(int fd, const usb::wire::Message& message);

  UsbOptions options_;
  CommandLog log_;
  std::filesystem::path socketPath_;
  posix::UniqueFd listener_;
  posix::UniqueFd wake_;
  std::mutex mutex_;  // clients_ and adapters_
  std::condition_variable connected_;
  std::vector<std::unique_ptr<Client>> clients_;
  std::uint8_t adapters_ = 0;
  std::map<std::uint8_t, std::uint32_t> seen_;
  std::vector<ReceivedUsbCommand> received_;
  mutable std::mutex seenMutex_;  // seen_, received_ and options_.faults
  std::uint32_t pendingSense_ = 0;  // reported by the next REQUEST SENSE
  std::vector<std::uint8_t> packet_;  // the serving thread's receive buffer
  std::atomic<std::uint32_t> aborts_{0};
  std::atomic<std::uint32_t> abortsOfPending_{0};
  std::atomic<std::uint32_t> connections_{0};
  std::thread thread_;
  std::mutex presenceMutex_;
  std::optional<devices::DevicePresence> presence_;
};

}  // namespace zk::emu
