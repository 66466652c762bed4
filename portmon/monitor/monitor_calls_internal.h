// The monitor's entry points behind its MONITOR2 table, and the parts the
// later print steps call.
#pragma once

#include "platform/loader/loader.h"
#include "platform/spooler/monitor_types.h"
#include "portmon/monitor/card_sequence.h"
#include "portmon/monitor/port_record.h"

namespace zk::portmon {

MONITOR2* InitializeMonitor(MONITORINIT* init, HANDLE* monitor);

BOOL EnumPorts(HANDLE monitor, WCHAR* name, DWORD level, BYTE* ports, DWORD size, DWORD* needed, DWORD* returned);
BOOL OpenPort(HANDLE monitor, WCHAR* name, HANDLE* port);
BOOL StartDocPort(HANDLE port, WCHAR* printerName, DWORD jobId, DWORD level, BYTE* docInfo);
BOOL WritePort(HANDLE port, BYTE* buffer, DWORD size, DWORD* written);
BOOL ReadPort(HANDLE port, BYTE* buffer, DWORD size, DWORD* read);
BOOL EndDocPort(HANDLE port);
BOOL ClosePort(HANDLE port);
BOOL AddPortEx(HANDLE monitor, WCHAR* name, DWORD level, BYTE* buffer, WCHAR* monitorName);
BOOL XcvOpenPort(HANDLE monitor, const WCHAR* object, ACCESS_MASK granted, HANDLE* xcv);
DWORD XcvDataPort(HANDLE xcv, const WCHAR* command, BYTE* input, DWORD inputSize, BYTE* output, DWORD outputSize,
                  DWORD* needed);
BOOL XcvClosePort(HANDLE xcv);
void Shutdown(HANDLE monitor);
DWORD SendRecvBidiDataFromPort(HANDLE port, DWORD access, const WCHAR* action, BIDI_REQUEST_CONTAINER* request,
                               BIDI_RESPONSE_CONTAINER** response);

// The Xcv command table's work on a checked handle.
DWORD RunXcvCommand(XcvHandle& handle, std::u16string_view command, const BYTE* input, DWORD inputSize, BYTE* output,
                    DWORD outputSize, DWORD* needed);

// Sets the port's status in the spooler (status 0..12, else
// ERROR_INVALID_PARAMETER), running as the spooler for the call.
BOOL SetPortStatus(PortRecord& port, DWORD status, DWORD severity);

// A card sequence a test puts in place of the printer port's own (null:
// each port prints with its own).
CardSequence* TestCardSequence();
void SetCardSequence(CardSequence* sequence);

// The module of the monitor library (for its strings).
void SetMonitorModule(HMODULE module);
HMODULE MonitorModule();

}  // namespace zk::portmon
