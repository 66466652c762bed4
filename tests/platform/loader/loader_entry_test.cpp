/*
 * Tests how the loader runs ZKTESTLIB's entry function as the library is loaded and freed. The
 * cases are repeated loads under differently cased names, a refused attach, a dependency pulled in
 * by another library, and handles that are no longer loaded. Each test reads the entry function's
 * log through the fixture's EntryCalls and compares it with the expected attach and detach calls.
 * Before each call whose error code it checks, a test sets the last error to ERROR_SUCCESS, so an
 * old code cannot make the check pass.
 */
#include "platform/loader/loader.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "tests/platform/loader/loader_fixture.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <vector>

namespace zk::loader::testing {
namespace {

using EntryTest = LoaderTest;

// The name the entry function gets from GetModuleFileNameW: the same Windows path whatever name
// case the load used.
constexpr char kReportedPath[] = "C:\\Windows\\System32\\ZKTESTLIB.DLL";

TEST_F(EntryTest, AttachOnFirstLoadDetachOnLastFree) {
  const HMODULE first = LoadLibraryW(u"ZKTESTLIB");
  ASSERT_NE(first, nullptr) << GetLastError();
  // A name in another case, or with ".dll", finds the loaded module and only raises its count, so
  // three loads log one attach.
  ASSERT_EQ(LoadLibraryW(u"zktestlib.dll"), first);
  ASSERT_EQ(LoadLibraryW(u"ZKTESTLIB.DLL"), first);
  const EntryCall attach{"attach", first, kReportedPath};
  EXPECT_EQ(EntryCalls(), std::vector{attach});

  EXPECT_TRUE(FreeLibrary(first));
  // Two frees take the count from three to one, so the module stays loaded and no detach is
  // logged.
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_EQ(GetModuleHandleW(u"ZKTESTLIB"), first);
  EXPECT_EQ(EntryCalls(), std::vector{attach});
  EXPECT_TRUE(IsLoaded(BuiltLibrary("ZKTESTLIB")));

  // The last free drops the count to zero: the detach is logged and the file is unloaded.
  EXPECT_TRUE(FreeLibrary(first));
  // The entry function still finds its file while it detaches.
  EXPECT_EQ(EntryCalls(), (std::vector{attach, EntryCall{"detach", first, kReportedPath}}));
  EXPECT_FALSE(IsLoaded(BuiltLibrary("ZKTESTLIB")));
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(GetModuleHandleW(u"ZKTESTLIB"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);

  // A freed handle is never handed out again.
  const HMODULE second = LoadLibraryW(u"ZKTESTLIB");
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  // Attach, detach and this second attach make three calls.
  EXPECT_EQ(EntryCalls().size(), 3u);
  EXPECT_TRUE(FreeLibrary(second));
}

TEST_F(EntryTest, ARefusedAttachFailsTheLoadAfterADetach) {
  // The entry function reads this variable and refuses the attach; the last argument overwrites
  // any value set earlier.
  setenv("ZKTESTLIB_FAIL_ATTACH", "1", 1);
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(LoadLibraryW(u"ZKTESTLIB"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_DLL_INIT_FAILED);
  const auto calls = EntryCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].reason, "attach");
  // The refused attach is still followed by a detach with the same handle and path.
  EXPECT_EQ(calls[1], (EntryCall{"detach", calls[0].module, kReportedPath}));
  EXPECT_FALSE(IsLoaded(BuiltLibrary("ZKTESTLIB")));
  EXPECT_EQ(GetModuleHandleW(u"ZKTESTLIB"), nullptr);
  SetLastError(ERROR_SUCCESS);
  // The handle the failed load gave to the entry function was never valid to callers.
  EXPECT_FALSE(FreeLibrary(calls[0].module));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  // With the variable cleared the load succeeds, under a handle other than the refused one.
  unsetenv("ZKTESTLIB_FAIL_ATTACH");
  const HMODULE module = LoadLibraryW(u"ZKTESTLIB");
  ASSERT_NE(module, nullptr);
  EXPECT_NE(module, calls[0].module);
  EXPECT_TRUE(FreeLibrary(module));
}

// A dependency's exports, DllMain included, are not the module's own: its
// entry function must not run with the dependent's handle.
TEST_F(EntryTest, ADependencyIsNotPartOfTheModule) {
  const ScopedModule dependent(LoadLibraryW(u"ZKTESTDEP"));
  ASSERT_NE(dependent.get(), nullptr) << GetLastError();
  EXPECT_TRUE(EntryCalls().empty());
  // Neither the dependency's DllMain nor its export can be found through the dependent's handle.
  for (const char* name : {"DllMain", "ZkTestLib_Add"}) {
    SCOPED_TRACE(name);
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetProcAddress(dependent.get(), name), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  }
  const auto addTwice =
      reinterpret_cast<int (*)(int, int)>(GetProcAddress(dependent.get(), "ZkTestDep_AddTwice"));
  ASSERT_NE(addTwice, nullptr);
  EXPECT_EQ(addTwice(2, 3), 8);

  // Loading the dependency itself makes it a module of its own.
  const ScopedModule dependency(LoadLibraryW(u"ZKTESTLIB"));
  ASSERT_NE(dependency.get(), nullptr);
  // Only now is an attach logged, and it carries the dependency's own handle.
  EXPECT_EQ(EntryCalls(), (std::vector{EntryCall{"attach", dependency.get(), kReportedPath}}));
}

TEST_F(EntryTest, HandlesThatAreNotLoadedAreInvalid) {
  const HMODULE freed = LoadLibraryW(u"ZKTESTLIB");
  ASSERT_NE(freed, nullptr);
  ASSERT_TRUE(FreeLibrary(freed));
  WCHAR path[64];
  // A freed handle and a null handle fail in the same way.
  for (const HMODULE handle : {freed, static_cast<HMODULE>(nullptr)}) {
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(FreeLibrary(handle));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetProcAddress(handle, "ZkTestLib_Add"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  }
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(GetModuleFileNameW(freed, path, 64), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

}  // namespace
}  // namespace zk::loader::testing
