// zkspool: sets printers up in the current sysroot ($ZK_ROOT) and shows
// their printer data. Exit codes: 0 done, 1 the spooler refused, 2 usage,
// 3 the user cancelled add-port-ui.
#include <arpa/inet.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/ui_hosts.h"
#include "platform/loader/library_name.h"
#include "platform/net/net_settings.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/monitor_calls.h"
#include "platform/spooler/monitor_host.h"
#include "platform/spooler/monitor_ui_library.h"
#include "platform/spooler/opened_printer.h"
#include "platform/osversion/osversion.h"
#include "portmon/monitor/port_property.h"
#include "platform/spooler/printer_admin.h"
#include "platform/spooler/spooler.h"
#include "platform/sysroot/root_access.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/utf.h"
#include "platform/process/program_usage.h"
#include "platform/win32/error_text.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

namespace {

using namespace zk::spooler;

// Exit statuses of the commands; bad usage gets its status through Usage.
constexpr int kDone = 0;
constexpr int kRefused = 1;
constexpr int kCancelled = 3;
// How often a list that grows between the size query and the read is asked for again.
constexpr int kEnumTries = 8;

constexpr const char* kUsageText =
    "usage: zkspool COMMAND ...\n"
    "  add-printer NAME [--driver D] [--port P] [--processor P] [--attributes N] [--devmode FILE]\n"
    "  add-driver NAME [--driver-file F] [--data-file F] [--config-file F] [--help-file F]\n"
    "             [--copy-from DIR]  (copies the files from the host folder DIR first)\n"
    "  delete-printer NAME\n"
    "  set-devmode NAME FILE\n"
    "  keep-printed NAME on|off  (printed jobs and their spool files stay in the queue, or go)\n"
    "  list\n"
    "  show-data NAME\n"
    "  set-data NAME VALUE (--file FILE | --dword N)\n"
    "  add-monitor NAME --library WINDOWS-PATH\n"
    "  add-port MONITOR PORT [--type null|file|printer] [--folder F] [--prefix P] [--extension E]\n"
    "           [--report on|off] [--address A.B.C.D] [--usb HOST/TARGET]  (through the monitor's Xcv channel)\n"
    "  set-net-ports --tcp N --udp N --local-udp N --broadcast A.B.C.D  (the printers' ports and the\n"
    "        search's broadcast address on this sysroot)\n"
    "  list-ports\n"
    "  set-port PRINTER PORT\n"
    "  jobs PRINTER  (its jobs, oldest first: id, state, owner, document, submitted)\n"
    "  delete-job PRINTER ID\n"
    "  add-port-ui MONITOR | configure-port-ui PORT | delete-port-ui PORT\n"
    "           (through the monitor's user interface; its windows on the desktop with ZK_DESKTOP=1,\n"
    "            driven and pictured from another process with ZK_UI_DRIVER=NAME)\n"
    "           add-port-ui: exit 3 when the user cancelled the port sheet (no port added);\n"
    "           configure-port-ui: exit 0 also when the user cancelled (the port unchanged);\n"
    "           delete-port-ui: asks nothing, exit 0 once the port is deleted;\n"
    "           each exits 1 when the monitor refused (an unknown port, say)\n"
    "The sysroot is $ZK_ROOT.\n"
    "Exit status 0 done, 1 the spooler or the monitor refused, 2 bad usage, 3 cancelled (add-port-ui).\n";

constexpr zk::process::ProgramUsage kProgramUsage{"zkspool", kUsageText};

// Prints the problem with the usage; main returns its result as the exit status.
int Usage(const char* problem) { return zk::process::RefuseArguments(kProgramUsage, problem); }

// Names the step that failed and gives the Win32 error in words; the result is always kRefused.
int Refused(const char* what, DWORD error) {
  std::fprintf(stderr, "zkspool: %s failed: %s\n", what, zk::win32::DescribeError(error).c_str());
  return kRefused;
}

// NAME, then --option VALUE pairs from the allowed set.
struct Arguments {
  std::vector<std::string> positional;
  // Keyed by the option with its dashes; a repeated option keeps its last value.
  std::map<std::string, std::string> options;
};

// Reads argv from index first. Any word starting with "--" that is not in allowed, or that has no
// word after it, fails the whole parse. The value is simply the next word, so "--port --driver"
// gives --port the value "--driver". A word with one dash is positional.
std::optional<Arguments> Parse(int argc, char** argv, int first, const std::vector<std::string>& allowed) {
  Arguments a;
  for (int i = first; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.starts_with("--")) {
      if (std::find(allowed.begin(), allowed.end(), arg) == allowed.end() || i + 1 >= argc) return std::nullopt;
      a.options[arg] = argv[++i];
    } else {
      a.positional.push_back(arg);
    }
  }
  return a;
}

