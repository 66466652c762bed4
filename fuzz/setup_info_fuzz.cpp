// Arbitrary bytes as the setup wizard's ZKSetup.ini: the load, every table
// query and every selection of every row. The tables only ever point at
// rows that exist, and every file name a selection hands out is a bare name
// within its field, every folder ends in a backslash within its field.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "fuzz/fuzz_sysroot.h"
#include "platform/profile/profile.h"
#include "setup/wizard/setup_info.h"

namespace {

using namespace zk::setup;

// Aborting makes libFuzzer record the input as a crash, the same as a trap would.
void Check(bool holds) {
  if (!holds) std::abort();
}

// An empty name passes; any other must pass IsBareFileName and be at most kFieldChars long.
void CheckName(std::u16string_view name) { Check(name.empty() || (IsBareFileName(name) && name.size() <= kFieldChars)); }
// An empty folder passes; any other must fit kPathChars and end in a backslash, so u"C:\\pkg\\"
// passes and u"C:\\pkg" aborts.
void CheckFolder(std::u16string_view folder) {
  Check(folder.empty() || (folder.size() <= kPathChars && folder.back() == u'\\'));
}
void CheckList(const FileList& list) {
  for (const auto name : list.Names()) CheckName(name);
}

// Runs every file-name field, folder and file list of the selected model through the checks above,
// then bounds the data type and locale code lengths.
void CheckModel(const SelectedModel& m) {
  for (const auto* name : {&m.infFile, &m.driverFile, &m.graphicsFile, &m.userInterfaceFile, &m.userModeFile,
                           &m.helpFile, &m.dataFile, &m.catalogFile, &m.langMonFile, &m.processorFile,
                           &m.metadataFile, &m.driverUi.file, &m.langMonUi.file}) {
    CheckName(*name);
  }
  for (const auto* folder : {&m.folder, &m.dependFolder, &m.langMonDependFolder, &m.procDependFolder,
                             &m.metadataFolder}) {
    CheckFolder(*folder);
  }
  for (const auto* list : {&m.dependFiles, &m.procDependFiles, &m.langMonDependFiles, &m.metadataFiles,
                           &m.driverUi.dependFiles, &m.langMonUi.dependFiles}) {
    CheckList(*list);
  }
  Check(m.dataType.size() <= kDataTypeChars && m.localeCode.size() <= kLocaleCodeChars);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& root = zk::fuzz::UseFuzzSysroot("setup-info");
  // The input goes into the sysroot's c/pkg folder, the folder the DLL path given to SetupInfo
  // below names.
  const auto folder = root / "c" / "pkg";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "ZKSetup.ini", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  // Null section, key and value arguments flush the profile cache, so Load reads this input's
  // bytes and not those of an earlier run.
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, nullptr);

  // The first two bytes also pick an OS code, so every group is reached.
  const std::uint32_t code = size >= 2 ? (std::uint32_t{data[0]} << 8 | data[1]) : 0x0F00;
  // Each input is loaded twice, once with 0x0F00 and once with its first two bytes read big-endian
  // (0x06, 0x01 gives 0x0601); with fewer than two bytes both passes use 0x0F00.
  for (const std::uint32_t osCode : {0x0F00u, code}) {
    SetupInfo info(u"C:\\pkg\\ZKSetupW64.DLL");
    // Only a load that returns 1 goes on to the table queries.
    if (info.Load(osCode, u"ZKSetup.ini") != 1) continue;
    // Cross-table indices must land on existing rows: a monitor row's drivers in the driver table,
    // a model row's monitors in the monitor table.
    for (const auto& row : info.MonitorTable()) {
      for (const auto driver : row.deviceDrivers) Check(driver < info.DeviceDriverTable().size());
    }
    for (const auto& row : info.ModelTable()) {
      for (const auto monitor : row.monitors) Check(monitor < info.MonitorTable().size());
    }
    for (const auto& disk : info.Disks()) CheckFolder(disk);
    info.HasLicenseFile();
    // Indices run from -1 through the count inclusive, so every query also meets one index below
    // the first row and one past the last.
    for (int row = -1; row <= info.ModelCount(); ++row) {
      info.ModelName(row);
      info.ModelServiceName(row);
      info.LangMonServiceName(row);
      info.DeviceMetadataSection(row);
      // These results go unchecked; only the calls themselves are exercised for each row.
      for (int n = 0; n <= 2; ++n) {
        for (int use64 = 0; use64 <= 1; ++use64) {
          info.ShareDriverAvailable(n, row, use64);
          info.ShareOsCode(n, row, use64);
        }
      }
      // Fields are checked only after SelectModel returns 1, when Model() holds that row's
      // selection.
      if (info.SelectModel(row) == 1) CheckModel(info.Model());
      for (int j = -1; j <= info.MonitorCount(row); ++j) {
        info.MonitorName(row, j);
        info.MonitorServiceName(row, j);
        if (info.SelectMonitor(row, j) == 1) {
          const SelectedMonitor& m = info.Monitor();
          CheckName(m.file);
          CheckName(m.infFile);
          CheckName(m.ui.file);
          CheckFolder(m.folder);
          CheckFolder(m.dependFolder);
          CheckList(m.dependFiles);
          CheckList(m.ui.dependFiles);
        }
        // Driver indices repeat the -1 to count pattern for each monitor of each model.
        for (int k = -1; k <= info.DeviceDriverCount(row, j); ++k) {
          info.DeviceDriverName(row, j, k);
          if (info.SelectDeviceDriver(row, j, k) == 1) {
            const SelectedDeviceDriver& d = info.DeviceDriver();
            CheckName(d.file);
            CheckName(d.infFile);
            CheckFolder(d.folder);
            CheckFolder(d.dependFolder);
            CheckList(d.dependFiles);
            Check(d.ids.size() <= kDeviceIdsChars);
          }
        }
      }
    }
  }
  return 0;
}
