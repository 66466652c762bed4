// Win32 semantics of the registry calls, in one process.
#include "platform/registry/hive_store.h"
#include "platform/registry/reg_key.h"
#include "platform/registry/registry.h"
#include "platform/registry/typed_value.h"
#include "platform/sysroot/sysroot.h"
#include "platform/win32/errors.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using zk::registry::RegKey;

// Turns the DWORD error constants into the LONG that the registry calls return, so each EXPECT_EQ
// compares like types.
constexpr LONG Code(DWORD error) { return static_cast<LONG>(error); }

class RegistryTest : public zk::test::TempSysrootTest {
 protected:
  // A failure is only recorded with EXPECT, so the test carries on with whatever key came back.
  RegKey Create(std::u16string_view path, REGSAM access = KEY_ALL_ACCESS) {
    RegKey key;
    EXPECT_EQ(key.Create(HKEY_CURRENT_USER, path, access), 0);
    return key;
  }

  // Walks indices from 0 until a call fails; ERROR_NO_MORE_ITEMS is the only failure expected, and
  // any other is reported and ends the list early.
  static std::vector<std::u16string> Subkeys(HKEY key) {
    std::vector<std::u16string> names;
    for (DWORD index = 0;; ++index) {
      WCHAR name[REG_MAX_KEY_NAME + 1];
      // Reset on every round, since the call writes the length of the name it returned into it.
      DWORD length = std::size(name);
      const LONG error = RegEnumKeyExW(key, index, name, &length);
      if (error != 0) {
        EXPECT_EQ(error, Code(ERROR_NO_MORE_ITEMS));
        return names;
      }
      names.emplace_back(name, length);
    }
  }

  // The same walk over value names; a name longer than 63 units would end the list with a reported
  // failure.
  static std::vector<std::u16string> Values(HKEY key) {
    std::vector<std::u16string> names;
    for (DWORD index = 0;; ++index) {
      WCHAR name[64];
      DWORD length = std::size(name);
      // Null type, data and size pointers ask for the name alone.
      const LONG error = RegEnumValueW(key, index, name, &length, nullptr, nullptr, nullptr);
      if (error != 0) {
        EXPECT_EQ(error, Code(ERROR_NO_MORE_ITEMS));
        return names;
      }
      names.emplace_back(name, length);
    }
  }
};

TEST_F(RegistryTest, NamesCompareWithoutCaseAndKeepTheirFirstSpelling) {
  RegKey key = Create(u"Software\\ZkTest\\Printer One");
  DWORD disposition = 0;
  RegKey again;
  // Every part of the path is in other case, yet the key made above is found, so disposition says
  // opened rather than created.
  ASSERT_EQ(again.Create(HKEY_CURRENT_USER, u"SOFTWARE\\zktest\\PRINTER ONE", KEY_READ,
                         &disposition),
            0);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);

  ASSERT_EQ(zk::registry::SetString(key.Get(), u"PortName", u"first"), 0);
  // A second write under other case overwrites the same value, and the list below shows that the
  // first spelling is kept.
  ASSERT_EQ(zk::registry::SetString(key.Get(), u"PORTNAME", u"second"), 0);
  std::u16string text;
  ASSERT_EQ(zk::registry::GetString(again.Get(), u"portname", text), 0);
  EXPECT_EQ(text, u"second");
  EXPECT_EQ(Values(key.Get()), std::vector<std::u16string>{u"PortName"});

  RegKey parent;
  ASSERT_EQ(parent.Open(HKEY_CURRENT_USER, u"software\\ZKTEST"), 0);
  // The key keeps the spelling it was created with, whatever case it is opened by.
  EXPECT_EQ(Subkeys(parent.Get()), std::vector<std::u16string>{u"Printer One"});
}