// None when the text is not valid UTF-8.
std::optional<std::u16string> Wide(const std::string& text) { return zk::text::Utf8ToUtf16(text); }

// None both when the option is absent and when its value is not UTF-8.
std::optional<std::u16string> Option(const Arguments& a, const char* name) {
  const auto it = a.options.find(name);
  if (it == a.options.end()) return std::nullopt;
  return Wide(it->second);
}

// The whole file as bytes, or none when it cannot be opened; an empty file gives an empty vector,
// not none.
std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

int AddPrinterCommand(const Arguments& a) {
  if (a.positional.size() != 1) return Usage("add-printer takes one printer name");
  PrinterSetup s;
  const auto name = Wide(a.positional[0]);
  if (!name) return Usage("the name is not UTF-8");
  s.name = *name;
  s.driver = Option(a, "--driver");
  s.port = Option(a, "--port");
  // The print processor is assigned only when given, so otherwise PrinterSetup's own value stays.
  if (const auto processor = Option(a, "--processor")) s.printProcessor = processor;
  // --attributes replaces the attributes only when given; a value that is not a number refuses the
  // command before the spooler is called.
  if (a.options.count("--attributes")) {
    const auto attributes = zk::process::NumberArgument(a.options.at("--attributes"));
    if (!attributes) return Usage("--attributes takes a number");
    s.attributes = *attributes;
  }
  if (a.options.count("--devmode")) {
    s.devmode = ReadFile(a.options.at("--devmode"));
    if (!s.devmode) return Usage("cannot read the --devmode file");
  }
  const DWORD error = AddPrinter(s);
  return error == ERROR_SUCCESS ? kDone : Refused("add-printer", error);
}

// The host file that stands for a file of the driver folder: lib<NAME>.so
// for a library NAME.DLL, the name itself for any other file. None for a
// name with a folder part.
std::optional<std::string> HostFileName(const std::u16string& file) {
  if (const auto library = zk::loader::ParseLibraryName(file)) {
    if (library->folder) return std::nullopt;
    return zk::text::Utf16ToUtf8(library->hostFile);
  }
  // Any other name is refused when it is empty or holds a backslash, slash or colon.
  if (file.empty() || file.find_first_of(u"\\/:") != std::u16string::npos) return std::nullopt;
  return zk::text::Utf16ToUtf8(file);
}

// Copies the driver's files from a host folder into the sysroot's driver
// folder, replacing older copies, as an installer does before it adds the
// driver.
int CopyDriverFiles(const DriverSetup& d, const std::filesystem::path& from) {
  // Host path of the sysroot's driver folder, created with its parents when missing.
  const auto folder = zk::sysroot::HostPath(zk::sysroot::DriverDirectory());
  if (!folder) return Refused("finding the driver folder", ERROR_PATH_NOT_FOUND);
  std::error_code error;
  std::filesystem::create_directories(*folder, error);
  if (error) {
    std::fprintf(stderr, "zkspool: cannot create %s: %s\n", folder->c_str(), error.message().c_str());
    return kRefused;
  }
  // Only the files that were given are copied, each under its host name in both folders; the first
  // failure ends the copy and leaves the files already copied in place.
  for (const auto& file : {d.driverFile, d.dataFile, d.configFile, d.helpFile}) {
    if (!file) continue;
    const auto host = HostFileName(*file);
    // Checked file by file, so the files before a bad name have already been copied.
    if (!host) return Usage("a driver file name holds a folder");
    std::filesystem::copy_file(from / *host, *folder / *host, std::filesystem::copy_options::overwrite_existing,
                               error);
    if (error) {
      std::fprintf(stderr, "zkspool: cannot copy %s: %s\n", (from / *host).c_str(), error.message().c_str());
      return kRefused;
    }
  }
  return kDone;
}

