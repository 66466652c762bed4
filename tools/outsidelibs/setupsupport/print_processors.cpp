/*
 * Finds where x64 print processors live, which file each one is registered under, and which data
 * types each one reports. PrintProcessorFile reads the processor's registry key, and
 * PrintProcessorInstalled and PrintProcessorDatatypes build on it. DatatypesOfLibrary loads a
 * library and asks its EnumPrintProcessorDatatypesW export twice, once for the size and once to
 * fill a buffer, then copies the names out before unloading it. winprint is answered from a fixed
 * list and never looked up. Failures come back as an empty optional, and callers read GetLastError
 * for the reason.
 */
#include "tools/outsidelibs/setupsupport/print_processors.h"

#include "platform/loader/loader.h"
#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/case_fold.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

#include <algorithm>
#include <cstring>

namespace zk::setupsupport {
namespace {

// The data types reported for winprint without loading any library, returned in this order by
// PrintProcessorDatatypes.
constexpr std::u16string_view kWinPrintDatatypes[] = {u"RAW",          u"RAW [FF appended]", u"RAW [FF auto]",
                                                      u"NT EMF 1.003", u"NT EMF 1.006",      u"NT EMF 1.007",
                                                      u"NT EMF 1.008", u"TEXT"};

}  // namespace

// Only the x64 subfolder is built, matching the Windows x64 environment named in
// kPrintProcessorsKey.
std::u16string PrintProcessorFolder() { return sysroot::SystemDirectory() + u"\\spool\\prtprocs\\x64"; }

std::optional<std::u16string> PrintProcessorFile(std::u16string_view name) {
  // winprint has no Driver entry to read, so it yields no file, the same as an empty or
  // unregistered name; callers tell these apart by comparing with kWinPrint.
  if (name.empty() || text::EqualsNoCase(name, kWinPrint)) return std::nullopt;
  registry::RegKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, std::u16string(kPrintProcessorsKey) + u"\\" + std::u16string(name)) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::u16string file;
  // A key without a readable Driver string counts as not installed.
  if (registry::GetString(key.Get(), kPrintProcessorDriverValue, file) != ERROR_SUCCESS) return std::nullopt;
  return file;
}

bool PrintProcessorInstalled(std::u16string_view name) {
  // winprint counts as installed without any registry lookup; an empty name is never installed.
  return text::EqualsNoCase(name, kWinPrint) || PrintProcessorFile(name).has_value();
}

std::optional<std::vector<std::u16string>> DatatypesOfLibrary(const std::u16string& windowsPath,
                                                              std::u16string_view name) {
  // The library is loaded only for this call and every path reaches FreeLibrary below, so the
  // names must be copied out before that.
  const HMODULE module = LoadLibraryW(windowsPath.c_str());
  if (module == nullptr) return std::nullopt;
  const auto enumerate = reinterpret_cast<EnumDatatypesProc>(GetProcAddress(module, kEnumDatatypesExport));
  std::optional<std::vector<std::u16string>> types;
  if (enumerate == nullptr) {
    // Gives callers such as AddPrintProcessor a reason to report when the export is missing.
    SetLastError(ERROR_PROC_NOT_FOUND);
  } else {
    std::u16string processor(name);
    DWORD needed = 0;
    DWORD returned = 0;
    // Size query only: its result is ignored and only needed is used.
    enumerate(nullptr, processor.data(), 1, nullptr, 0, &needed, &returned);
    // The buffer holds at least one record even when the library reports needing 0 bytes.
    std::vector<BYTE> buffer(std::max<DWORD>(needed, sizeof(DATATYPES_INFO_1W)));
    if (enumerate(nullptr, processor.data(), 1, buffer.data(), static_cast<DWORD>(buffer.size()), &needed,
                  &returned)) {
      types.emplace();
      // Both the reported count and the buffer size bound the loop: with 8-byte records, a 40-byte
      // buffer allows at most 5 records even if returned says 10.
      for (DWORD i = 0; i < returned && (i + 1) * sizeof(DATATYPES_INFO_1W) <= buffer.size(); ++i) {
        DATATYPES_INFO_1W info{};
        // memcpy reads the pointer without assuming the BYTE buffer is aligned for it.
        std::memcpy(&info, buffer.data() + i * sizeof(info), sizeof(info));
        // Names must lie in the buffer the library filled.
        const auto* begin = reinterpret_cast<const BYTE*>(info.pName);
        // A name that points outside the buffer is skipped rather than read.
        if (begin < buffer.data() || begin >= buffer.data() + buffer.size()) continue;
        // room counts whole WCHARs from the name to the buffer's end, so the view never runs past
        // it; 16 bytes left gives 8.
        const std::size_t room = static_cast<std::size_t>(buffer.data() + buffer.size() - begin) / sizeof(WCHAR);
        std::u16string_view text(info.pName, room);
        // Cut at the first null; a name with no terminator inside the buffer keeps all room
        // characters.
        types->emplace_back(text.substr(0, text.find(u'\0')));
      }
    }
  }
  FreeLibrary(module);
  return types;
}

std::optional<std::vector<std::u16string>> PrintProcessorDatatypes(std::u16string_view name) {
  if (text::EqualsNoCase(name, kWinPrint)) {
    return std::vector<std::u16string>(std::begin(kWinPrintDatatypes), std::end(kWinPrintDatatypes));
  }
  const auto file = PrintProcessorFile(name);
  if (!file) {
    // PrintProcessorFile sets no last error, so the reason is set here.
    SetLastError(ERROR_UNKNOWN_PRINTPROCESSOR);
    return std::nullopt;
  }
  // The Driver value is taken as a file name inside the processor folder.
  return DatatypesOfLibrary(PrintProcessorFolder() + u"\\" + *file, name);
}

}  // namespace zk::setupsupport