TEST_F(RegistryTest, EnumerationOrderIsStableAndEndsWithNoMoreItems) {
  RegKey key = Create(u"Software\\Order");
  for (const auto* name : {u"b", u"A", u"c", u"B2", u"a1"}) {
    RegKey child;
    ASSERT_EQ(child.Create(key.Get(), name), 0);
  }
  // The empty name is the key's default value, and it takes part in the list like any other.
  for (const auto* name : {u"zeta", u"Alpha", u"mid", u""}) {
    ASSERT_EQ(zk::registry::SetDword(key.Get(), name, 1), 0);
  }
  // Subkeys come back sorted without regard to case: A, a1, b, B2, c.
  const std::vector<std::u16string> subkeys{u"A", u"a1", u"b", u"B2", u"c"};
  // Values come back in the order they were first set, not sorted.
  const std::vector<std::u16string> values{u"zeta", u"Alpha", u"mid", u""};
  EXPECT_EQ(Subkeys(key.Get()), subkeys);
  EXPECT_EQ(Values(key.Get()), values);

  // Rewriting a value keeps its place; the hive read back from its file
  // (another sysroot and back) lists the same.
  ASSERT_EQ(zk::registry::SetDword(key.Get(), u"ZETA", 2), 0);
  zk::sysroot::UseRoot(sysroot_.Path() / "elsewhere");
  zk::sysroot::UseRoot(sysroot_.Path());
  RegKey reopened;
  ASSERT_EQ(reopened.Open(HKEY_CURRENT_USER, u"Software\\Order"), 0);
  EXPECT_EQ(Subkeys(reopened.Get()), subkeys);
  EXPECT_EQ(Values(reopened.Get()), values);

  WCHAR name[8];
  DWORD length = std::size(name);
  // Index 5 is one past the five subkeys and index 4 one past the four values: the first indices
  // that end each list.
  EXPECT_EQ(RegEnumKeyExW(key.Get(), 5, name, &length), Code(ERROR_NO_MORE_ITEMS));
  EXPECT_EQ(RegEnumValueW(key.Get(), 4, name, &length, nullptr, nullptr, nullptr),
            Code(ERROR_NO_MORE_ITEMS));
}

