/*
 * Checks export lookup on the ZKTESTLIB test library, which exports ZkTestLib_Add by name and
 * again as ordinal 12. A name lookup, GetProcAddressByOrdinal and the Win32 form of an ordinal
 * passed as a name pointer must all give the same address. Any name or ordinal the library does
 * not export fails with ERROR_PROC_NOT_FOUND.
 */
#include "platform/loader/loader.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "tests/platform/loader/loader_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace zk::loader::testing {
namespace {

using SymbolsTest = LoaderTest;
using AddFunction = int (*)(int, int);

TEST_F(SymbolsTest, AnOrdinalIsTheSameFunctionAsItsName) {
  const ScopedModule module(LoadLibraryW(u"ZKTESTLIB"));
  ASSERT_NE(module.get(), nullptr) << GetLastError();
  const FARPROC byName = GetProcAddress(module.get(), "ZkTestLib_Add");
  ASSERT_NE(byName, nullptr);
  // Calling through the pointer proves it is the real function: 2 + 3 gives 5.
  EXPECT_EQ(reinterpret_cast<AddFunction>(byName)(2, 3), 5);
  EXPECT_EQ(GetProcAddressByOrdinal(module.get(), 12), byName);
  // The Win32 spelling: the ordinal in the low word of the name pointer.
  EXPECT_EQ(GetProcAddress(module.get(), reinterpret_cast<const char*>(std::uintptr_t{12})), byName);
}

TEST_F(SymbolsTest, MissingExportsAreNotFound) {
  const ScopedModule module(LoadLibraryW(u"ZKTESTLIB"));
  ASSERT_NE(module.get(), nullptr) << GetLastError();
  // Names match exactly; the library's own dependencies export nothing for it.
  for (const char* name : {"ZkTestLib_Missing", "zktestlib_add", "", "GetLastError", "malloc"}) {
    SCOPED_TRACE(name);
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetProcAddress(module.get(), name), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  }
  // 0 and 13 lie on either side of the only exported ordinal, 12, and 0xFFFF is the largest WORD.
  for (const WORD ordinal : {WORD{0}, WORD{13}, WORD{0xFFFF}}) {
    SCOPED_TRACE(ordinal);
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetProcAddressByOrdinal(module.get(), ordinal), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  }
}

}  // namespace
}  // namespace zk::loader::testing
