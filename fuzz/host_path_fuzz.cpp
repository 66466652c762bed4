// Arbitrary Windows paths through the sysroot's mapping onto the host, as
// device modes, profiles, setup-information files, firmware and certificate
// choices name them: the first byte chooses how the rest is read (even: UTF-8
// text, odd: UTF-16LE units, lone surrogates included). The sysroot holds
// links that lead out of it (absolute, relative, chained, dangling, a drive
// that is one, a library's host file); no path the mapping answers may lead
// out of the sysroot, lexically or through a link.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "fuzz/fuzz_sysroot.h"
#include "fuzz/fuzz_temp_folder.h"
#include "platform/profile/profile_path.h"
#include "platform/sysroot/path_mapping.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/utf.h"

namespace {

namespace fs = std::filesystem;

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

bool IsWithin(const fs::path& path, const fs::path& folder) {
  return std::mismatch(folder.begin(), folder.end(), path.begin(), path.end()).first == folder.end();
}

// The folder outside the sysroot that its links lead to.
const fs::path& Outside() {
  static const zk::fuzz::TempFolder outside("host-path-outside");
  static const bool made = [] {
    std::ofstream(outside.Path() / "secret") << "outside";
    return true;
  }();
  (void)made;
  return outside.Path();
}

void Link(const fs::path& target, const fs::path& link) {
  std::error_code ignored;
  fs::create_directories(link.parent_path(), ignored);
  fs::create_directory_symlink(target, link, ignored);
}

// The sysroot: the usual folders, and links in and out of it.
struct Machine {
  fs::path root;
  fs::path realRoot;
};

const Machine& TheMachine() {
  static const Machine machine = [] {
    const fs::path root = zk::fuzz::UseFuzzSysroot("host-path");
    const fs::path c = root / "c";
    for (const char* folder : {"Windows/System32/spool/drivers/x64/3", "Windows/Inf", "Program Files/App",
                               "Users/u/Documents/Firmware", "Users/u/Certificates"}) {
      fs::create_directories(c / folder);
    }
    std::ofstream(c / "Windows" / "ZK710StatusMonitor.ini") << "[COMMANDLOG]\r\n";
    std::ofstream(c / "Windows/System32" / "libZKUI.so") << "library";
    Link(Outside(), c / "out");                                // absolute, out
    Link("../../..", c / "Windows" / "up");                    // relative, out
    Link("Windows", c / "in");                                 // relative, in
    Link("in/../out", c / "chain");                            // through another link, out
    Link("Users/u/../../../../", c / "Users" / "back");        // climbs past the root
    Link(Outside() / "missing" / "x", c / "dangle");           // dangling, out
    Link("loop", c / "loop");                                  // a loop
    Link(Outside() / "secret", c / "Windows/System32" / "libESC.so");  // ESC.DLL's host file
    Link(Outside(), root / "d");                               // a drive that leads out
    std::error_code error;
    const fs::path real = fs::canonical(root, error);
    if (error) __builtin_trap();
    return Machine{root, real};
  }();
  return machine;
}

// Where the mapped path leads: inside the sysroot, by its text and through
// every link it meets on the disk.
void RequireInside(const fs::path& host, const Machine& machine) {
  Require(host.is_absolute() && IsWithin(host, machine.root));
  for (const fs::path& part : host.lexically_relative(machine.root)) Require(part != ".." && part != ".");
  std::error_code error;
  const fs::path real = fs::weakly_canonical(host, error);
  if (!error) Require(IsWithin(real, machine.realRoot));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Machine& machine = TheMachine();
  std::u16string path;
  if ((data[0] & 1) != 0) {
    for (std::size_t i = 1; i + 1 < size; i += 2) path += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  } else {
    path = zk::text::Widen(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  }
  if (const auto host = zk::sysroot::detail::MapWindowsPath(machine.root, path)) RequireInside(*host, machine);
  if (const auto host = zk::sysroot::HostPath(path)) RequireInside(*host, machine);
  // A profile's bare name is a file of the Windows folder.
  if (const auto host = zk::profile::ProfileHostPath(path)) RequireInside(*host, machine);
  return 0;
}