int AddDriverCommand(const Arguments& a) {
  if (a.positional.size() != 1) return Usage("add-driver takes one driver name");
  DriverSetup d;
  const auto name = Wide(a.positional[0]);
  if (!name) return Usage("the name is not UTF-8");
  d.name = *name;
  d.driverFile = Option(a, "--driver-file");
  d.dataFile = Option(a, "--data-file");
  d.configFile = Option(a, "--config-file");
  d.helpFile = Option(a, "--help-file");
  // The copy runs before AddPrinterDriver, and a failed copy returns its status without adding the
  // driver.
  if (a.options.count("--copy-from")) {
    if (const int copied = CopyDriverFiles(d, a.options.at("--copy-from")); copied != kDone) return copied;
  }
  const DWORD error = AddPrinterDriver(d);
  return error == ERROR_SUCCESS ? kDone : Refused("add-driver", error);
}

int DeletePrinterCommand(const Arguments& a) {
  if (a.positional.size() != 1) return Usage("delete-printer takes one printer name");
  // A name that is not UTF-8 is passed as the empty name and left to the spooler to judge.
  const DWORD error = DeletePrinter(Wide(a.positional[0]).value_or(u""));
  return error == ERROR_SUCCESS ? kDone : Refused("delete-printer", error);
}

int SetDevmodeCommand(const Arguments& a) {
  if (a.positional.size() != 2) return Usage("set-devmode takes a printer name and a file");
  const auto bytes = ReadFile(a.positional[1]);
  if (!bytes) return Usage("cannot read the device-mode file");
  const DWORD error = SetPrinterDevmode(Wide(a.positional[0]).value_or(u""), *bytes);
  return error == ERROR_SUCCESS ? kDone : Refused("set-devmode", error);
}

int KeepPrintedCommand(const Arguments& a) {
  // Only the exact words on and off are accepted.
  if (a.positional.size() != 2 || (a.positional[1] != "on" && a.positional[1] != "off")) {
    return Usage("keep-printed takes a printer name and on or off");
  }
  const bool keep = a.positional[1] == "on";
  // on passes the keep bit in the first mask and off passes it in the second.
  const DWORD error = ChangePrinterAttributes(Wide(a.positional[0]).value_or(u""),
                                              keep ? PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS : 0,
                                              keep ? 0 : PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS);
  return error == ERROR_SUCCESS ? kDone : Refused("keep-printed", error);
}

int ListCommand(const Arguments& a) {
  if (!a.positional.empty()) return Usage("list takes no argument");
  for (const auto& name : ListPrinters()) std::printf("%s\n", zk::text::Narrow(name).c_str());
  return kDone;
}

// Renders a value as one line: a four-byte REG_DWORD in hex and in decimal, a REG_SZ up to its
// first null, and anything else, including a REG_DWORD of another size, as its type and its bytes
// in hex.
std::string Describe(const PrinterDataValue& v) {
  char text[64];
  switch (v.type) {
    case REG_DWORD:
      if (v.data.size() == 4) {
        DWORD value = 0;
        std::memcpy(&value, v.data.data(), 4);
        std::snprintf(text, sizeof text, "REG_DWORD 0x%08x (%u)", value, value);
        return text;
      }
      break;
    case REG_SZ: {
      // An odd last byte is dropped; find gives npos when there is no null, and min then keeps the
      // whole string.
      std::u16string s(v.data.size() / 2, u'\0');
      std::memcpy(s.data(), v.data.data(), s.size() * 2);
      s.resize(std::min(s.size(), s.find(u'\0')));
      return "REG_SZ \"" + zk::text::Narrow(s) + "\"";
    }
    default:
      break;
  }
  std::snprintf(text, sizeof text, "type %u, %zu bytes:", v.type, v.data.size());
  // REG_BINARY is named and other types appear by number; for example three bytes 01 02 03 of type
  // 7 give "type 7, 3 bytes: 01 02 03".
  std::string line = v.type == REG_BINARY ? "REG_BINARY " + std::to_string(v.data.size()) + " bytes:" : text;
  for (const std::uint8_t b : v.data) {
    std::snprintf(text, sizeof text, " %02x", b);
    line += text;
  }
  return line;
}

int ShowDataCommand(const Arguments& a) {
  if (a.positional.size() != 1) return Usage("show-data takes one printer name");
  const auto values = ListPrinterData(Wide(a.positional[0]).value_or(u""));
  // Any failure to list the data is reported as an invalid printer name.
  if (!values) return Refused("show-data", ERROR_INVALID_PRINTER_NAME);
  for (const auto& v : *values) std::printf("%s = %s\n", zk::text::Narrow(v.name).c_str(), Describe(v).c_str());
  return kDone;
}

