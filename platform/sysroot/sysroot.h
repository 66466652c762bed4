// The sysroot: one host folder standing for one Windows machine. It holds the
// registry hives, the drive folders (C: -> <root>/c), the spool folder, the
// run-time sockets and locks and the databases of the other stand-ins.
// Windows-form paths stay Windows-form in records; HostPath() is the one
// place that maps them onto the host.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zk::sysroot {

// The sysroot folder: $ZK_ROOT, else $XDG_DATA_HOME/zk710/root (or
// ~/.local/share/zk710/root). Its layout is created on first use.
const std::filesystem::path& Root();

// Switches this process to another sysroot and creates its layout. Tests use
// it through the TempSysroot fixture.
void UseRoot(const std::filesystem::path& root);

// Windows path -> host path. Drive letters map to <root>/<letter>, both slash
// kinds separate, every existing component is matched case-insensitively,
// "." and ".." resolve lexically and never leave the drive folder; missing
// components are kept as given, so a new file can be created; only a last
// component <NAME>.DLL that is not there names lib<NAME>.so when that is, as
// the loader names libraries (library_naming.h). nullopt for
// what cannot be mapped (empty, no drive, a UNC or device path, a bad drive
// letter, a character Windows refuses in names) and for a path through a
// symbolic link that leads out of the sysroot.
std::optional<std::filesystem::path> HostPath(std::u16string_view windowsPath);

// The entry of host folder `folder` named `name` in any case, among those
// `accept` takes (all when empty): the exact spelling first, else the first
// in byte order, so the choice never depends on the order the folder lists
// its entries in.
std::optional<std::string> FindEntryNoCase(
    const std::filesystem::path& folder, std::u16string_view name,
    const std::function<bool(const std::filesystem::path&)>& accept = {});

// Host path -> Windows path, for paths inside the sysroot's drives and for
// the project's library folder, which stands for the system folder (its
// lib<NAME>.so is C:\Windows\System32\<NAME>.DLL).
std::optional<std::u16string> WindowsPath(const std::filesystem::path& hostPath);

// Well-known folders, in Windows form without a trailing backslash.
std::u16string WindowsDirectory();  // C:\Windows
std::u16string SystemDirectory();   // C:\Windows\System32
std::u16string TempDirectory();     // C:\Windows\Temp
std::u16string InfDirectory();      // C:\Windows\Inf, the driver store's INF copies
std::u16string KernelDriverDirectory();  // C:\Windows\System32\drivers
std::u16string SpoolDirectory();    // C:\Windows\System32\spool\PRINTERS
// The version-3 folder of the x64 driver environment:
// C:\Windows\System32\spool\drivers\x64\3
std::u16string DriverDirectory();

// Host folders of the stand-ins.
std::filesystem::path RunDirectory();                             // sockets, locks
std::filesystem::path StateDirectory(std::string_view standIn);   // e.g. "net"

// Where the project's shared libraries live: $ZK_LIBDIR, else the folder of
// the platform library itself.
const std::filesystem::path& LibraryDirectory();

// The machine's ANSI code page, kept in the sysroot (1252 selectable);
// without one, 936 for a user whose language is Chinese, else 932.
unsigned AnsiCodePage();
void SetAnsiCodePage(unsigned codePage);

}  // namespace zk::sysroot
