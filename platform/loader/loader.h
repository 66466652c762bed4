// Loading the project's libraries the way the system's code asks for them:
// by Windows name ("GMN08CT64.DLL", "TKW10EX") or by a Windows path of an
// installed file. "NAME.DLL" is the host file lib<NAME>.so; a bare name lives
// in zk::sysroot::LibraryDirectory(), a path names a folder of the sysroot.
// Files are opened by absolute path only, never through a search path.
#pragma once

#include "platform/win32/types.h"

#include <optional>
#include <string>

// A loaded module. An opaque token, never a pointer to anything: a freed
// handle stays invalid (the loader never hands the same value out again), so
// a stale handle fails with ERROR_INVALID_HANDLE instead of reaching freed
// memory.
struct HMODULE__;
using HMODULE = HMODULE__*;

// An exported function, to be cast to its real type by the caller. void(*)()
// is the generic function pointer type the compiler lets callers cast from
// without a warning.
using FARPROC = void (*)();

// Reasons passed to a library's entry function.
inline constexpr DWORD DLL_PROCESS_DETACH = 0;
inline constexpr DWORD DLL_PROCESS_ATTACH = 1;

// The entry function a library may export, as
//   extern "C" BOOL DllMain(HMODULE module, DWORD reason, void* reserved);
// It is called with DLL_PROCESS_ATTACH after the first load (FALSE fails the
// load with ERROR_DLL_INIT_FAILED) and with DLL_PROCESS_DETACH before the
// final unload. It runs under the loader's lock, as on Windows: it may call
// the loader itself, but must not wait for another thread that does.
using DllEntryProc = BOOL (*)(HMODULE module, DWORD reason, void* reserved);

// The last path component names the library: no extension means ".DLL",
// any other extension than ".DLL" fails, case does not matter. A name with a
// folder part must be a full Windows path; the system folder stands for
// LibraryDirectory(). Loading a loaded module returns its handle and counts a
// reference. Fails with ERROR_INVALID_PARAMETER (null or empty),
// ERROR_MOD_NOT_FOUND (no such file), ERROR_BAD_EXE_FORMAT (a file that is
// no loadable library) or ERROR_DLL_INIT_FAILED (its entry refused).
HMODULE LoadLibraryW(const WCHAR* name);

// Drops one reference; the last one detaches and unloads the module.
// FALSE and ERROR_INVALID_HANDLE for a handle that is not loaded.
BOOL FreeLibrary(HMODULE module);

// A function the module itself exports (not one of its dependencies), or
// null with ERROR_PROC_NOT_FOUND. As on Windows, a "name" whose value is
// below 0x10000 is an ordinal; GetProcAddressByOrdinal says so plainly.
FARPROC GetProcAddress(HMODULE module, const char* name);

// The function exported under ordinal N, i.e. under the alias ZkOrdinal_<N>
// (see platform/loader/ordinal_export.h).
FARPROC GetProcAddressByOrdinal(HMODULE module, WORD ordinal);

// The module's file in Windows form: a library of LibraryDirectory() is
// C:\Windows\System32\<NAME>.DLL. A null module is the running program.
// Win32 rules: returns the length without the terminator; when the buffer is
// too small, writes size - 1 units and a terminator, returns size and sets
// ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameW(HMODULE module, WCHAR* buffer, DWORD size);

// The handle of a module loaded through LoadLibraryW, found by the same name
// rules; no reference is taken. Null and ERROR_MOD_NOT_FOUND otherwise.
HMODULE GetModuleHandleW(const WCHAR* name);

namespace zk::loader {

// Windows path of the module (library or program) that contains the
// address, so code can find its own file: ModulePathOf(&SomeOwnFunction).
// nullopt outside every module or for a file with no Windows form.
std::optional<std::u16string> ModulePathOf(const void* addressInModule);

}  // namespace zk::loader