TEST_F(RegistryTest, MissingKeysAndValuesGiveFileNotFound) {
  RegKey key = Create(u"Software\\Present");
  // A non-null starting value shows that a failed open writes null into the result.
  HKEY opened = reinterpret_cast<HKEY>(ULONG_PTR{1});
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Absent", 0, KEY_READ, &opened),
            Code(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(opened, nullptr);
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Present", 0, KEY_READ, &opened),
            Code(ERROR_FILE_NOT_FOUND));  // the hives are separate
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(key.Get(), u"Nothing", nullptr, nullptr, &size),
            Code(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(RegQueryValueExW(key.Get(), nullptr, nullptr, nullptr, &size),
            Code(ERROR_FILE_NOT_FOUND));  // no default value set
  // value starts at 7 so the check below shows that a failed read leaves it untouched.
  DWORD value = 7;
  EXPECT_EQ(zk::registry::GetDword(key.Get(), u"Nothing", value), Code(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(value, 7u);
  EXPECT_EQ(RegDeleteValueW(key.Get(), u"Nothing"), Code(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(RegDeleteKeyW(key.Get(), u"Nothing"), Code(ERROR_FILE_NOT_FOUND));
  // A tree whose first part is already missing fails the same way instead of counting as done.
  EXPECT_EQ(RegDeleteTreeW(key.Get(), u"Nothing\\Deeper"), Code(ERROR_FILE_NOT_FOUND));
}

TEST_F(RegistryTest, ShortBuffersGiveMoreDataWithTheSizeNeeded) {
  RegKey key = Create(u"Software\\Sizes");
  const BYTE bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  ASSERT_EQ(RegSetValueExW(key.Get(), u"Blob", REG_BINARY, bytes, sizeof bytes), 0);

  DWORD type = 0;
  DWORD size = 0;
  ASSERT_EQ(RegQueryValueExW(key.Get(), u"Blob", &type, nullptr, &size), 0);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(size, 10u);

  BYTE buffer[16] = {};
  // A 4-byte buffer for 10 bytes: the call fails with ERROR_MORE_DATA yet still reports the full
  // size and the type.
  size = 4;
  type = 0;
  EXPECT_EQ(RegQueryValueExW(key.Get(), u"Blob", &type, buffer, &size), Code(ERROR_MORE_DATA));
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(type, REG_BINARY);

  size = 10;
  ASSERT_EQ(RegQueryValueExW(key.Get(), u"Blob", nullptr, buffer, &size), 0);
  EXPECT_EQ(std::vector<BYTE>(buffer, buffer + size), std::vector<BYTE>(bytes, bytes + 10));

  RegKey child;
  ASSERT_EQ(child.Create(key.Get(), u"Sixteen Letters!"), 0);
  WCHAR name[32];
  DWORD length = 16;  // no room for the terminator
  // The 16-letter name needs 17 units with its terminator, so a length of 16 is short.
  EXPECT_EQ(RegEnumKeyExW(key.Get(), 0, name, &length), Code(ERROR_MORE_DATA));
  EXPECT_EQ(length, 16u);
  length = 17;
  ASSERT_EQ(RegEnumKeyExW(key.Get(), 0, name, &length), 0);
  EXPECT_EQ(std::u16string(name), u"Sixteen Letters!");

  length = 4;
  size = 0;
  // Index 0 is Blob, the only value; 4 units leave no room for the terminator of its 4-letter
  // name.
  EXPECT_EQ(RegEnumValueW(key.Get(), 0, name, &length, nullptr, nullptr, &size),
            Code(ERROR_MORE_DATA));
  EXPECT_EQ(length, 4u);
  length = 32;
  size = 2;
  // The name now fits but 2 bytes of room for data is short, so the needed 10 comes back in size.
  EXPECT_EQ(RegEnumValueW(key.Get(), 0, name, &length, nullptr, buffer, &size),
            Code(ERROR_MORE_DATA));
  EXPECT_EQ(size, 10u);
}

TEST_F(RegistryTest, QueryInfoGivesCountsAndLongestNames) {
  RegKey key = Create(u"Software\\Info");
  RegKey child;
  ASSERT_EQ(child.Create(key.Get(), u"Short"), 0);
  ASSERT_EQ(child.Create(key.Get(), u"A Longer Name"), 0);
  // This string's data is 11 UTF-16 units of 2 bytes, 22 bytes, which is more than the DWORD's 4.
  ASSERT_EQ(zk::registry::SetString(key.Get(), u"Value", u"0123456789"), 0);
  ASSERT_EQ(zk::registry::SetDword(key.Get(), u"LongestValueName", 1), 0);
  DWORD subkeys = 0, maxSubkey = 0, values = 0, maxName = 0, maxData = 0;
  // Names are counted in characters without the terminator, data in bytes.
  ASSERT_EQ(RegQueryInfoKeyW(key.Get(), &subkeys, &maxSubkey, &values, &maxName, &maxData), 0);
  EXPECT_EQ(subkeys, 2u);
  // 13 is the length of A Longer Name, the longer of the two subkeys.
  EXPECT_EQ(maxSubkey, 13u);
  EXPECT_EQ(values, 2u);
  EXPECT_EQ(maxName, 16u);
  EXPECT_EQ(maxData, 22u);  // ten characters and the terminator
}

TEST_F(RegistryTest, DeletingKeysFollowsWin32Rules) {
  RegKey parent = Create(u"Software\\Tree");
  RegKey leaf = Create(u"Software\\Tree\\Branch\\Leaf");
  ASSERT_EQ(zk::registry::SetDword(leaf.Get(), u"v", 1), 0);

  // Branch still has Leaf under it, and RegDeleteKeyW does not delete a key that has subkeys.
  EXPECT_EQ(RegDeleteKeyW(parent.Get(), u"Branch"), Code(ERROR_ACCESS_DENIED));
  // An empty name on the predefined root would delete the root itself, and that is refused.
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u""), Code(ERROR_ACCESS_DENIED));
  // A path of two parts, in other case, deletes only Leaf and leaves Branch.
  EXPECT_EQ(RegDeleteKeyW(parent.Get(), u"branch\\LEAF"), 0);
  EXPECT_EQ(Subkeys(parent.Get()), std::vector<std::u16string>{u"Branch"});

  // Every use of a handle to a deleted key says so, even once a key of the
  // same name exists again.
  RegKey recreated = Create(u"Software\\Tree\\Branch\\Leaf");
  DWORD value = 0;
  WCHAR name[8];
  DWORD length = std::size(name);
  HKEY sub = nullptr;
  // The old handle names the deleted key, not the one just recreated at the same path.
  EXPECT_EQ(zk::registry::GetDword(leaf.Get(), u"v", value), Code(ERROR_KEY_DELETED));
  EXPECT_EQ(zk::registry::SetDword(leaf.Get(), u"v", 2), Code(ERROR_KEY_DELETED));
  EXPECT_EQ(RegEnumKeyExW(leaf.Get(), 0, name, &length), Code(ERROR_KEY_DELETED));
  EXPECT_EQ(RegQueryInfoKeyW(leaf.Get(), nullptr, nullptr, nullptr, nullptr, nullptr),
            Code(ERROR_KEY_DELETED));
  EXPECT_EQ(RegCreateKeyExW(leaf.Get(), u"Sub", 0, KEY_READ, &sub, nullptr),
            Code(ERROR_KEY_DELETED));
  // Even an empty subkey, which would reopen the key itself, is refused.
  EXPECT_EQ(RegOpenKeyExW(leaf.Get(), u"", 0, KEY_READ, &sub), Code(ERROR_KEY_DELETED));
  // The recreated key is new and empty: the deleted key's value is not in it.
  EXPECT_EQ(zk::registry::GetDword(recreated.Get(), u"v", value), Code(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(RegCloseKey(leaf.Release()), 0);

  // A key can delete itself; the tree goes with its subkeys.
  EXPECT_EQ(RegDeleteKeyW(recreated.Get(), u""), 0);
  EXPECT_EQ(zk::registry::SetDword(recreated.Get(), u"v", 2), Code(ERROR_KEY_DELETED));
  RegKey deep = Create(u"Software\\Tree\\Branch\\A\\B\\C");
  // Branch goes with A, B and C below it, and the name matches in any case.
  EXPECT_EQ(RegDeleteTreeW(parent.Get(), u"BRANCH"), 0);
  // A handle opened deep inside the removed tree sees the deletion.
  EXPECT_EQ(zk::registry::SetDword(deep.Get(), u"v", 1), Code(ERROR_KEY_DELETED));
  EXPECT_TRUE(Subkeys(parent.Get()).empty());

  // A null subkey empties the key and keeps it.
  RegKey again = Create(u"Software\\Tree\\X\\Y");
  ASSERT_EQ(zk::registry::SetDword(parent.Get(), u"kept?", 1), 0);
  // The value named kept? goes too: a null subkey clears the values as well as the subkeys.
  EXPECT_EQ(RegDeleteTreeW(parent.Get(), nullptr), 0);
  EXPECT_TRUE(Subkeys(parent.Get()).empty());
  EXPECT_TRUE(Values(parent.Get()).empty());
  EXPECT_EQ(zk::registry::SetDword(parent.Get(), u"still open", 1), 0);
}

TEST_F(RegistryTest, DeletedValueIsGone) {
  RegKey key = Create(u"Software\\Values");
  ASSERT_EQ(zk::registry::SetDword(key.Get(), u"One", 1), 0);
  ASSERT_EQ(zk::registry::SetDword(key.Get(), u"Two", 2), 0);
  // Deleting by other case removes One, and Two stays.
  EXPECT_EQ(RegDeleteValueW(key.Get(), u"ONE"), 0);
  DWORD value = 0;
  EXPECT_EQ(zk::registry::GetDword(key.Get(), u"One", value), Code(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(Values(key.Get()), std::vector<std::u16string>{u"Two"});
}

TEST_F(RegistryTest, HandlesAllowOnlyWhatTheyWereOpenedFor) {
  Create(u"Software\\Rights");
  RegKey reader;
  ASSERT_EQ(reader.Open(HKEY_CURRENT_USER, u"Software\\Rights", KEY_READ), 0);
  // KEY_READ allows no writes: setting a value, deleting a value and clearing the tree are all
  // denied.
  EXPECT_EQ(zk::registry::SetDword(reader.Get(), u"v", 1), Code(ERROR_ACCESS_DENIED));
  EXPECT_EQ(RegDeleteValueW(reader.Get(), u"v"), Code(ERROR_ACCESS_DENIED));
  EXPECT_EQ(RegDeleteTreeW(reader.Get(), nullptr), Code(ERROR_ACCESS_DENIED));
  RegKey child;
  EXPECT_EQ(child.Create(reader.Get(), u"Child"), 0);  // the parent handle's rights do not matter

  RegKey writer;
  ASSERT_EQ(writer.Open(HKEY_CURRENT_USER, u"Software\\Rights", KEY_WRITE), 0);
  EXPECT_EQ(zk::registry::SetDword(writer.Get(), u"v", 1), 0);
  DWORD value = 0;
  // KEY_WRITE allows no reads, so querying a value and listing subkeys are denied.
  EXPECT_EQ(zk::registry::GetDword(writer.Get(), u"v", value), Code(ERROR_ACCESS_DENIED));
  WCHAR name[8];
  DWORD length = std::size(name);
  EXPECT_EQ(RegEnumKeyExW(writer.Get(), 0, name, &length), Code(ERROR_ACCESS_DENIED));

  RegKey generic;
  ASSERT_EQ(generic.Open(HKEY_CURRENT_USER, u"Software\\Rights", GENERIC_READ), 0);
  EXPECT_EQ(zk::registry::GetDword(generic.Get(), u"v", value), 0);
}

TEST_F(RegistryTest, BadHandlesAndParametersGiveTheirCodes) {
  RegKey key = Create(u"Software\\Params");
  HKEY result = nullptr;
  // 0x80000000 is the Win32 value of HKEY_CLASSES_ROOT; the test expects this predefined root to
  // be refused as an invalid handle.
  const HKEY classesRoot = reinterpret_cast<HKEY>(ULONG_PTR{0x80000000u});
  EXPECT_EQ(RegOpenKeyExW(nullptr, u"x", 0, KEY_READ, &result), Code(ERROR_INVALID_HANDLE));
  EXPECT_EQ(RegOpenKeyExW(classesRoot, u"x", 0, KEY_READ, &result), Code(ERROR_INVALID_HANDLE));

  HKEY closed = nullptr;
  ASSERT_EQ(RegOpenKeyExW(key.Get(), nullptr, 0, KEY_READ, &closed), 0);
  EXPECT_EQ(RegCloseKey(closed), 0);
  // A handle that is already closed is no longer valid for any call, closing included.
  EXPECT_EQ(RegCloseKey(closed), Code(ERROR_INVALID_HANDLE));
  EXPECT_EQ(RegSetValueExW(closed, u"v", REG_NONE, nullptr, 0), Code(ERROR_INVALID_HANDLE));
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), 0);

  // A leading backslash, or an empty part between two backslashes, is a bad path.
  EXPECT_EQ(RegCreateKeyExW(key.Get(), u"\\Leading", 0, KEY_READ, &result, nullptr),
            Code(ERROR_BAD_PATHNAME));
  EXPECT_EQ(RegCreateKeyExW(key.Get(), u"a\\\\b", 0, KEY_READ, &result, nullptr),
            Code(ERROR_BAD_PATHNAME));
  // A 256-unit key name is too long and is refused as a bad parameter, not as a bad path.
  EXPECT_EQ(RegCreateKeyExW(key.Get(), std::u16string(256, u'k').c_str(), 0, KEY_READ, &result,
                            nullptr),
            Code(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(RegCreateKeyExW(key.Get(), nullptr, 0, KEY_READ, &result, nullptr),
            Code(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(RegCreateKeyExW(key.Get(), u"x", 0, KEY_READ, nullptr, nullptr),
            Code(ERROR_INVALID_PARAMETER));
  // None of the refused calls left a key behind.
  EXPECT_TRUE(Subkeys(key.Get()).empty());
  // One trailing backslash is accepted and drops out of the name.
  ASSERT_EQ(RegCreateKeyExW(key.Get(), u"Trailing\\", 0, KEY_READ, &result, nullptr), 0);
  RegCloseKey(result);
  EXPECT_EQ(Subkeys(key.Get()), std::vector<std::u16string>{u"Trailing"});

  BYTE buffer[4];
  EXPECT_EQ(RegQueryValueExW(key.Get(), u"v", nullptr, buffer, nullptr),
            Code(ERROR_INVALID_PARAMETER));
  // Null data with a size of 4 is reported as an access fault rather than a bad parameter.
  EXPECT_EQ(RegSetValueExW(key.Get(), u"v", REG_DWORD, nullptr, 4), Code(ERROR_NOACCESS));
  EXPECT_EQ(RegSetValueExW(key.Get(), std::u16string(REG_MAX_VALUE_NAME + 1, u'v').c_str(),
                           REG_DWORD, buffer, 4),
            Code(ERROR_INVALID_PARAMETER));
}

TEST_F(RegistryTest, ACountedNameWithANulNamesNoKey) {
  Create(u"Software\\Keep");
  using namespace std::string_view_literals;
  // The sv literal keeps the NUL and the x in the view, so the name is 15 units long.
  const std::u16string_view withNul = u"Software\\Keep\0x"sv;
  RegKey key;
  EXPECT_EQ(key.Open(HKEY_CURRENT_USER, withNul), Code(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(key.Create(HKEY_CURRENT_USER, withNul), Code(ERROR_INVALID_PARAMETER));
  // Deleted by its whole name, never by the part before the NUL.
  EXPECT_EQ(zk::registry::DeleteKey(HKEY_CURRENT_USER, withNul), Code(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(key.Open(HKEY_CURRENT_USER, u"Software\\Keep"), 0);
  key.Close();
  EXPECT_EQ(zk::registry::DeleteKey(HKEY_CURRENT_USER, u"Software\\Keep"), 0);
  // Deleting by the plain name works, which shows that the refusal above came from the NUL.
  EXPECT_EQ(key.Open(HKEY_CURRENT_USER, u"Software\\Keep"), Code(ERROR_FILE_NOT_FOUND));
}

TEST_F(RegistryTest, EachSysrootHasItsOwnHives) {
  RegKey key = Create(u"Software\\Mine");
  // The other sysroot has hives of its own, so the key made above is not found there.
  zk::sysroot::UseRoot(sysroot_.Path() / "other");
  RegKey elsewhere;
  EXPECT_EQ(elsewhere.Open(HKEY_CURRENT_USER, u"Software\\Mine"), Code(ERROR_FILE_NOT_FOUND));
  // A handle keeps to the sysroot it was opened in.
  EXPECT_EQ(zk::registry::SetDword(key.Get(), u"v", 1), 0);
  zk::sysroot::UseRoot(sysroot_.Path());
  DWORD value = 0;
  RegKey back;
  ASSERT_EQ(back.Open(HKEY_CURRENT_USER, u"Software\\Mine"), 0);
  // The write made through the old handle while the other sysroot was in use landed in this one.
  EXPECT_EQ(zk::registry::GetDword(back.Get(), u"v", value), 0);
  EXPECT_EQ(value, 1u);
}

TEST_F(RegistryTest, DamagedHiveIsReportedAndLeftAlone) {
  Create(u"Software\\Before");
  const fs::path hive = sysroot_.Path() / "registry" / "HKCU.hive";
  ASSERT_TRUE(fs::exists(hive));
  const std::string garbage = "this is not a hive";
  std::ofstream(hive, std::ios::binary | std::ios::trunc) << garbage;

  RegKey key;
  EXPECT_EQ(key.Open(HKEY_CURRENT_USER, u"Software\\Before"), Code(ERROR_BADDB));
  EXPECT_EQ(key.Create(HKEY_CURRENT_USER, u"Software\\After"), Code(ERROR_BADDB));
  std::ifstream in(hive, std::ios::binary);
  // The failed calls did not rewrite the file: its bytes are still the text written above.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);
  RegKey machine;
  EXPECT_EQ(machine.Create(HKEY_LOCAL_MACHINE, u"Software\\Fine"), 0);
}

// A fuzz target's hives in memory: what it writes reads back and no hive
// file is read or written; the stores made after switching back use files.
TEST_F(RegistryTest, HivesKeptInMemoryWriteNoFile) {
  const fs::path folder = sysroot_.Path() / "memory";
  // Turned on before UseRoot so that the stores for folder are made in memory.
  zk::registry::detail::KeepHivesInMemory();
  zk::sysroot::UseRoot(folder);
  fs::create_directories(folder / "registry");
  // Text that is not a hive sits where the HKCU file would be; were it read, the calls below would
  // fail with ERROR_BADDB as in the damaged-hive test.
  std::ofstream(folder / "registry" / "HKCU.hive", std::ios::binary) << "this is not a hive";
  EXPECT_EQ(zk::registry::SetDword(Create(u"Software\\Memory").Get(), u"v", 7), 0);
  RegKey key;
  ASSERT_EQ(key.Open(HKEY_CURRENT_USER, u"Software\\Memory"), 0);
  DWORD value = 0;
  EXPECT_EQ(zk::registry::GetDword(key.Get(), u"v", value), 0);
  EXPECT_EQ(value, 7u);
  zk::registry::detail::KeepHivesInMemory(false);
  // Neither hive was written: no HKLM file appeared, and the HKCU text is unchanged.
  EXPECT_FALSE(fs::exists(folder / "registry" / "HKLM.hive"));
  std::ifstream in(folder / "registry" / "HKCU.hive", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "this is not a hive");

  zk::sysroot::UseRoot(sysroot_.Path());
  Create(u"Software\\OnDisk");
  EXPECT_TRUE(fs::exists(sysroot_.Path() / "registry" / "HKCU.hive"));
  RegKey gone;
  EXPECT_EQ(gone.Open(HKEY_CURRENT_USER, u"Software\\Memory"), Code(ERROR_FILE_NOT_FOUND));
}

}  // namespace
