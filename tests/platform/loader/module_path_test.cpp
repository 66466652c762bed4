/*
 * Checks the paths reported for modules: GetModuleFileNameW on a module handle or on the program,
 * and ModulePathOf on an address inside a module. A library from the library folder is reported
 * under the system folder. A buffer that is too small gets a terminated prefix and
 * ERROR_INSUFFICIENT_BUFFER. Addresses in no module yield no path.
 */
#include "platform/loader/loader.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "tests/platform/loader/loader_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zk::loader::testing {
namespace {

using ModulePathTest = LoaderTest;

constexpr std::u16string_view kReportedPath16 = u"C:\\Windows\\System32\\ZKTESTLIB.DLL";

TEST_F(ModulePathTest, ALibraryOfTheLibraryFolderIsInTheSystemFolder) {
  const ScopedModule module(LoadLibraryW(u"zktestlib.dll"));
  ASSERT_NE(module.get(), nullptr) << GetLastError();
  WCHAR path[260] = {};
  // The return value is the path length without its terminator.
  EXPECT_EQ(GetModuleFileNameW(module.get(), path, 260), kReportedPath16.size());
  EXPECT_EQ(std::u16string_view(path), kReportedPath16);

  const FARPROC function = GetProcAddress(module.get(), "ZkTestLib_Add");
  ASSERT_NE(function, nullptr);
  // ModulePathOf finds the module that contains an address, so a function inside the library
  // yields the library's path.
  EXPECT_EQ(ModulePathOf(reinterpret_cast<const void*>(function)), kReportedPath16);
}

TEST_F(ModulePathTest, ASmallBufferGetsATerminatedPrefix) {
  const ScopedModule module(LoadLibraryW(u"ZKTESTLIB"));
  ASSERT_NE(module.get(), nullptr) << GetLastError();
  const auto length = static_cast<DWORD>(kReportedPath16.size());
  struct Case {
    DWORD size;
    DWORD result;
    bool truncated;
  };
  // With length 33, any size up to 33 leaves no room for the terminator. The call then returns the
  // size, writes size-1 characters plus a zero and sets ERROR_INSUFFICIENT_BUFFER. Size 0 writes
  // nothing. A size of 34 or more returns 33 and leaves ERROR_SUCCESS.
  const std::vector<Case> cases = {
      {0, 0, true},          {1, 1, true},
      {length - 1, length - 1, true}, {length, length, true},
      {length + 1, length, false},    {length + 40, length, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    std::u16string buffer(length + 48, u'#');
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetModuleFileNameW(module.get(), buffer.data(), c.size), c.result);
    EXPECT_EQ(GetLastError(), c.truncated ? ERROR_INSUFFICIENT_BUFFER : ERROR_SUCCESS);
    // The call may write at most length+1 characters; everything after that must still be '#'
    // filler.
    const auto written = std::min<std::size_t>(c.size, length + 1);
    if (written > 0) {
      EXPECT_EQ(buffer.substr(0, written - 1), kReportedPath16.substr(0, written - 1));
      EXPECT_EQ(buffer[written - 1], u'\0');
    }
    EXPECT_EQ(buffer.find_first_not_of(u'#', written), std::u16string::npos)
        << "wrote past the text";
  }
  SetLastError(ERROR_SUCCESS);
  // A null buffer with a nonzero size is refused instead of written.
  EXPECT_EQ(GetModuleFileNameW(module.get(), nullptr, 10), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

void FunctionOfTheProgram() {}

TEST_F(ModulePathTest, TheProgramAndAddressesOutsideEveryModule) {
  WCHAR path[1024] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, 1024);
  const auto own = ModulePathOf(reinterpret_cast<const void*>(&FunctionOfTheProgram));
  // GetModuleFileNameW with a null handle names the program. It and ModulePathOf on a program
  // function must succeed or fail together, and agree when they succeed.
  ASSERT_EQ(length != 0, own.has_value());
  if (own) {
    EXPECT_EQ(std::u16string_view(path, length), *own);
  }
  int onTheStack = 0;
  // Stack memory and a null address lie in no module.
  EXPECT_EQ(ModulePathOf(&onTheStack), std::nullopt);
  EXPECT_EQ(ModulePathOf(nullptr), std::nullopt);
}

}  // namespace
}  // namespace zk::loader::testing
