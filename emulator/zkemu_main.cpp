// zkemu: the printer emulator as a foreground program. It prints the ports it
// serves on its first line and runs until SIGTERM or SIGINT.
#include <arpa/inet.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>
#include <string>
#include <string_view>
#include <optional>

#include "emulator/network_printer.h"
#include "emulator/usb_printer.h"
#include "platform/process/program_usage.h"

namespace {

// A printf format with three %s slots, filled by UsageText in order: the start-up file's syntax
// after --setup, then the network faults' and the USB faults' syntax after --fault, so a literal
// percent sign here would have to be written %%.
constexpr const char* kUsage =
    "usage: zkemu [options]\n"
    "Emulates card printers on the network: TCP sessions, UDP datagram exchanges and the\n"
    "printer search broadcast (on 127.255.255.255) on 127.0.0.0/8 addresses. Runs in the\n"
    "foreground until SIGTERM or SIGINT. Its first line of output is\n"
    "\"tcp_port=N udp_port=N\"; every printer serves the same two ports.\n"
    "A printer prints one job at a time, whichever front it came by, in the order the jobs\n"
    "started: a job announced meanwhile is answered wait (its keep-alives with a wait every\n"
    "second, or the go-ahead once the printer is free), and a USB job's job information is\n"
    "answered busy.\n"
    "\n"
    "  --address A.B.C.D    address of a printer (127.0.0.0/8 only; default 127.0.0.1);\n"
    "                       repeat it to run several printers at once\n"
    "  --tcp-port N         TCP port of sessions (default 0: a free one)\n"
    "  --udp-port N         UDP port of datagram exchanges (default 0: a free one)\n"
    "  --name NAME          printer name (at most 10 bytes are reported)\n"
    "  --serial TEXT        serial text at the start of the printer record (at most 14 bytes)\n"
    "  --refuse             refuse every session\n"
    "  --waits N            answer a job announcement with wait N times before the go-ahead\n"
    "  --log FILE           append the command log (one JSON object a line) to FILE, USB\n"
    "                       commands included\n"
    "  --images DIR         write each card side printed as a PNG into DIR\n"
    "                       (card-NNNN-side-S.png; with several printers, DIR/A.B.C.D/)\n"
    "  --setup FILE         start-up settings and state of the printers, FILE holding\n"
    "%s"
    "  --usb N              also serve the USB device socket of the sysroot ($ZK_ROOT) with\n"
    "                       N host adapters (0 to 4), the printer at adapter 0, target 0\n"
    "  --fault FAULT        add a fault to the script (repeatable), FAULT being\n"
    "%s%s"
    "  --help               show this text\n";

// Accepts only a whole unsigned decimal number no greater than max. For example, with max 0xFFFF,
// "8080" passes, but "65536", "12x" and "" fail, and so do a sign or a leading space, which
// from_chars does not take.
bool Number(std::string_view text, unsigned long max, unsigned long& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty() && value <= max;
}

// The usage with the start-up file's and the faults' syntax filled in.
const std::string& UsageText() {
  // Built on first use only, by the static's one-time initialisation, and then kept for the
  // program's life.
  static const std::string text = [] {
    const std::string setup(zk::emu::PrinterSetupHelp()), faults(zk::emu::FaultSyntaxHelp()),
        usbFaults(zk::emu::UsbFaultSyntaxHelp());
    // The buffer holds kUsage plus the three texts and the terminator. Each of the three "%s"
    // markers in kUsage takes two bytes that do not appear in the output, so the result always
    // fits.
    std::string filled(std::strlen(kUsage) + setup.size() + faults.size() + usbFaults.size() + 1, '\0');
    // snprintf returns the length without the terminator, so this drops the unused trailing zeros.
    filled.resize(static_cast<std::size_t>(std::snprintf(filled.data(), filled.size(), kUsage, setup.c_str(),
                                                         faults.c_str(), usbFaults.c_str())));
    return filled;
  }();
  return text;
}

zk::process::ProgramUsage ProgramUsage() { return {"zkemu", UsageText()}; }

// The value RefuseArguments returns becomes main's exit status.
int Usage(const std::string& problem) { return zk::process::RefuseArguments(ProgramUsage(), problem); }

// Reads the whole file into memory before parsing it. On any failure it prints why and leaves
// setup unchanged.
bool ReadSetup(const char* path, zk::emu::PrinterSetup& setup) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "zkemu: cannot read %s\n", path);
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::string problem;
  auto parsed = zk::emu::ParsePrinterSetup(text.str(), problem);
  if (!parsed) {
    std::fprintf(stderr, "zkemu: %s: %s\n", path, problem.c_str());
    return false;
  }
  setup = std::move(*parsed);
  return true;
}

