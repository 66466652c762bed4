// Print processors of the x64 environment, as the spooler keeps them:
//
//   SYSTEM\CurrentControlSet\Control\Print\Environments\Windows x64\Print Processors\<name>
//     "Driver" (REG_SZ): the file in C:\Windows\System32\spool\prtprocs\x64
//
// "winprint" is built in. A processor's data types are those its library's
// EnumPrintProcessorDatatypesW answers (level 1).
#pragma once

#include "platform/win32/types.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk::setupsupport {

inline constexpr std::u16string_view kWinPrint = u"winprint";
inline constexpr std::u16string_view kEmfDataType = u"NT EMF 1.008";
inline constexpr std::u16string_view kPrintProcessorsKey =
    u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Print Processors";
inline constexpr std::u16string_view kPrintProcessorDriverValue = u"Driver";

// The export a print processor library answers its data types with, and
// the record of level 1.
inline constexpr const char* kEnumDatatypesExport = "EnumPrintProcessorDatatypesW";
struct DATATYPES_INFO_1W {
  WCHAR* pName;
};
using EnumDatatypesProc = BOOL (*)(WCHAR* server, WCHAR* processor, DWORD level, BYTE* buffer, DWORD size,
                                   DWORD* needed, DWORD* returned);

std::u16string PrintProcessorFolder();
bool PrintProcessorInstalled(std::u16string_view name);
// The processor's library file, none for winprint or an unknown one.
std::optional<std::u16string> PrintProcessorFile(std::u16string_view name);
// None with the last error when the library cannot answer.
std::optional<std::vector<std::u16string>> PrintProcessorDatatypes(std::u16string_view name);
std::optional<std::vector<std::u16string>> DatatypesOfLibrary(const std::u16string& windowsPath,
                                                              std::u16string_view name);

}  // namespace zk::setupsupport
