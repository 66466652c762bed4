// The card print sequence's costs, each against a baseline of the same run:
// - the one-pass decision on a side's worst case (full overlay, all colour
//   planes and black, nothing to stop early) against one pass reading the
//   same bytes;
// - the monitor's CPU time for a two-sided card printed through a TCP/IP
//   port to an in-process emulator that answers at once, against the raw
//   loopback transfer time of the plane bytes sent;
// - one member card end to end: the sample application draws it through GDI
//   and the graphics driver, the spooler despools it through the monitor to
//   the emulator; the application's CPU time per card (its process less the
//   emulator's thread) against the raw loopback transfer of its nine planes.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "demo/cardapp/card_settings.h"
#include "demo/cardapp/print_job.h"
#include "emulator/network_printer.h"
#include "platform/net/net_settings.h"
#include "platform/net/socket.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/monitor_host.h"
#include "platform/spooler/printer_admin.h"
#include "platform/spooler/spooler.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/utf.h"
#include "platform/win32/errors.h"
#include "portmon/monitor/port_property.h"
#include "portmon/monitor/protected_area.h"
#include "product/product_build.h"
#include "spoolstream/spool_writer.h"

namespace {

using namespace zk;
using Steady = std::chrono::steady_clock;
using spool::SpoolRecordType;

double Seconds(Steady::duration d) { return std::chrono::duration<double>(d).count(); }

std::vector<std::uint8_t> PlaneRecord(std::uint8_t fill) {
  std::vector<std::uint8_t> record(spool::kSpoolRecordHeaderSize + spool::kPlaneBytes, fill);
  std::fill_n(record.begin(), spool::kSpoolRecordHeaderSize, 0);
  return record;
}

// Arg 0: check mode (all colour bytes zero, so every overlay byte's
// surroundings are looked at); arg 1: erase mode (everything cleared).
void BM_ProtectedAreaWorstCase(benchmark::State& state) {
  using portmon::CardSlot;
  portmon::CardRecordSet base;
  for (const auto slot : {CardSlot::kPlaneY, CardSlot::kPlaneM, CardSlot::kPlaneC, CardSlot::kPlaneK}) {
    base[slot] = PlaneRecord(state.range(0) == 0 ? 0 : 0xFF);
  }
  base[CardSlot::kPlaneOverlay] = PlaneRecord(0xFF);
  base.overlayFilmPanelMode = static_cast<std::uint8_t>(state.range(0));
  double checkSeconds = 0, passSeconds = 0;
  std::int64_t n = 0;
  std::uint64_t sink = 0;
  for (auto _ : state) {
    state.PauseTiming();
    portmon::CardRecordSet set = base;
    state.ResumeTiming();
    const auto t0 = Steady::now();
    benchmark::DoNotOptimize(portmon::CheckProtectedArea(set));
    const auto t1 = Steady::now();
    // Baseline: one pass over the same five planes.
    for (const auto slot : {CardSlot::kPlaneY, CardSlot::kPlaneM, CardSlot::kPlaneC, CardSlot::kPlaneK,
                            CardSlot::kPlaneOverlay}) {
      const auto& plane = base[slot];
      sink += std::accumulate(plane.begin(), plane.end(), std::uint64_t{0});
    }
    benchmark::DoNotOptimize(sink);
    const auto t2 = Steady::now();
    checkSeconds += Seconds(t1 - t0);
    passSeconds += Seconds(t2 - t1);
    state.SetIterationTime(Seconds(t1 - t0));
    ++n;
  }
  state.counters["check_ms"] = checkSeconds / static_cast<double>(n) * 1e3;
  state.counters["one_pass_ms"] = passSeconds / static_cast<double>(n) * 1e3;
  state.counters["ratio_to_one_pass"] = passSeconds > 0 ? checkSeconds / passSeconds : 0;
}
BENCHMARK(BM_ProtectedAreaWorstCase)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- The monitor per card ---------------------------------------------------

constexpr char16_t kPrinter[] = u"Bench Printer";
constexpr char16_t kCardPrinter[] = u"Bench Card Printer";  // on the graphics driver
constexpr char16_t kPort[] = u"ZKBENCH";

// Front: Y, M, C, K and an overlay clear of the protected area (one pass);
// back: K. Six planes cross the network.
std::vector<std::uint8_t> TwoSidedCard(std::size_t& planeBytes) {
  std::vector<std::uint8_t> stream;
  spool::SpoolWriter writer([&](std::span<const std::uint8_t> b) {
    stream.insert(stream.end(), b.begin(), b.end());
    return true;
  });
  spool::JobParameters job;
  job.copies = 1;
  job.sideMode = spool::kSideModeBothSides;
  writer.WriteJobHeader(job);
  const std::vector<std::uint8_t> plane(spool::kPlaneBytes, 0x55);
  const std::vector<std::uint8_t> blank(spool::kPlaneBytes, 0);
  for (const auto type : {SpoolRecordType::REC_PLANE_Y, SpoolRecordType::REC_PLANE_M, SpoolRecordType::REC_PLANE_C,
                          SpoolRecordType::REC_PLANE_K}) {
    writer.WriteRecord(type, plane);
  }
  writer.WriteRecord(SpoolRecordType::REC_PLANE_OVERLAY, blank, spool::EncodeOverlayParameter({0, 0}));
  writer.WriteEndOfSide();
  writer.WriteRecord(SpoolRecordType::REC_PLANE_K, plane);
  writer.WriteEndOfSide();
  writer.WriteEndOfJob();
  planeBytes = 6 * spool::kPlaneBytes;
  return stream;
}

std::set<long> Threads() {
  std::set<long> tids;
  if (DIR* dir = ::opendir("/proc/self/task")) {
    while (const dirent* entry = ::readdir(dir)) {
      if (entry->d_name[0] != '.') tids.insert(std::stol(entry->d_name));
    }
    ::closedir(dir);
  }
  return tids;
}

// A thread's time on the CPU so far, in seconds (0 when unknown).
double ThreadCpu(long tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/schedstat");
  double ns = 0;
  in >> ns;
  return ns / 1e9;
}

double Cpu(clockid_t clock) {
  timespec t{};
  ::clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The plane bytes through a loopback TCP connection to a reader that drains
// them: its wall time and the CPU time of the sender and reader threads.
struct RawTransfer {
  double wall = 0;
  double cpu = 0;
};

RawTransfer RawLoopback(std::size_t bytes) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(listener, 1);
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  const int sender = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ::connect(sender, reinterpret_cast<sockaddr*>(&address), sizeof address);
  const int receiver = ::accept(listener, nullptr, nullptr);
  ::close(listener);
  const std::vector<std::uint8_t> data(bytes, 0x55);
  double readerCpu = 0;
  const auto t0 = Steady::now();
  const double own0 = Cpu(CLOCK_THREAD_CPUTIME_ID);
  std::thread reader([&] {
    std::vector<std::uint8_t> buffer(1 << 16);
    for (std::size_t got = 0; got < bytes;) {
      const ssize_t n = ::recv(receiver, buffer.data(), buffer.size(), 0);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    readerCpu = Cpu(CLOCK_THREAD_CPUTIME_ID);
  });
  for (std::size_t sent = 0; sent < bytes;) {
    const ssize_t n = ::send(sender, data.data() + sent, bytes - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  reader.join();
  const double own1 = Cpu(CLOCK_THREAD_CPUTIME_ID);
  const auto t1 = Steady::now();
  ::close(sender);
  ::close(receiver);
  return {Seconds(t1 - t0), (own1 - own0) + readerCpu};
}

bool SetUpPrinters(std::string& problem) {
  const auto root = std::filesystem::temp_directory_path() / ("zk-card-bench-" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  sysroot::UseRoot(root);
  spooler::SetCallerIsAdministrator(true);
  const std::u16string monitor(product::CurrentBuild().tcpIp.monitorName);
  const std::u16string library =
      u"C:\\Windows\\System32\\" + std::u16string(product::CurrentBuild().files.tcpIpMonitor) + u".DLL";
  if (spooler::AddMonitor(monitor, library) != ERROR_SUCCESS) {
    problem = "the monitor did not load";
    return false;
  }
  portmon::PortProperty property;
  property.SetPortType(static_cast<std::uint32_t>(portmon::PortType::kPrinter));
  property.SetIpv4(0x7F000001);
  auto config = portmon::EncodeXcvPortConfig({std::u16string(kPort), property});
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  HANDLE xcv = nullptr;
  const std::u16string object = u",XcvMonitor " + monitor;
  DWORD needed = 0, status = 1;
  if (!config || !OpenPrinterW(object.c_str(), &xcv, &defaults) ||
      !XcvDataW(xcv, u"AddPort", config->data(), static_cast<DWORD>(config->size()), nullptr, 0, &needed, &status) ||
      status != ERROR_SUCCESS) {
    problem = "the port was not added";
    return false;
  }
  ClosePrinter(xcv);
  spooler::PrinterSetup setup;
  setup.name = kPrinter;
  setup.attributes = PRINTER_ATTRIBUTE_LOCAL;
  if (spooler::AddPrinter(setup) != ERROR_SUCCESS || spooler::SetPrinterPort(kPrinter, kPort) != ERROR_SUCCESS) {
    problem = "the printer was not added";
    return false;
  }
  const auto folder = sysroot::HostPath(sysroot::DriverDirectory());
  const std::u16string driverFile(product::CurrentBuild().files.graphicsDriver);
  const std::string driverLibrary = "lib" + text::Narrow(driverFile) + ".so";
  std::error_code copied;
  if (folder) {
    std::filesystem::copy_file(sysroot::LibraryDirectory() / driverLibrary, *folder / driverLibrary,
                               std::filesystem::copy_options::overwrite_existing, copied);
  }
  spooler::DriverSetup driver;
  driver.name = u"Bench Card Driver";
  driver.driverFile = driverFile + u".DLL";
  spooler::PrinterSetup card;
  card.name = kCardPrinter;
  card.driver = driver.name;
  card.port = kPort;
  if (!folder || copied || spooler::AddPrinterDriver(driver) != ERROR_SUCCESS ||
      spooler::AddPrinter(card) != ERROR_SUCCESS) {
    problem = "the card printer was not added";
    return false;
  }
  return true;
}

// The sysroot, monitor, port and printers, once for the whole run: the
// monitor stays loaded in this process.
bool SetUpPrinter(std::string& problem) {
  static std::string setUpProblem;
  static const bool ready = SetUpPrinters(setUpProblem);
  problem = setUpProblem;
  return ready;
}

// Every thread of the process started since `before`.
std::set<long> NewThreads(const std::set<long>& before) {
  std::set<long> added;
  for (const long tid : Threads()) {
    if (before.count(tid) == 0) added.insert(tid);
  }
  return added;
}

double ThreadsCpu(const std::set<long>& tids) {
  double total = 0;
  for (const long tid : tids) total += ThreadCpu(tid);
  return total;
}

bool PrintJob(std::vector<std::uint8_t>& bytes) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(kPrinter, &printer, nullptr)) return false;
  std::u16string name = u"Card";
  DOC_INFO_1W info{name.data(), nullptr, nullptr};
  DWORD written = 0;
  const bool ok = StartDocPrinterW(printer, 1, reinterpret_cast<BYTE*>(&info)) != 0 &&
                  WritePrinter(printer, bytes.data(), static_cast<DWORD>(bytes.size()), &written) &&
                  EndDocPrinter(printer);
  ClosePrinter(printer);
  spooler::WaitForDespool();
  return ok;
}

// The printers set up and an emulator on the port, with the threads it runs
// on; none (and the benchmark skipped) when either fails.
struct RunningPrinter {
  std::unique_ptr<emu::NetworkPrinter> printer;
  std::set<long> threads;
};

std::optional<RunningPrinter> StartPrinter(benchmark::State& state) {
  std::string problem;
  if (!SetUpPrinter(problem)) {
    state.SkipWithError(problem.c_str());
    return std::nullopt;
  }
  const auto before = Threads();
  emu::PrinterOptions options;
  options.setup.ribbonKind = emu::ribbon::kYmckUv;  // the overlay needs it
  auto printer = emu::NetworkPrinter::Start(options, problem);
  if (!printer) {
    state.SkipWithError(problem.c_str());
    return std::nullopt;
  }
  net::NetSettings settings;
  settings.printerTcpPort = printer->TcpPort();
  settings.printerUdpPort = printer->UdpPort();
  net::SetNetSettings(settings);
  return RunningPrinter{std::move(printer), NewThreads(before)};
}

void BM_MonitorCpuPerTwoSidedCard(benchmark::State& state) {
  auto running = StartPrinter(state);
  if (!running) return;
  auto& printer = running->printer;
  const std::set<long>& emulatorThreads = running->threads;

  std::size_t planeBytes = 0;
  auto card = TwoSidedCard(planeBytes);
  double monitorSeconds = 0, rawSeconds = 0;
  std::int64_t n = 0;
  for (auto _ : state) {
    const double process0 = Cpu(CLOCK_PROCESS_CPUTIME_ID), own0 = Cpu(CLOCK_THREAD_CPUTIME_ID);
    const double emulator0 = ThreadsCpu(emulatorThreads);
    const std::uint32_t cardsBefore = printer->State().Counters()[0];
    const bool printed = PrintJob(card);
    const double process1 = Cpu(CLOCK_PROCESS_CPUTIME_ID), own1 = Cpu(CLOCK_THREAD_CPUTIME_ID);
    const double emulator1 = ThreadsCpu(emulatorThreads);
    if (!printed || printer->State().Counters()[0] != cardsBefore + 1) {
      state.SkipWithError("the card was not printed");
      break;
    }
    // The spooler's job thread: the whole process less the emulator and
    // this thread (which wrote the job).
    const double monitor = (process1 - process0) - (emulator1 - emulator0) - (own1 - own0);
    const double raw = RawLoopback(planeBytes).wall;
    monitorSeconds += monitor;
    rawSeconds += raw;
    state.SetIterationTime(monitor);
    ++n;
  }
  printer->Stop();
  if (n == 0) return;
  state.counters["monitor_cpu_ms"] = monitorSeconds / static_cast<double>(n) * 1e3;
  state.counters["raw_loopback_ms"] = rawSeconds / static_cast<double>(n) * 1e3;
  state.counters["share_of_raw_transfer"] = rawSeconds > 0 ? monitorSeconds / rawSeconds : 0;
}
BENCHMARK(BM_MonitorCpuPerTwoSidedCard)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The sample member card, both sides, from the application's drawing to the
// emulator's printed card. The application's CPU is the whole process less
// the emulator's thread: drawing, composition, spooling, despooling and the
// monitor all run in it.
void BM_ApplicationCpuPerCardEndToEnd(benchmark::State& state) {
  auto running = StartPrinter(state);
  if (!running) return;
  auto& printer = running->printer;
  const std::set<long>& emulatorThreads = running->threads;

  const auto card = cardapp::ReadCardSettings(kCardPrinter);
  if (!card) {
    state.SkipWithError("the card printer's settings were not read");
    return;
  }
  const auto printCard = [&] {
    const std::uint32_t cardsBefore = printer->State().Counters()[0];
    try {
      cardapp::PrintCards(kCardPrinter, *card, 1, cardapp::StripeData::kText);
    } catch (const std::exception&) {
      return false;
    }
    spooler::WaitForDespool();
    return printer->State().Counters()[0] == cardsBefore + 1;
  };
  // Fonts and the driver's library are loaded once per process.
  if (!printCard()) {
    state.SkipWithError("the card was not printed");
    return;
  }
  constexpr std::size_t kPlanes = 9;  // front Y, M, C, K, overlay; back Y, M, C, K
  double applicationSeconds = 0, rawSeconds = 0, rawWallSeconds = 0;
  std::int64_t n = 0;
  for (auto _ : state) {
    const double process0 = Cpu(CLOCK_PROCESS_CPUTIME_ID), emulator0 = ThreadsCpu(emulatorThreads);
    const bool printed = printCard();
    const double process1 = Cpu(CLOCK_PROCESS_CPUTIME_ID), emulator1 = ThreadsCpu(emulatorThreads);
    if (!printed) {
      state.SkipWithError("the card was not printed");
      break;
    }
    const double application = (process1 - process0) - (emulator1 - emulator0);
    const RawTransfer raw = RawLoopback(kPlanes * spool::kPlaneBytes);
    applicationSeconds += application;
    rawSeconds += raw.cpu;
    rawWallSeconds += raw.wall;
    state.SetIterationTime(application);
    ++n;
  }
  printer->Stop();
  if (n == 0) return;
  // CPU against CPU: the transfer's wall time stretches on a loaded machine
  // while the application's CPU time does not.
  state.counters["application_cpu_ms"] = applicationSeconds / static_cast<double>(n) * 1e3;
  state.counters["raw_loopback_cpu_ms"] = rawSeconds / static_cast<double>(n) * 1e3;
  state.counters["raw_loopback_wall_ms"] = rawWallSeconds / static_cast<double>(n) * 1e3;
  state.counters["ratio_to_raw_transfer"] = rawSeconds > 0 ? applicationSeconds / rawSeconds : 0;
}
BENCHMARK(BM_ApplicationCpuPerCardEndToEnd)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