int SetDataCommand(const Arguments& a) {
  if (a.positional.size() != 2) return Usage("set-data takes a printer name and a value name");
  // Exactly one of --file and --dword is allowed; both, or neither, is bad usage.
  const bool file = a.options.count("--file") != 0;
  const bool dword = a.options.count("--dword") != 0;
  if (file == dword) return Usage("set-data takes one of --file and --dword");
  // --file data is stored as REG_BINARY, while --dword is stored as four bytes of the number in
  // host byte order under REG_DWORD.
  DWORD type = REG_BINARY;
  std::vector<std::uint8_t> bytes;
  if (file) {
    const auto read = ReadFile(a.options.at("--file"));
    if (!read) return Usage("cannot read the --file file");
    bytes = *read;
  } else {
    const auto value = zk::process::NumberArgument(a.options.at("--dword"));
    if (!value) return Usage("--dword takes a number");
    type = REG_DWORD;
    bytes.resize(4);
    std::memcpy(bytes.data(), &*value, 4);
  }
  const auto printer = Wide(a.positional[0]);
  const auto name = Wide(a.positional[1]);
  if (!printer || !name) return Usage("the names are not UTF-8");
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE h = nullptr;
  if (!OpenPrinterW(printer->c_str(), &h, &defaults)) return Refused("opening the printer", GetLastError());
  const DWORD error = SetPrinterDataW(h, name->c_str(), type, bytes.data(), static_cast<DWORD>(bytes.size()));
  // The printer is closed before the error is judged, so both outcomes release the handle.
  ClosePrinter(h);
  return error == ERROR_SUCCESS ? kDone : Refused("set-data", error);
}

int AddMonitorCommand(const Arguments& a) {
  if (a.positional.size() != 1) return Usage("add-monitor takes one monitor name");
  const auto name = Wide(a.positional[0]);
  const auto library = Option(a, "--library");
  // --library is required; a missing one and a name that is not UTF-8 get the same message.
  if (!name || !library) return Usage("add-monitor needs a name and --library");
  const DWORD error = AddMonitor(*name, *library);
  return error == ERROR_SUCCESS ? kDone : Refused("add-monitor", error);
}

// A new port's settings as the port user interface gives them.
zk::portmon::PortProperty NewPortProperty() {
  using zk::portmon::PortProperty;
  PortProperty p;
  p.SetFilePrefix(u"ZOZ");
  p.SetFileExtension(u"PRN");
  p.SetOutputFolder(zk::sysroot::WindowsDirectory() + u"\\Temp");
  const auto version = zk::os::CurrentOsVersion();
  // File output is allowed only from version 5.1 on: 5.0 gives false, while 5.1 and 6.0 give true.
  p.SetFileOutputAllowed(version.major > 5 || (version.major == 5 && version.minor > 0));
  auto bytes = p.bytes();
  bytes[612] = 0x88;  // 5000
  bytes[613] = 0x13;
  bytes[616] = 24;
  // Built again from the changed bytes, so the raw writes above are part of the property returned.
  return PortProperty(bytes);
}

int SetNetPortsCommand(const Arguments& a) {
  // Starts from the current settings, so any option not given keeps its value.
  zk::net::NetSettings settings = zk::net::CurrentNetSettings();
  // Leaves the field alone when the option is absent. It returns false for anything but a whole
  // decimal number from 1 to 65535, so "80x", "0" and "70000" are refused.
  const auto port = [&](const char* name, std::uint16_t& into) {
    const auto found = a.options.find(name);
    if (found == a.options.end()) return true;
    unsigned long value = 0;
    const auto [end, error] = std::from_chars(found->second.data(), found->second.data() + found->second.size(), value);
    if (error != std::errc() || end != found->second.data() + found->second.size() || value == 0 || value > 0xFFFF) {
      return false;
    }
    into = static_cast<std::uint16_t>(value);
    return true;
  };
  if (!port("--tcp", settings.printerTcpPort) || !port("--udp", settings.printerUdpPort) ||
      !port("--local-udp", settings.localUdpPort)) {
    return Usage("a port is 1..65535");
  }
  if (const auto broadcast = a.options.find("--broadcast"); broadcast != a.options.end()) {
    in_addr parsed{};
    if (::inet_pton(AF_INET, broadcast->second.c_str(), &parsed) != 1) return Usage("--broadcast is A.B.C.D");
    const std::uint32_t address = ntohl(parsed.s_addr);
    settings.broadcast = {static_cast<std::uint8_t>(address >> 24), static_cast<std::uint8_t>(address >> 16),
                          static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address)};
  }
  return zk::net::SetNetSettings(settings) ? kDone : Refused("set-net-ports", GetLastError());
}

