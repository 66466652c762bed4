// Paths, deletion and replacement at the next restart for the wizard's
// engines: small free functions over the sysroot's file calls, each
// answering 1 for success and 0 otherwise. Paths stay within MAX_PATH; a
// path that would not fit is refused rather than cut.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zk::setup {

// How DeleteFromFolder treats a file it cannot delete.
using DeleteOptions = std::uint32_t;
// Try once more and report a second failure.
inline constexpr DeleteOptions kReportFailure = 0x1;
// Try once more and then delete it at the next restart.
inline constexpr DeleteOptions kDeleteAtRestart = 0x4;
// RemoveUsbDevices: also remove the platform's copies of the driver's INF.
inline constexpr DeleteOptions kRemoveOemInf = 0x10000;

// Folder and name with exactly one backslash between them and none at the
// end; an empty name gives the folder without its trailing backslash.
// Nullopt for an empty folder or a result that does not fit MAX_PATH.
std::optional<std::u16string> JoinPath(std::u16string_view folder, std::u16string_view name = {});

// The text after the last backslash (the whole path when there is none).
std::u16string_view FileNamePart(std::u16string_view path);

// The Windows folder joined with `subfolder`, or nullopt when the Windows
// folder cannot be read.
std::optional<std::u16string> WindowsSubfolder(std::u16string_view subfolder);
// C:\Windows\System32\Drivers.
std::optional<std::u16string> GetDriversFolder();
// The system folder (C:\Windows\System32); empty when it cannot be read.
std::u16string SystemFolder();

// Deletes a file (read-only or not) or an empty folder; one already gone
// counts as deleted.
int DeleteFileOrFolder(std::u16string_view path);

// Has the target deleted (no source) or replaced by a copy of the source at
// the next restart. The copy is staged beside the target, in its own folder,
// so that the move at restart stays on one volume and no other user's
// temporary folder holds it. An empty target: 1, nothing done.
int ReplaceAtRestart(std::u16string_view target, std::u16string_view source = {});

// Deletes folder\name, with the retry and restart handling `options` ask
// for. `restartNeeded`, when given, tells whether the deletion was left to
// the next restart.
int DeleteFromFolder(std::u16string_view folder, std::u16string_view name, DeleteOptions options,
                     int* restartNeeded = nullptr);

}  // namespace zk::setup
