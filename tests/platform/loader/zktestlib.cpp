// A library for the loader tests: a named export, the same function under
// ordinal 12, and an entry function that appends each call to the file named
// by $ZKTESTLIB_LOG ("attach|detach <handle> <own file>") and refuses to
// attach while $ZKTESTLIB_FAIL_ATTACH is set.
#include "platform/loader/loader.h"
#include "platform/loader/ordinal_export.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int ZkTestLib_Add(int a, int b) { return a + b; }
ZK_ORDINAL_EXPORT(12, ZkTestLib_Add);

extern "C" BOOL DllMain(HMODULE module, DWORD reason, void* /*reserved*/) {
  if (const char* logPath = std::getenv("ZKTESTLIB_LOG")) {
    // The module's own file, as libraries look for files beside themselves.
    WCHAR path[512];
    const DWORD length = GetModuleFileNameW(module, path, sizeof path / sizeof path[0]);
    if (std::FILE* log = std::fopen(logPath, "a")) {
      std::fprintf(log, "%s %llu ", reason == DLL_PROCESS_ATTACH ? "attach" : "detach",
                   static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(module)));
      for (DWORD i = 0; i < length; ++i) {
        std::fputc(path[i] < 0x80 ? static_cast<char>(path[i]) : '?', log);
      }
      std::fputc('\n', log);
      std::fclose(log);
    }
  }
  if (reason == DLL_PROCESS_ATTACH && std::getenv("ZKTESTLIB_FAIL_ATTACH") != nullptr) {
    return FALSE;
  }
  return TRUE;
}