int AddPortCommand(const Arguments& a) {
  if (a.positional.size() != 2) return Usage("add-port takes a monitor name and a port name");
  const auto monitor = Wide(a.positional[0]);
  const auto port = Wide(a.positional[1]);
  if (!monitor || !port) return Usage("the names are not UTF-8");
  // The port starts from NewPortProperty, and each option given then overrides one of its
  // settings.
  zk::portmon::XcvPortConfig config{*port, NewPortProperty()};
  if (const auto type = Option(a, "--type")) {
    // null, file and printer set port types 0, 1 and 3; any other word refuses the command.
    if (*type == u"null") {
      config.property.SetPortType(0);
    } else if (*type == u"file") {
      config.property.SetPortType(1);
    } else if (*type == u"printer") {
      config.property.SetPortType(3);
    } else {
      return Usage("--type is null, file or printer");
    }
  }
  // Each setter returns false when the text does not fit the property, and that refuses the
  // command.
  if (const auto folder = Option(a, "--folder"); folder && !config.property.SetOutputFolder(*folder)) {
    return Usage("--folder is too long");
  }
  if (const auto prefix = Option(a, "--prefix"); prefix && !config.property.SetFilePrefix(*prefix)) {
    return Usage("--prefix is too long");
  }
  if (const auto extension = Option(a, "--extension"); extension && !config.property.SetFileExtension(*extension)) {
    return Usage("--extension is too long");
  }
  // Any word but on turns the report off.
  if (const auto report = Option(a, "--report")) config.property.SetThroughputReport(*report == u"on");
  if (const auto address = a.options.find("--address"); address != a.options.end()) {
    in_addr parsed{};
    if (::inet_pton(AF_INET, address->second.c_str(), &parsed) != 1) return Usage("--address is A.B.C.D");
    config.property.SetIpv4(ntohl(parsed.s_addr));
  }
  if (const auto usb = a.options.find("--usb"); usb != a.options.end()) {
    unsigned host = 0, target = 0;
    char end = 0;
    // The trailing %c converts a third item when anything follows, so "1/2x" returns 3 and is
    // refused; only exactly two numbers pass, with host 0..15 and target 0..6.
    if (std::sscanf(usb->second.c_str(), "%u/%u%c", &host, &target, &end) != 2 || host > 15 || target > 6) {
      return Usage("--usb is HOST/TARGET, target 0 to 6");
    }
    config.property.SetUsbAddress(static_cast<std::uint8_t>(host), static_cast<std::uint8_t>(target));
  }
  // None when the port name does not fit the record.
  auto record = zk::portmon::EncodeXcvPortConfig(config);
  if (!record) return Usage("the port name is too long");
  // The spooler's Xcv object name for the monitor: a comma, then XcvMonitor and the monitor name.
  const std::u16string object = u",XcvMonitor " + *monitor;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  HANDLE xcv = nullptr;
  if (!OpenPrinterW(object.c_str(), &xcv, &defaults)) return Refused("opening the monitor", GetLastError());
  DWORD needed = 0;
  DWORD status = 0;
  // No output buffer is given, and the record is the whole input.
  const BOOL asked = XcvDataW(xcv, u"AddPort", record->data(), static_cast<DWORD>(record->size()), nullptr, 0,
                              &needed, &status);
  // When the call itself succeeds, the monitor's status is the result; when the call fails, the
  // spooler's last error is.
  const DWORD error = asked ? status : GetLastError();
  ClosePrinter(xcv);
  return error == ERROR_SUCCESS ? kDone : Refused("add-port", error);
}

int ListPortsCommand(const Arguments& a) {
  if (!a.positional.empty()) return Usage("list-ports takes no argument");
  const auto ports = ListPorts();
  if (!ports) return Refused("list-ports", GetLastError());
  for (const auto& p : *ports) {
    // One port per line, separated by tabs: name, monitor, description and port type number.
    std::printf("%s\t%s\t%s\t%u\n", zk::text::Narrow(p.name).c_str(), zk::text::Narrow(p.monitor).c_str(),
                zk::text::Narrow(p.description).c_str(), p.portType);
  }
  return kDone;
}

