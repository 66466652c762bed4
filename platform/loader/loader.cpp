#include "platform/loader/loader.h"

#include "platform/loader/library_file.h"
#include "platform/loader/module_path.h"
#include "platform/loader/ordinal_export.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace {

struct DlClose {
  void operator()(void* library) const { dlclose(library); }
};
using Library = std::unique_ptr<void, DlClose>;

struct Module {
  Library library;
  DWORD references = 1;
};

// Handles are serial numbers spaced like 64 KiB-aligned image bases, never
// reused, and never dereferenced.
constexpr std::uintptr_t kHandleStep = 0x10000;

// Ordinals travel in the name pointer below this value (the Win32 rule).
constexpr std::uintptr_t kOrdinalLimit = 0x10000;

// The loaded modules, by handle. The lock is held while a library loads,
// unloads or runs its entry function, which may call the loader again.
struct ModuleTable {
  std::recursive_mutex mutex;
  std::map<std::uintptr_t, Module> modules;
  std::uintptr_t lastHandle = 0;

  Module* Find(HMODULE handle) {
    const auto it = modules.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == modules.end() ? nullptr : &it->second;
  }

  HMODULE HandleOf(const void* library) const {
    const auto it = std::find_if(modules.begin(), modules.end(), [&](const auto& entry) {
      return entry.second.library.get() == library;
    });
    return it == modules.end() ? nullptr : reinterpret_cast<HMODULE>(it->first);
  }
};

ModuleTable& Table() {
  // Never destroyed: libraries may still call in while the process exits.
  static ModuleTable& table = *new ModuleTable;
  return table;
}

const link_map* ObjectOf(void* library) {
  link_map* object = nullptr;
  return dlinfo(library, RTLD_DI_LINKMAP, &object) == 0 ? object : nullptr;
}

// dlsym also searches a library's dependencies; a Windows module exports
// only its own names, and the entry function of a dependency must never run
// as this module's.
void* OwnSymbol(void* library, const char* name) {
  void* address = dlsym(library, name);
  if (address == nullptr) {
    return nullptr;
  }
  Dl_info info{};
  link_map* owner = nullptr;
  if (dladdr1(address, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) == 0 ||
      owner == nullptr || owner != ObjectOf(library)) {
    return nullptr;
  }
  return address;
}

DllEntryProc EntryOf(void* library) {
  return reinterpret_cast<DllEntryProc>(OwnSymbol(library, "DllMain"));
}

DWORD CopyOut(std::u16string_view text, WCHAR* buffer, DWORD size) {
  if (text.size() < size) {
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = u'\0';
    return static_cast<DWORD>(text.size());
  }
  if (size > 0) {
    std::copy_n(text.begin(), size - 1, buffer);
    buffer[size - 1] = u'\0';
  }
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return size;
}

}  // namespace

HMODULE LoadLibraryW(const WCHAR* name) {
  if (name == nullptr || *name == u'\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const auto file = zk::loader::FindLibraryFile(name);
  if (!file) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  auto& table = Table();
  const std::lock_guard lock(table.mutex);
  Library library(dlopen(file->c_str(), RTLD_NOW | RTLD_LOCAL));
  if (!library) {
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return nullptr;
  }
  // The same file under another name (a link) is the same module: the
  // dynamic linker hands out one instance per file.
  if (const HMODULE loaded = table.HandleOf(library.get())) {
    ++table.Find(loaded)->references;
    return loaded;  // `library` drops its extra dynamic-linker reference
  }
  const auto key = table.lastHandle += kHandleStep;
  const auto handle = reinterpret_cast<HMODULE>(key);
  const DllEntryProc entry = EntryOf(library.get());
  table.modules.emplace(key, Module{std::move(library)});
  if (entry != nullptr && entry(handle, DLL_PROCESS_ATTACH, nullptr) == FALSE) {
    // As on Windows, a refused attach is followed by the detach, so that
    // the library can undo what it did before refusing.
    entry(handle, DLL_PROCESS_DETACH, nullptr);
    table.modules.erase(key);
    SetLastError(ERROR_DLL_INIT_FAILED);
    return nullptr;
  }
  return handle;
}

BOOL FreeLibrary(HMODULE handle) {
  auto& table = Table();
  const std::lock_guard lock(table.mutex);
  Module* module = table.Find(handle);
  if (module == nullptr || module->references == 0) {  // 0: detaching now
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (--module->references > 0) {
    return TRUE;
  }
  if (const DllEntryProc entry = EntryOf(module->library.get())) {
    entry(handle, DLL_PROCESS_DETACH, nullptr);
  }
  table.modules.erase(reinterpret_cast<std::uintptr_t>(handle));
  return TRUE;
}

FARPROC GetProcAddress(HMODULE handle, const char* name) {
  const auto value = reinterpret_cast<std::uintptr_t>(name);
  if (value != 0 && value < kOrdinalLimit) {
    return GetProcAddressByOrdinal(handle, static_cast<WORD>(value));
  }
  if (name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto& table = Table();
  const std::lock_guard lock(table.mutex);
  const Module* module = table.Find(handle);
  if (module == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  void* address = OwnSymbol(module->library.get(), name);
  if (address == nullptr) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(address);
}

FARPROC GetProcAddressByOrdinal(HMODULE handle, WORD ordinal) {
  std::string name(zk::loader::kOrdinalPrefix);
  name += std::to_string(ordinal);
  return GetProcAddress(handle, name.c_str());
}

DWORD GetModuleFileNameW(HMODULE handle, WCHAR* buffer, DWORD size) {
  if (buffer == nullptr && size > 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::optional<std::u16string> path;
  if (handle == nullptr) {
    if (const auto program = zk::loader::ProgramFile()) {
      path = zk::loader::WindowsModulePath(*program);
    }
  } else {
    auto& table = Table();
    const std::lock_guard lock(table.mutex);
    const Module* module = table.Find(handle);
    if (module == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
    }
    if (const link_map* object = ObjectOf(module->library.get())) {
      if (const auto hostFile = zk::loader::HostFileOf(*object)) {
        path = zk::loader::WindowsModulePath(*hostFile);
      }
    }
  }
  if (!path) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return 0;
  }
  return CopyOut(*path, buffer, size);
}

HMODULE GetModuleHandleW(const WCHAR* name) {
  if (name == nullptr || *name == u'\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const auto file = zk::loader::FindLibraryFile(name);
  if (!file) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  auto& table = Table();
  const std::lock_guard lock(table.mutex);
  // Asks the dynamic linker for the instance of this file without loading it.
  const Library probe(dlopen(file->c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD));
  const HMODULE handle = probe ? table.HandleOf(probe.get()) : nullptr;
  if (handle == nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
  }
  return handle;
}
