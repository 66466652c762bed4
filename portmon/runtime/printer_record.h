// The record behind a COUPM_Printer, also held by a notifier.
#pragma once

#include "platform/sync/handle.h"
#include "platform/win32/limits.h"
#include "platform/win32/types.h"

#include <array>
#include <memory>

struct OU_PRINTER_RECORD {
  OU_PRINTER_RECORD() = default;
  OU_PRINTER_RECORD(const OU_PRINTER_RECORD&) = delete;
  OU_PRINTER_RECORD& operator=(const OU_PRINTER_RECORD&) = delete;
  ~OU_PRINTER_RECORD();

  // Null name: the local print server.
  bool Open(const WCHAR* printerName, DWORD desiredAccess);
  void SetName(const WCHAR* text);
  // GetPrinterW level 1 to 9 into that level's buffer.
  BYTE* Read(int level, DWORD* size);

  HANDLE printer = nullptr;
  DWORD id = 0;
  WCHAR name[kMaxPathChars] = {};
  std::array<std::unique_ptr<BYTE[]>, 9> levels;
};
