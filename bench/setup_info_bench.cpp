// The setup wizard's model over a ZKSetup.ini of 255 entries of each kind:
// Load and every selection of every row, against reading the file's bytes.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "bench/copy_baseline.h"
#include "platform/profile/profile.h"
#include "platform/sysroot/sysroot.h"
#include "setup/wizard/setup_info.h"

namespace {

// Each of the three lists holds this many entries, and every cross-reference below stays within
// 1..255.
constexpr int kEntries = 255;

// 255 device drivers, monitors and models; each model names three
// monitors, each monitor two device drivers.
std::string LargeIni() {
  std::ostringstream ini;
  ini << "[Information]\nVersion=1.30\nProducts=ZK-710\n[OS]\nEntry=1\nOS1=Win764\n[DiskInfo]\nEntry=1\n1=d,x64\n";
  ini << "[WDM]\nEntry=" << kEntries << "\n";
  for (int i = 1; i <= kEntries; ++i) ini << "Name" << i << "=USB " << i << ",W" << i << "\n";
  ini << "[PortMonitor]\nEntry=" << kEntries << "\n";
  // Monitor i names device drivers i and (i % 255) + 1. Monitor 255 names 255 and 1, so the
  // references wrap instead of running past the list.
  for (int i = 1; i <= kEntries; ++i) ini << "Name" << i << "=Port " << i << ",P" << i << "," << i << "," << (i % kEntries) + 1 << "\n";
  ini << "[PrinterDriver]\nEntry=" << kEntries << "\n";
  for (int i = 1; i <= kEntries; ++i) {
    // Model i names monitors i, (i % 255) + 1 and ((i + 1) % 255) + 1. Model 254 names 254, 255
    // and 1, and model 255 names 255, 1 and 2.
    ini << "Name" << i << "=Model " << i << ",M" << i << "," << i << "," << (i % kEntries) + 1 << ","
        << ((i + 1) % kEntries) + 1 << "\n";
  }
  // Each entry gets its own OS and detail sections. The dependency and option sections they name
  // are shared and written once below.
  for (int i = 1; i <= kEntries; ++i) {
    ini << "[W" << i << "]\nOS1=WO" << i << ",1:usb\n[WO" << i << "]\nWDMInf=u" << i << ".inf\nWDMFile=u" << i
        << ".sys\nWDMIDs=VID_7A10&PID_0710\nWDMDependFiles=WD,1:\n";
    ini << "[P" << i << "]\nOS1=PO" << i << ",1:ports\n[PO" << i << "]\nPortMonFile=PM" << i
        << ".DLL\nPortMonDependFiles=PD,1:\nPortMonOptionUI=UI\n";
    ini << "[M" << i << "]\nOS1=MO" << i << ",1:\n[MO" << i << "]\nInfFile=m" << i << ".inf\nDriverFile=GD" << i
        << ".DLL\nUserInterfaceFile=UI" << i << ".DLL\nDataType=RAW\nDriverVer=07/01/2013,8.0.0.0\n"
        << "DependFiles=MD,1:\nPrinterOptionUI=UI\nDeviceMetadata=Meta\n";
  }
  ini << "[WD]\nu.cat=\n[PD]\nui.dll=\nrt.dll=\n[MD]\na.dll=\nb.ini=\nc.dat=\n";
  ini << "[UI]\nServiceName=ZK-710NPMM\nOptionUIFile=TKW10PM_SV64.EXE\nOptionUIDependFiles=PD,1:\n";
  ini << "[Meta]\nDeviceMetadataPath=1:meta\nDeviceMetadataFile=zk.devicemetadata-ms\nLocaleCode=ja-JP\n";
  return ini.str();
}

void BM_SetupInfoLoadAndSelect(benchmark::State& state) {
  // mkdtemp replaces the XXXXXX in place, which is why the string's own writable buffer is passed.
  std::string pattern = (std::filesystem::temp_directory_path() / "zk-setup-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::filesystem::path root = pattern;
  zk::sysroot::UseRoot(root);
  // The file sits under c/pkg in the root, matching the C:\pkg folder of the path handed to
  // SetupInfo below.
  std::filesystem::create_directories(root / "c" / "pkg");
  const auto file = root / "c" / "pkg" / "ZKSetup.ini";
  std::ofstream(file, std::ios::binary) << LargeIni();

  std::string bytes;
  int selected = 0;
  // The first lambda is the baseline read of the file's bytes. The second is the timed pass: Load,
  // then every selection.
  const auto totals = zk::bench::TimeAgainstCopy(
      state,
      [&] {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        benchmark::DoNotOptimize(bytes.data());
      },
      [&] {
        WritePrivateProfileStringW(nullptr, nullptr, nullptr, nullptr);  // read the file afresh
        zk::setup::SetupInfo info(u"C:\\pkg\\ZKSetupW64.DLL");
        // If Load does not return 1, the pass ends without selecting.
        if (info.Load(0x0F00, u"ZKSetup.ini") != 1) return;
        selected = 0;
        // Every model, each of its monitors and each of their device drivers is selected in turn.
        // selected sums the return values.
        for (int row = 0; row < info.ModelCount(); ++row) {
          selected += info.SelectModel(row);
          for (int j = 0; j < info.MonitorCount(row); ++j) {
            selected += info.SelectMonitor(row, j);
            for (int k = 0; k < info.DeviceDriverCount(row, j); ++k) selected += info.SelectDeviceDriver(row, j, k);
          }
        }
        benchmark::DoNotOptimize(selected);
      });
  state.counters["ratio_to_read"] = totals.Ratio();
  // selected is reset at the start of each pass, so this counter reflects the last iteration only.
  state.counters["selections"] = selected;
  // bytes holds the file as read by the baseline, so throughput is measured against the file's
  // size.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
}
BENCHMARK(BM_SetupInfoLoadAndSelect)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
