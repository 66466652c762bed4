// The record behind a COUPM_PrinterManager, shared by its files.
#pragma once

#include "portmon/runtime/printer_manager.h"

#include "platform/sync/handle.h"

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

struct OU_PRINTER_MANAGER_RECORD {
  struct Entry {
    std::unique_ptr<COUPM_Printer> printer;
    std::unique_ptr<COUPM_PrinterNotifier> notifier;
  };
  struct Client {
    std::u16string first;
    std::u16string second;
    DWORD mask = 0;
  };

  // Under lock: adds the printer unless a watched one has its name; its id,
  // or 0 when it was known or could not be added.
  DWORD AddPrinter(const std::u16string& name);
  bool UsesListedDriver(std::u16string_view driver) const;
  void StoreNextId();
  void Scan();
  void WatchLoop();
  void DispatchPrinterEvent(DWORD id);
  void DispatchServerEvent();
  void Tell(const WCHAR* printerName, DWORD printerId, DWORD jobId, DWORD flags);
  DWORD IdOf(std::u16string_view name);

  std::u16string dataKey;
  std::u16string productKeyPath;
  std::vector<std::u16string> drivers;
  std::unordered_map<DWORD, Entry> printers;
  DWORD nextId = 1;
  std::vector<Client> clients;
  std::unique_ptr<COUPM_PrinterNotifier> serverNotifier;
  std::thread watchThread;
  zk::UniqueHandle stopEvent;
  zk::UniqueHandle refreshEvent;
  CouPMWatchCallback callback = nullptr;
  void* userData = nullptr;
  // Callbacks run under it and may call the manager back on their thread.
  std::recursive_mutex lock;
};
