// A print processor for the setup-support tests: answers two data types.
#include "tools/outsidelibs/setupsupport/print_processors.h"

#include <cstring>

// Fills `buffer` with two DATATYPES_INFO_1W records followed by their names, each record pointing
// into that same buffer; `needed` is set before any check, so a call with a null or short buffer
// still learns the size, getting FALSE and zero records.
extern "C" __attribute__((visibility("default"))) BOOL EnumPrintProcessorDatatypesW(WCHAR*, WCHAR*, DWORD level,
                                                                                     BYTE* buffer, DWORD size,
                                                                                     DWORD* needed, DWORD* returned) {
  static constexpr char16_t kNames[] = u"RAW\0ZK RAW";
  constexpr DWORD kRecords = 2 * sizeof(zk::setupsupport::DATATYPES_INFO_1W);
  constexpr DWORD kSize = kRecords + sizeof(kNames);
  *needed = kSize;
  *returned = 0;
  if (level != 1 || buffer == nullptr || size < kSize) return FALSE;
  std::memcpy(buffer + kRecords, kNames, sizeof(kNames));
  zk::setupsupport::DATATYPES_INFO_1W records[2] = {
      {reinterpret_cast<WCHAR*>(buffer + kRecords)}, {reinterpret_cast<WCHAR*>(buffer + kRecords) + 4}};
  std::memcpy(buffer, records, sizeof(records));
  *returned = 2;
  return TRUE;
}