// The log is opened here, as the setup file is read: a log that cannot be
// kept is refused before the printer serves anyone.
bool LogWritable(const std::filesystem::path& file) {
  // O_CREAT with O_APPEND creates a missing log and leaves an existing one's contents untouched.
  // The descriptor is closed at once, because only the open's success matters here.
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::fprintf(stderr, "zkemu: cannot write the log %s: %s\n", file.c_str(), std::strerror(errno));
    return false;
  }
  ::close(fd);
  return true;
}

bool ImageFolderWritable(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // An existing folder is not an error for create_directories, so this also checks that files can
  // be created in it.
  if (!error && ::access(folder.c_str(), W_OK | X_OK) != 0) error.assign(errno, std::generic_category());
  if (error) {
    std::fprintf(stderr, "zkemu: cannot write pictures into %s: %s\n", folder.c_str(), error.message().c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  zk::emu::PrinterOptions options;
  std::optional<zk::emu::UsbOptions> usbOptions;
  std::vector<zk::emu::UsbFault> usbFaults;
  std::vector<zk::net::Ipv4Octets> addresses;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Every option except --help and --refuse takes the next argument, so such an option given
    // last is refused here.
    const bool hasValue = i + 1 < argc;
    unsigned long number = 0;
    if (arg == "--help") return zk::process::ShowUsage(ProgramUsage());
    if (arg == "--refuse") {
      options.acceptSessions = false;
    } else if (!hasValue) {
      return Usage(std::string(arg) + " needs a value or is unknown");
    } else if (const std::string_view value = argv[++i]; arg == "--address") {
      in_addr address{};
      if (::inet_pton(AF_INET, argv[i], &address) != 1) {
        std::fprintf(stderr, "zkemu: bad address %s\n", argv[i]);
        return 2;
      }
      zk::net::Ipv4Octets octets{};
      std::memcpy(octets.data(), &address.s_addr, 4);
      addresses.push_back(octets);
    } else if ((arg == "--tcp-port" || arg == "--udp-port") && Number(value, 0xFFFF, number)) {
      (arg == "--tcp-port" ? options.tcpPort : options.udpPort) = static_cast<std::uint16_t>(number);
    } else if (arg == "--waits" && Number(value, 0xFFFFFFFF, number)) {
      options.goAheadWaits = static_cast<std::uint32_t>(number);
    } else if (arg == "--name") {
      options.identity.name = value;
    } else if (arg == "--serial") {
      options.identity.serial = value;
    } else if (arg == "--images") {
      options.imageFolder = value;
    } else if (arg == "--setup") {
      // The file is read at once, so a later --setup replaces an earlier one.
      if (!ReadSetup(argv[i], options.setup)) return 2;
    } else if (arg == "--log") {
      options.logFile = value;
    } else if (arg == "--usb" && Number(value, zk::emu::kMaxUsbAdapters, number)) {
      // emplace discards any earlier --usb, so the last one wins.
      usbOptions.emplace();
      usbOptions->adapters = static_cast<std::uint8_t>(number);
    } else if (arg == "--fault" && value.starts_with("usb:")) {
      auto fault = zk::emu::ParseUsbFault(value);
      if (!fault) {
        std::fprintf(stderr, "zkemu: bad fault %s\n", argv[i]);
        return 2;
      }
      usbFaults.push_back(*fault);
    } else if (arg == "--fault") {
      auto fault = zk::emu::ParseFault(value);
      if (!fault) {
        std::fprintf(stderr, "zkemu: bad fault %s\n", argv[i]);
        return 2;
      }
      options.faults.push_back(std::move(*fault));
    } else {
      return Usage("bad option " + std::string(argv[i - 1]) + " " + argv[i]);
    }
  }

  // These checks run after every argument has been read, so only the last --log and --images are
  // tested.
  if (!options.logFile.empty() && !LogWritable(options.logFile)) return 2;
  if (!options.imageFolder.empty() && !ImageFolderWritable(options.imageFolder)) return 2;

  // Block the stop signals before any thread starts, then wait for one.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  // Threads started later inherit this mask, so SIGTERM and SIGINT stay pending for sigwait
  // instead of ending the process.
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  // Without --address, a single printer runs at the default address in options.
  if (addresses.empty()) addresses.push_back(options.address);
  // The first printer picks the ports, the others share them.
  std::vector<std::unique_ptr<zk::emu::NetworkPrinter>> printers;
  for (const auto& address : addresses) {
    zk::emu::PrinterOptions one = options;
    one.address = address;
    // The first printer is also the one on the USB device socket.
    if (printers.empty() && usbOptions) {
      // The first printer's state is made here so that the USB printer can hold the same object
      // and both fronts work on one printer's data.
      one.state = std::make_shared<zk::emu::PrinterState>(options.setup, options.identity.name);
      usbOptions->state = one.state;
    }
    if (!printers.empty()) {
      // Port 0 asks the first printer to pick free ports; later printers bind to those same ports.
      one.tcpPort = printers.front()->TcpPort();
      one.udpPort = printers.front()->UdpPort();
      // printers.size() counts the printers already started, so with --log x.log and three
      // addresses the logs are x.log, x.log.1 and x.log.2.
      if (!one.logFile.empty()) one.logFile += "." + std::to_string(printers.size());
    }
    if (addresses.size() > 1 && !one.imageFolder.empty()) {
      one.imageFolder /= std::to_string(address[0]) + "." + std::to_string(address[1]) + "." +
                         std::to_string(address[2]) + "." + std::to_string(address[3]);
    }
    std::string problem;
    auto printer = zk::emu::NetworkPrinter::Start(std::move(one), problem);
    // Start failures exit with 1, while argument and file problems exit with 2.
    if (!printer) {
      std::fprintf(stderr, "zkemu: %s\n", problem.c_str());
      return 1;
    }
    printers.push_back(std::move(printer));
  }
  std::unique_ptr<zk::emu::UsbPrinter> usb;
  if (usbOptions) {
    std::string problem;
    usbOptions->name = options.identity.name;
    usbOptions->logFile = options.logFile;  // beside the first printer's messages
    usbOptions->faults = std::move(usbFaults);
    // This starts after the network printers, because usbOptions->state was set while the first of
    // them was prepared.
    usb = zk::emu::UsbPrinter::Start(std::move(*usbOptions), problem);
    if (!usb) {
      std::fprintf(stderr, "zkemu: %s\n", problem.c_str());
      return 1;
    }
  }
  // The line is printed only once every front is serving. The flush makes it visible at once when
  // stdout is a pipe.
  std::printf("tcp_port=%u udp_port=%u\n", unsigned{printers.front()->TcpPort()},
              unsigned{printers.front()->UdpPort()});
  std::fflush(stdout);

  int signal = 0;
  sigwait(&stop, &signal);
  // The USB front stops before the network printers whose state it shares.
  if (usb) usb->Stop();
  for (auto& printer : printers) printer->Stop();
  return 0;
}
