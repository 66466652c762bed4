/*
 * Checks the typed helpers against the raw bytes that RegQueryValueExW and RegSetValueExW see:
 * DWORDs low byte first, strings in UTF-16 ending in a NUL, and lists ending in an extra NUL. It
 * also checks that wrong types return their codes and leave the output alone. SetUp creates
 * Software\Typed in each test's fresh sysroot, and Raw and SetRaw work on that one key.
 */
#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/win32/errors.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zk::registry::RegKey;

constexpr LONG LongCode(DWORD error) { return static_cast<LONG>(error); }

class TypedValueTest : public zk::test::TempSysrootTest {
 protected:
  // An ASSERT failure in SetUp skips the test body when the key cannot be created.
  void SetUp() override { ASSERT_EQ(key_.Create(HKEY_CURRENT_USER, u"Software\\Typed"), 0); }

  // Raw bytes of a value as RegQueryValueExW returns them.
  std::vector<BYTE> Raw(const char16_t* name) {
    // A first call with no buffer gives the size, and the second fills a buffer of exactly that
    // size.
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(key_.Get(), name, nullptr, nullptr, &size), 0);
    std::vector<BYTE> bytes(size);
    EXPECT_EQ(RegQueryValueExW(key_.Get(), name, nullptr, bytes.data(), &size), 0);
    return bytes;
  }

  // Stores each UTF-16 unit low byte first and adds no terminator, so the test controls every
  // byte.
  void SetRaw(const char16_t* name, DWORD type, std::u16string_view units) {
    std::vector<BYTE> bytes;
    for (const char16_t unit : units) {
      bytes.push_back(static_cast<BYTE>(unit));
      bytes.push_back(static_cast<BYTE>(unit >> 8));
    }
    ASSERT_EQ(RegSetValueExW(key_.Get(), name, type, bytes.data(), static_cast<DWORD>(bytes.size())), 0);
  }

  RegKey key_;
};

TEST_F(TypedValueTest, ValuesRoundTripInTheirWin32Form) {
  using namespace zk::registry;
  ASSERT_EQ(SetDword(key_.Get(), u"Number", 0x12345678), 0);
  // 0x12345678 is stored low byte first: 78 56 34 12.
  EXPECT_EQ(Raw(u"Number"), (std::vector<BYTE>{0x78, 0x56, 0x34, 0x12}));
  DWORD number = 0;
  ASSERT_EQ(GetDword(key_.Get(), u"number", number), 0);
  EXPECT_EQ(number, 0x12345678u);

  ASSERT_EQ(SetString(key_.Get(), u"Text", u"\u00c5b"), 0);
  // U+00C5 and b take 2 bytes each, and the terminator makes 6.
  EXPECT_EQ(Raw(u"Text"), (std::vector<BYTE>{0xC5, 0, 'b', 0, 0, 0}));
  ASSERT_EQ(SetString(key_.Get(), u"Path", u"%WINDIR%", REG_EXPAND_SZ), 0);
  std::u16string text;
  ASSERT_EQ(GetString(key_.Get(), u"Path", text), 0);
  EXPECT_EQ(text, u"%WINDIR%");

  const std::vector<std::u16string> list{u"a", u"bc"};
  ASSERT_EQ(SetMultiString(key_.Get(), u"List", list), 0);
  // a, NUL, b, c, NUL, then the NUL that ends the list: 6 units, 12 bytes.
  EXPECT_EQ(Raw(u"List"), (std::vector<BYTE>{'a', 0, 0, 0, 'b', 0, 'c', 0, 0, 0, 0, 0}));
  std::vector<std::u16string> strings;
  ASSERT_EQ(GetMultiString(key_.Get(), u"List", strings), 0);
  EXPECT_EQ(strings, list);
  ASSERT_EQ(SetMultiString(key_.Get(), u"Empty", {}), 0);
  // strings still holds the last list, so an empty result shows it was replaced, not appended to.
  ASSERT_EQ(GetMultiString(key_.Get(), u"Empty", strings), 0);
  EXPECT_TRUE(strings.empty());

  const std::vector<BYTE> blob{0, 1, 2, 255};
  ASSERT_EQ(SetBinary(key_.Get(), u"Blob", blob), 0);
  std::vector<BYTE> bytes;
  ASSERT_EQ(GetBinary(key_.Get(), u"Blob", bytes), 0);
  EXPECT_EQ(bytes, blob);
}

TEST_F(TypedValueTest, TextWithoutTerminatorIsStoredAsGivenAndReadWhole) {
  SetRaw(u"Bare", REG_SZ, u"abc");
  // Three units give 6 bytes; nothing was added to end the text.
  EXPECT_EQ(Raw(u"Bare").size(), 6u);
  std::u16string text;
  ASSERT_EQ(zk::registry::GetString(key_.Get(), u"Bare", text), 0);
  EXPECT_EQ(text, u"abc");

  // Seven units with no final NUL, yet both strings come back.
  SetRaw(u"BareList", REG_MULTI_SZ, std::u16string_view(u"one\0two", 7));
  std::vector<std::u16string> strings;
  ASSERT_EQ(zk::registry::GetMultiString(key_.Get(), u"BareList", strings), 0);
  EXPECT_EQ(strings, (std::vector<std::u16string>{u"one", u"two"}));
}

TEST_F(TypedValueTest, WrongTypesGiveTheirCodesAndLeaveTheOutputAlone) {
  using namespace zk::registry;
  ASSERT_EQ(SetString(key_.Get(), u"Text", u"12"), 0);
  DWORD number = 99;
  // The stored type is a string, which GetDword does not read; number keeps its 99.
  EXPECT_EQ(GetDword(key_.Get(), u"Text", number), LongCode(ERROR_UNSUPPORTED_TYPE));
  EXPECT_EQ(number, 99u);
  std::vector<BYTE> bytes{7};
  EXPECT_EQ(GetBinary(key_.Get(), u"Text", bytes), LongCode(ERROR_UNSUPPORTED_TYPE));
  EXPECT_EQ(bytes, std::vector<BYTE>{7});

  ASSERT_EQ(SetDword(key_.Get(), u"Number", 1), 0);
  std::u16string text = u"kept";
  EXPECT_EQ(GetString(key_.Get(), u"Number", text), LongCode(ERROR_UNSUPPORTED_TYPE));
  EXPECT_EQ(text, u"kept");
  std::vector<std::u16string> strings;
  EXPECT_EQ(GetMultiString(key_.Get(), u"Number", strings), LongCode(ERROR_UNSUPPORTED_TYPE));

  const BYTE shortDword[2] = {1, 0};
  ASSERT_EQ(RegSetValueExW(key_.Get(), u"Short", REG_DWORD, shortDword, 2), 0);
  // A REG_DWORD of only 2 bytes gives a different code, ERROR_DATATYPE_MISMATCH.
  EXPECT_EQ(GetDword(key_.Get(), u"Short", number), LongCode(ERROR_DATATYPE_MISMATCH));

  const std::vector<std::u16string> withEmpty{u"a", u"", u"b"};
  // An empty string inside a list would write the double NUL that ends the list, so the whole list
  // is refused.
  EXPECT_EQ(SetMultiString(key_.Get(), u"List", withEmpty), LongCode(ERROR_INVALID_PARAMETER));
  // REG_BINARY is refused as a type for SetString.
  EXPECT_EQ(SetString(key_.Get(), u"Text", u"x", REG_BINARY), LongCode(ERROR_INVALID_PARAMETER));
}

}  // namespace