int SetPortCommand(const Arguments& a) {
  if (a.positional.size() != 2) return Usage("set-port takes a printer name and a port name");
  const auto printer = Wide(a.positional[0]);
  const auto port = Wide(a.positional[1]);
  if (!printer || !port) return Usage("the names are not UTF-8");
  const DWORD error = SetPrinterPort(*printer, *port);
  return error == ERROR_SUCCESS ? kDone : Refused("set-port", error);
}

// The job's state in words, as its status bits tell it; "queued" for none.
std::string JobState(DWORD status) {
  // Bits are named in this order, and each bit named is cleared from status; whatever remains is
  // appended in hex, so 0x30 gives "printing,0x20".
  static constexpr std::pair<DWORD, const char*> kWords[] = {
      {JOB_STATUS_PAUSED, "paused"},     {JOB_STATUS_ERROR, "error"},       {JOB_STATUS_DELETING, "deleting"},
      {JOB_STATUS_SPOOLING, "spooling"}, {JOB_STATUS_PRINTING, "printing"}, {JOB_STATUS_PRINTED, "printed"},
      {JOB_STATUS_DELETED, "deleted"},   {JOB_STATUS_COMPLETE, "complete"},
  };
  if (status == 0) return "queued";
  std::string words;
  for (const auto& [bit, word] : kWords) {
    if ((status & bit) == 0) continue;
    if (!words.empty()) words += ',';
    words += word;
    status &= ~bit;
  }
  if (status != 0) {
    char other[16];
    std::snprintf(other, sizeof other, "0x%x", status);
    words += (words.empty() ? "" : ",") + std::string(other);
  }
  return words;
}

int JobsCommand(const Arguments& a) {
  if (a.positional.size() != 1) return Usage("jobs takes one printer name");
  const auto printer = Wide(a.positional[0]);
  if (!printer) return Usage("the name is not UTF-8");
  const zk::spooler::OpenedPrinter queue(*printer, PRINTER_ACCESS_ADMINISTER);
  if (queue.Get() == nullptr) return Refused("opening the printer", GetLastError());
  DWORD needed = 0;
  DWORD count = 0;
  std::vector<BYTE> buffer;
  // The queue may grow between two calls: asked again, a bounded number of
  // times, while it asks for more than it was given.
  bool listed = false;
  // The first try passes an empty buffer to learn the size. A failure other than a short buffer,
  // or a needed size that is not larger than the buffer given, ends the command with that error.
  for (int tries = 0; tries < kEnumTries && !listed; ++tries) {
    // Level 1, from the first job, up to 0xFFFFFFFF jobs: the whole queue.
    listed = EnumJobsW(queue.Get(), 0, 0xFFFFFFFF, 1, buffer.data(), static_cast<DWORD>(buffer.size()), &needed,
                       &count);
    if (listed) break;
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= buffer.size()) return Refused("jobs", GetLastError());
    buffer.resize(needed);
  }
  // Every try came back short because the queue kept growing.
  if (!listed) return Refused("jobs", ERROR_INSUFFICIENT_BUFFER);
  for (DWORD i = 0; i < count; ++i) {
    JOB_INFO_1W job{};
    // The JOB_INFO_1W records lie one after another from the start of the buffer and are copied
    // out one by one; their string pointers point into the same buffer, which lives until the
    // function returns.
    std::memcpy(&job, buffer.data() + i * sizeof job, sizeof job);
    const SYSTEMTIME& t = job.Submitted;
    // A null owner or document prints as an empty field.
    std::printf("%u\t%s\t%s\t%s\t%04u-%02u-%02uT%02u:%02u:%02uZ\n", job.JobId, JobState(job.Status).c_str(),
                zk::text::Narrow(job.pUserName != nullptr ? job.pUserName : u"").c_str(),
                zk::text::Narrow(job.pDocument != nullptr ? job.pDocument : u"").c_str(), t.wYear, t.wMonth, t.wDay,
                t.wHour, t.wMinute, t.wSecond);
  }
  return kDone;
}

