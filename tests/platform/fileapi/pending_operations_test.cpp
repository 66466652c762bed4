/*
 * Checks delayed moves. MoveFileExW with MOVEFILE_DELAY_UNTIL_REBOOT only records source/target
 * pairs in the session manager's pending-renames REG_MULTI_SZ value. ApplyPendingOperations later
 * carries the pairs out and empties the list. RawPendingStrings reads the stored value back
 * directly, so the exact stored format is checked alongside PendingOperations. A second list, of
 * wininit deletions, is checked for merging duplicates and for its size cap.
 */
#include "platform/fileapi/pending_operations.h"
#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "tests/platform/fileapi/fileapi_fixture.h"

#include <cstring>

namespace zk::test {
namespace {

// The value's strings as stored, empty ones included.
std::vector<std::u16string> RawPendingStrings() {
  // A missing key or value gives an empty result, so "never written" and "removed" read the same.
  registry::RegKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, files::kSessionManagerKey) != ERROR_SUCCESS) return {};
  DWORD type = 0;
  std::vector<BYTE> data;
  if (registry::QueryValue(key.Get(), files::kPendingRenamesValue, type, data) != ERROR_SUCCESS) return {};
  EXPECT_EQ(type, REG_MULTI_SZ);
  // The data is UTF-16 in bytes: size / 2 code units, and a trailing odd byte is dropped.
  std::u16string all(data.size() / 2, u'\0');
  std::memcpy(all.data(), data.data(), all.size() * 2);
  std::vector<std::u16string> strings;
  std::size_t start = 0;
  // Splits at each NUL; anything after the last NUL is not collected. A stored a\0b\0\0 gives "a",
  // "b", "", where the last "" is the list's terminator.
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i] == u'\0') {
      strings.push_back(all.substr(start, i - start));
      start = i + 1;
    }
  }
  return strings;
}

TEST_F(FileApiTest, DelayedMovesAreRecordedAsTheSystemRecordsThemAndTouchNothing) {
  Put(u"C:\\Windows\\System32\\busy.dll", "old");
  Put(u"C:\\Windows\\Temp\\new.tmp", "new");
  ASSERT_TRUE(MoveFileExW(u"C:\\Windows\\System32\\busy.dll", nullptr,
                          MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING));
  ASSERT_TRUE(MoveFileExW(u"C:\\Windows\\Temp\\new.tmp", u"C:\\Windows\\System32\\busy.dll",
                          MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING));
  ASSERT_TRUE(MoveFileExW(u"C:\\Windows\\Temp\\new.tmp", u"C:\\Windows\\other.dll", MOVEFILE_DELAY_UNTIL_REBOOT));
  EXPECT_EQ(RawPendingStrings(), (std::vector<std::u16string>{
                                     u"\\??\\C:\\Windows\\System32\\busy.dll", u"",
                                     u"\\??\\C:\\Windows\\Temp\\new.tmp", u"!\\??\\C:\\Windows\\System32\\busy.dll",
                                     u"\\??\\C:\\Windows\\Temp\\new.tmp", u"\\??\\C:\\Windows\\other.dll", u""}));
  // Three pairs recorded and none carried out: the file contents below are unchanged, and new.tmp
  // may appear as a source twice.
  EXPECT_EQ(files::PendingOperations().size(), 3u);
  EXPECT_EQ(Get(u"C:\\Windows\\System32\\busy.dll"), "old");
  EXPECT_TRUE(Exists(u"C:\\Windows\\Temp\\new.tmp"));

  // Copying is not allowed together with a delayed move (ERROR_INVALID_PARAMETER), and a UNC
  // source is refused with ERROR_PATH_NOT_FOUND.
  EXPECT_FALSE(MoveFileExW(u"C:\\Windows\\Temp\\new.tmp", u"C:\\x", MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_COPY_ALLOWED));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(MoveFileExW(u"\\\\server\\share\\x", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(FileApiTest, ApplyingCarriesOutDeletionsAndReplacementsAndEmptiesTheList) {
  Put(u"C:\\Windows\\System32\\busy.dll", "old");
  Put(u"C:\\Windows\\System32\\gone.exe", "x");
  Put(u"C:\\Windows\\Temp\\new.tmp", "new");
  ASSERT_TRUE(MoveFileExW(u"C:\\Windows\\System32\\gone.exe", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
  ASSERT_TRUE(SetFileAttributesW(u"C:\\Windows\\System32\\busy.dll", FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(MoveFileExW(u"C:\\Windows\\Temp\\new.tmp", u"C:\\Windows\\System32\\busy.dll",
                          MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING));
  ASSERT_TRUE(MoveFileExW(u"C:\\Windows\\missing.txt", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));

  // The count is 2: gone.exe is deleted, and busy.dll is replaced despite being read-only.
  // Deleting the missing missing.txt is not counted, yet the list is still emptied.
  EXPECT_EQ(files::ApplyPendingOperations(), 2u);
  EXPECT_FALSE(Exists(u"C:\\Windows\\System32\\gone.exe"));
  EXPECT_EQ(Get(u"C:\\Windows\\System32\\busy.dll"), "new");
  EXPECT_FALSE(Exists(u"C:\\Windows\\Temp\\new.tmp"));
  EXPECT_TRUE(files::PendingOperations().empty());
  EXPECT_TRUE(RawPendingStrings().empty());
}

// Scheduling the same path twice succeeds but lists it once, as the pair ("NUL", path). Applying
// counts 1, because other.exe does not exist, and it empties the wininit list too.
TEST_F(FileApiTest, WininitDeletionIsListedOnceAndCarriedOut) {
  Put(u"C:\\Windows\\System32\\install.exe", "x");
  ASSERT_TRUE(files::ScheduleWininitDeletion(u"C:\\Windows\\System32\\install.exe"));
  ASSERT_TRUE(files::ScheduleWininitDeletion(u"C:\\Windows\\System32\\install.exe"));
  ASSERT_TRUE(files::ScheduleWininitDeletion(u"C:\\Windows\\System32\\other.exe"));
  const auto renames = files::WininitRenames();
  ASSERT_EQ(renames.size(), 2u);
  EXPECT_EQ(renames[0], (std::pair<std::u16string, std::u16string>{u"NUL", u"C:\\Windows\\System32\\install.exe"}));
  EXPECT_EQ(renames[1].second, u"C:\\Windows\\System32\\other.exe");

  EXPECT_EQ(files::ApplyPendingOperations(), 1u);
  EXPECT_FALSE(Exists(u"C:\\Windows\\System32\\install.exe"));
  EXPECT_TRUE(files::WininitRenames().empty());
}

TEST_F(FileApiTest, WininitSectionNeverGrowsPastItsLimit) {
  const std::u16string longPath = u"C:\\" + std::u16string(200, u'p');
  int written = 0;
  for (int i = 0; i < 200; ++i) {
    // Every path is distinct: the letter is i % 26 and the number of x's is i / 26 + 1, so no
    // entry is merged as a duplicate. The list grows until the first refusal.
    const std::u16string path = longPath + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                                std::u16string(static_cast<std::size_t>(i / 26 + 1), u'x');
    if (!files::ScheduleWininitDeletion(path)) break;
    ++written;
  }
  EXPECT_LT(written, 200);
  std::size_t length = 0;
  // The tally counts one separator after each key and each value, plus one more at the end, and
  // the kept entries must fit within kWininitSectionLimit.
  for (const auto& [key, value] : files::WininitRenames()) length += key.size() + 1 + value.size() + 1;
  EXPECT_LE(length + 1, files::kWininitSectionLimit);
}

}  // namespace
}  // namespace zk::test
