// GetPrinterW: levels 2, 4 and 5 here, the others in printer_levels.cpp.
#include "platform/spooler/info_buffer.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/printer_changes.h"
#include "platform/spooler/printer_handle.h"
#include "platform/spooler/printer_levels.h"
#include "platform/spooler/spooler.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

namespace zk::spooler::detail {

namespace {

// The spooler's defaults for what the stand-in does not keep.
constexpr DWORD kPriority = 1;
// Values reported for the level 5 timeouts, in milliseconds: 15 and 45 seconds.
constexpr DWORD kDeviceNotSelectedTimeoutMs = 15000;
constexpr DWORD kTransmissionRetryTimeoutMs = 45000;

// Each Text and Bytes call reserves room behind the structure and returns a place in it. Fits
// reports the total in needed and fails when the buffer is short, so nothing is written in that
// case. Only after that are the places turned into pointers into the caller's buffer.
BOOL Level2(const PrinterRecord& p, BYTE* buffer, DWORD bufferSize, DWORD* needed) {
  InfoBuffer out(sizeof(PRINTER_INFO_2W));
  const auto name = out.Text(p.name);
  const auto port = out.Text(p.port);
  const auto driver = out.Text(p.driver);
  const auto processor = out.Text(p.printProcessor);
  const auto datatype = out.Text(p.datatype);
  // Last, so that nothing of the buffer lies behind it: a device mode whose
  // header claims more than was stored ends with the buffer.
  const auto devmode = out.Bytes(p.devmode);
  if (!out.Fits(buffer, bufferSize, needed)) return FALSE;
  PRINTER_INFO_2W info{};
  info.pPrinterName = InfoBuffer::At<WCHAR>(buffer, name);
  info.pPortName = InfoBuffer::At<WCHAR>(buffer, port);
  info.pDriverName = InfoBuffer::At<WCHAR>(buffer, driver);
  info.pDevMode = InfoBuffer::At<DEVMODEW>(buffer, devmode);
  info.pPrintProcessor = InfoBuffer::At<WCHAR>(buffer, processor);
  info.pDatatype = InfoBuffer::At<WCHAR>(buffer, datatype);
  info.Attributes = p.attributes;
  info.Priority = kPriority;
  // Status and job count are read live on each call, not taken from the record.
  info.Status = PrinterStatus(p.name);
  info.cJobs = static_cast<DWORD>(PrinterJobs(p.name).size());
  out.Write(buffer, info);
  return TRUE;
}

BOOL Level4(const PrinterRecord& p, BYTE* buffer, DWORD bufferSize, DWORD* needed) {
  // Level 4 carries only the name and the attributes.
  InfoBuffer out(sizeof(PRINTER_INFO_4W));
  const auto name = out.Text(p.name);
  if (!out.Fits(buffer, bufferSize, needed)) return FALSE;
  PRINTER_INFO_4W info{};
  info.pPrinterName = InfoBuffer::At<WCHAR>(buffer, name);
  info.Attributes = p.attributes;
  out.Write(buffer, info);
  return TRUE;
}

// Level 5 adds the port and the fixed timeouts to the name and attributes.
BOOL Level5(const PrinterRecord& p, BYTE* buffer, DWORD bufferSize, DWORD* needed) {
  InfoBuffer out(sizeof(PRINTER_INFO_5W));
  const auto name = out.Text(p.name);
  const auto port = out.Text(p.port);
  if (!out.Fits(buffer, bufferSize, needed)) return FALSE;
  PRINTER_INFO_5W info{};
  info.pPrinterName = InfoBuffer::At<WCHAR>(buffer, name);
  info.pPortName = InfoBuffer::At<WCHAR>(buffer, port);
  info.Attributes = p.attributes;
  info.DeviceNotSelectedTimeout = kDeviceNotSelectedTimeoutMs;
  info.TransmissionRetryTimeout = kTransmissionRetryTimeoutMs;
  out.Write(buffer, info);
  return TRUE;
}

}  // namespace

}  // namespace zk::spooler::detail

BOOL GetPrinterW(HANDLE printer, DWORD level, BYTE* buffer, DWORD bufferSize, DWORD* needed) {
  using namespace zk::spooler::detail;
  // Read rights are checked before the level is examined, so a bad handle fails even for an
  // unknown level.
  const auto record = HandlePrinter(printer, kReadRights);
  if (!record) return FALSE;
  switch (level) {
    case 2:
      return Level2(*record, buffer, bufferSize, needed);
    case 4:
      return Level4(*record, buffer, bufferSize, needed);
    case 5:
      return Level5(*record, buffer, bufferSize, needed);
    default:
      // Every other level, including unknown ones, goes to GetPrinterOtherLevel, which checks the
      // handle again and answers ERROR_INVALID_LEVEL for levels it does not serve.
      return GetPrinterOtherLevel(printer, level, buffer, bufferSize, needed);
  }
}