int DeleteJobCommand(const Arguments& a) {
  if (a.positional.size() != 2) return Usage("delete-job takes a printer name and a job id");
  const auto printer = Wide(a.positional[0]);
  const auto id = zk::process::NumberArgument(a.positional[1]);
  if (!printer) return Usage("the name is not UTF-8");
  // A job id of 0 is refused like a non-number.
  if (!id || *id == 0) return Usage("the job id is a number");
  const zk::spooler::OpenedPrinter queue(*printer, PRINTER_ACCESS_ADMINISTER);
  if (queue.Get() == nullptr) return Refused("opening the printer", GetLastError());
  // Level 0 with no job data, so only the delete control is sent.
  if (!SetJobW(queue.Get(), *id, 0, nullptr, JOB_CONTROL_DELETE)) return Refused("delete-job", GetLastError());
  return kDone;
}

// The monitor's user interface acts on the port; with ZK_DESKTOP=1 its
// windows show on the desktop, with ZK_UI_DRIVER another process drives them.
int PortUiCommand(const Arguments& a, const char* what, BOOL (*action)(HWND, std::u16string_view)) {
  if (a.positional.size() != 1) return Usage("the port actions take one name");
  const auto name = Wide(a.positional[0]);
  if (!name) return Usage("the name is not UTF-8");
  // The UI hosts are kept for as long as hosts lives, which covers the action; when they cannot be
  // started, the command returns kRefused without a message of its own.
  const auto hosts = zk::desktop::StartUiHosts();
  if (!hosts) return kRefused;
  // The action gets a null owner window. On failure, ERROR_CANCELLED gives kCancelled and any
  // other error is reported as a refusal.
  if (action(nullptr, *name)) return kDone;
  const DWORD error = GetLastError();
  if (error == ERROR_CANCELLED) return kCancelled;
  return Refused(what, error);
}

int AddPortUiCommand(const Arguments& a) { return PortUiCommand(a, "add-port-ui", AddPortThroughUi); }
int ConfigurePortUiCommand(const Arguments& a) {
  return PortUiCommand(a, "configure-port-ui", ConfigurePortThroughUi);
}
int DeletePortUiCommand(const Arguments& a) { return PortUiCommand(a, "delete-port-ui", DeletePortThroughUi); }

}  // namespace

int main(int argc, char** argv) {
  if (zk::process::AsksForHelp(zk::process::Arguments(argc, argv))) return zk::process::ShowUsage(kProgramUsage);
  // argv[1] is the command; its names and options follow.
  if (argc < 2) return Usage("no command");
  const std::string command = argv[1];
  struct Command {
    const char* name;
    std::vector<std::string> options;
    int (*run)(const Arguments&);
  };
  // Each command with the only options Parse accepts for it; a command with an empty list refuses
  // every "--" word.
  const Command commands[] = {
      {"add-printer", {"--driver", "--port", "--processor", "--attributes", "--devmode"}, AddPrinterCommand},
      {"add-driver", {"--driver-file", "--data-file", "--config-file", "--help-file", "--copy-from"}, AddDriverCommand},
      {"delete-printer", {}, DeletePrinterCommand},
      {"set-devmode", {}, SetDevmodeCommand},
      {"keep-printed", {}, KeepPrintedCommand},
      {"list", {}, ListCommand},
      {"show-data", {}, ShowDataCommand},
      {"set-data", {"--file", "--dword"}, SetDataCommand},
      {"add-monitor", {"--library"}, AddMonitorCommand},
      {"add-port", {"--type", "--folder", "--prefix", "--extension", "--report", "--address", "--usb"}, AddPortCommand},
      {"set-net-ports", {"--tcp", "--udp", "--local-udp", "--broadcast"}, SetNetPortsCommand},
      {"list-ports", {}, ListPortsCommand},
      {"set-port", {}, SetPortCommand},
      {"jobs", {}, JobsCommand},
      {"delete-job", {}, DeleteJobCommand},
      {"add-port-ui", {}, AddPortUiCommand},
      {"configure-port-ui", {}, ConfigurePortUiCommand},
      {"delete-port-ui", {}, DeletePortUiCommand},
  };
  for (const Command& c : commands) {
    if (command != c.name) continue;
    // Parsing starts after the command word.
    const auto arguments = Parse(argc, argv, 2, c.options);
    if (!arguments) return Usage("unknown option or option without a value");
    // A sysroot this user cannot enter (said on standard error as it is
    // opened) reads as an empty machine: no command answers from that.
    if (zk::sysroot::CurrentRootProblem()) return kRefused;
    return c.run(*arguments);
  }
  // No entry matched the command word.
  return Usage("unknown command");
}
