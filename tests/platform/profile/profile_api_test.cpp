// The profile calls over real files in a private sysroot.
#include "platform/clock/fake_clock.h"
#include "platform/posix/file_lock.h"
#include "platform/posix/unique_fd.h"
#include "platform/profile/ini_file.h"
#include "platform/profile/profile.h"
#include "platform/sysroot/sysroot.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "tests/support/fifo_reader.h"
#include "tests/support/other_users.h"
#include "tests/support/temp_sysroot.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>
#include <chrono>
#include <string>

namespace {

namespace fs = std::filesystem;

// Every ProfileTest call names this path; HostPath maps it into the temporary sysroot, where Host
// reads and writes it directly.
constexpr const WCHAR* kFile = u"C:\\data\\test.ini";

class ProfileTest : public zk::test::TempSysrootTest {
 protected:
  // Makes the host folder behind C:\data, so writes can create kFile while C:\nowhere stays
  // missing, and fixes code page 932 for the encoding cases.
  void SetUp() override {
    fs::create_directories(*zk::sysroot::HostPath(u"C:\\data"));
    zk::sysroot::SetAnsiCodePage(932);
  }
  static fs::path Host(const WCHAR* name = kFile) { return *zk::sysroot::HostPath(name); }
  // Writes raw bytes past the profile calls, so a later Get has to notice the change on disk.
  static void PutBytes(std::string_view bytes, const WCHAR* name = kFile) {
    std::ofstream(Host(name), std::ios::binary | std::ios::trunc) << bytes;
  }
  static std::string Bytes(const WCHAR* name = kFile) {
    std::ifstream in(Host(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Builds the result from the returned count, which excludes the terminating NUL.
  static std::u16string Get(const WCHAR* section, const WCHAR* key, const WCHAR* fallback = u"none") {
    WCHAR buffer[256];
    const DWORD count = GetPrivateProfileStringW(section, key, fallback, buffer, 256, kFile);
    return std::u16string(buffer, count);
  }
};

TEST_F(ProfileTest, FirstWriteCreatesTheFileAndLaterWritesEditIt) {
  ASSERT_FALSE(fs::exists(Host()));
  // A missing file yields the default and ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(Get(u"S", u"k"), u"none");
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"1", kFile));
  ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"j", u" two ", kFile));
  // 's' and 'K' match [S] and k in any case, so 3 replaces 1 in place under the first spelling
  // instead of adding a line.
  ASSERT_TRUE(WritePrivateProfileStringW(u"s", u"K", u"3", kFile));
  ASSERT_TRUE(WritePrivateProfileStringW(u"T", u"x", u"", kFile));
  EXPECT_EQ(Bytes(), "[S]\r\nk=3\r\nj= two \r\n\r\n[T]\r\nx=\r\n");
  // The value was stored with its blanks and reads back without them.
  EXPECT_EQ(Get(u"S", u"J"), u"two");
  EXPECT_EQ(Get(u"T", u"x"), u"");  // present and empty: not the default

  // A null value deletes the key; a null key then deletes the whole section.
  ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"k", nullptr, kFile));
  EXPECT_EQ(Get(u"S", u"k"), u"none");
  ASSERT_TRUE(WritePrivateProfileStringW(u"T", nullptr, nullptr, kFile));
  EXPECT_EQ(Bytes(), "[S]\r\nj= two \r\n\r\n");  // the blank line was [S]'s
}

TEST_F(ProfileTest, DeletingFromAMissingFileCreatesNothing) {
  EXPECT_TRUE(WritePrivateProfileStringW(u"S", u"k", nullptr, kFile));
  EXPECT_TRUE(WritePrivateProfileStringW(u"S", nullptr, nullptr, kFile));
  EXPECT_FALSE(fs::exists(Host()));
}

TEST_F(ProfileTest, AWriteIntoAMissingFolderFails) {
  SetLastError(0);
  EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"k", u"v", u"C:\\nowhere\\x.ini"));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  // A write with no section is refused as an invalid parameter.
  EXPECT_FALSE(WritePrivateProfileStringW(nullptr, u"k", u"v", kFile));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(ProfileTest, ABareNameIsAFileOfTheWindowsFolder) {
  // A name without a folder lands in the Windows folder, upper-cased.
  ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"v", u"bare.ini"));
  EXPECT_TRUE(fs::exists(*zk::sysroot::HostPath(zk::sysroot::WindowsDirectory() + u"\\BARE.INI")));
}

TEST_F(ProfileTest, ValuesAreCutAtTheBuffer) {
  PutBytes("[S]\r\nk=abcdef\r\n");
  WCHAR buffer[8] = {u'#', u'#', u'#', u'#', u'#', u'#', u'#', u'#'};
  // Size 4 holds three characters and a NUL, so 'abcdef' gives 'abc' and count 3. Size 0 returns
  // 0, and the '#' still at buffer[4] shows neither call wrote there.
  EXPECT_EQ(GetPrivateProfileStringW(u"S", u"k", u"", buffer, 4, kFile), 3u);
  EXPECT_EQ(std::u16string(buffer), u"abc");
  EXPECT_EQ(GetPrivateProfileStringW(u"S", u"k", u"", buffer, 0, kFile), 0u);
  EXPECT_EQ(buffer[4], u'#');
  // The default loses its trailing blanks, and is cut like a value.
  EXPECT_EQ(GetPrivateProfileStringW(u"S", u"missing", u"xy  ", buffer, 8, kFile), 2u);
  EXPECT_EQ(std::u16string(buffer), u"xy");
  EXPECT_EQ(GetPrivateProfileStringW(u"S", u"missing", nullptr, buffer, 8, kFile), 0u);
}

TEST_F(ProfileTest, NameListsEndWithTwoNulsAndAreCutToFit) {
  PutBytes("[One]\r\na=1\r\nbb=2\r\n[Two]\r\n[one]\r\nA=3\r\nc=4\r\n");
  WCHAR buffer[32];
  // [One] and [one] merge into a, bb, c, and [one]'s A is dropped as a repeat of a. The count, 7,
  // covers everything before the final NUL. With size 5, 'bb' is cut to 'b', the list still ends
  // in two NULs, and the count is 3.
  DWORD count = GetPrivateProfileStringW(u"one", nullptr, u"", buffer, 32, kFile);
  EXPECT_EQ(std::u16string(buffer, count + 1), std::u16string(u"a\0bb\0c\0\0", 8));
  count = GetPrivateProfileStringW(nullptr, nullptr, u"", buffer, 32, kFile);
  EXPECT_EQ(std::u16string(buffer, count + 1), std::u16string(u"One\0Two\0\0", 9));
  count = GetPrivateProfileStringW(u"one", nullptr, u"", buffer, 5, kFile);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(std::u16string(buffer, 5), std::u16string(u"a\0b\0\0", 5));
}

TEST_F(ProfileTest, IntegersAreTheLeadingNumberAndSaturate) {
  // Each value gives its leading signed decimal digits. '12abc' is 12, 'abc' and '' are 0, the
  // quotes around 17 go first, and ' 0x10' stops at the x. Values past int range clamp to INT_MAX
  // or INT_MIN, and a missing key or file returns the default.
  PutBytes("[N]\r\na=42\r\nb=-7\r\nc=+5\r\nd=12abc\r\ne=abc\r\nf=\r\ng=99999999999\r\nh=-99999999999\r\n"
           "i=\"17\"\r\nj= 0x10\r\n");
  struct Case {
    const WCHAR* key;
    UINT value;
  };
  const Case cases[] = {{u"a", 42},          {u"b", static_cast<UINT>(-7)},
                        {u"c", 5},           {u"d", 12},
                        {u"e", 0},           {u"f", 0},
                        {u"g", INT_MAX},     {u"h", static_cast<UINT>(INT_MIN)},
                        {u"i", 17},          {u"j", 0},
                        {u"missing", 1234}};
  for (const Case& c : cases) {
    EXPECT_EQ(GetPrivateProfileIntW(u"N", c.key, 1234, kFile), c.value) << std::u16string(c.key).size();
  }
  EXPECT_EQ(GetPrivateProfileIntW(u"N", u"a", 9, u"C:\\data\\missing.ini"), 9u);
}

TEST_F(ProfileTest, FilesAreReadInTheirEncoding) {
  // "名" is U+540D: 0x96BC in code page 932.
  struct Case {
    std::string bytes;
  };
  // Each case writes the same value in another encoding; all must read back as one character, so
  // the encoding is chosen per file.
  const Case cases[] = {
      {std::string("\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0\x0D\x54\r\0\n\0", 22)},
      {"\xEF\xBB\xBF[S]\r\nk=\xE5\x90\x8D\r\n"},
      {"[S]\r\nk=\xE5\x90\x8D\r\n"},
      {"[S]\r\nk=\x96\xBC\r\n"},
  };
  for (const Case& c : cases) {
    PutBytes(c.bytes);
    EXPECT_EQ(Get(u"S", u"k"), u"\u540D") << c.bytes;
  }
}

TEST_F(ProfileTest, BytesThatAreNoCharacterSpoilOnlyThemselves) {
  struct Case {
    unsigned codePage;
    std::string bytes;
    std::u16string value;
  };
  const Case cases[] = {
      {932, "; \x81\r\n[S]\r\nk=\x96\xBC\r\n", u"\u540D"},          // a stray lead byte in a comment
      {932, "[S]\r\nk=\x96\xBC\x83\r\n", u"\u540D\u30FB"},             // a lead byte before the line's end
      {932, "[S]\r\nk=\x96\xBC\x83 \x96\xBC\r\n", u"\u540D\u30FB \u540D"},  // a trail byte that is none
      {932, "[S]\r\nk=\x96\xBC\r\nj=\x83", u"\u540D"},                  // at the end of the file
      {1252, "; \x81\r\n[S]\r\nk=caf\xE9\x81\r\n", u"caf\u00E9?"},   // undefined in code page 1252
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    // Set before each write, so each case decodes with its own code page; a bad byte spoils at
    // most its own character.
    zk::sysroot::SetAnsiCodePage(c.codePage);
    PutBytes(c.bytes);
    EXPECT_EQ(Get(u"S", u"k"), c.value);
  }
}

TEST_F(ProfileTest, AFifoReadsAsMissingAndIsNeverReplaced) {
  // A FIFO in the file's place reads as missing and makes the write fail, and it is still a FIFO
  // afterwards.
  ASSERT_TRUE(zk::test::MakeFifo(Host()));
  std::u16string value;
  DWORD error = ERROR_SUCCESS;
  BOOL written = TRUE;
  ASSERT_TRUE(zk::test::EndsWithoutAWriter(Host(), [&] {
    value = Get(u"S", u"k");
    error = GetLastError();
    written = WritePrivateProfileStringW(u"S", u"k", u"v", kFile);
  }));
  EXPECT_EQ(value, u"none");
  EXPECT_EQ(error, DWORD{ERROR_FILE_NOT_FOUND});
  EXPECT_FALSE(written);
  EXPECT_TRUE(zk::test::IsFifo(Host()));
}

TEST_F(ProfileTest, WritesKeepTheFileEncodingAndNeverLoseACharacter) {
  PutBytes(std::string("\xFF\xFE[\0S\0]\0\r\0\n\0", 12));
  // A file already in UTF-16 keeps that encoding when a key is added.
  ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"v", kFile));
  EXPECT_EQ(Bytes(), std::string("\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0v\0\r\0\n\0", 22));

  fs::remove(Host());
  ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"\u540D", kFile));
  EXPECT_EQ(Bytes(), "[S]\r\nk=\x96\xBC\r\n");  // a new file is in the code page
  // A character code page 932 lacks turns the file into UTF-16.
  ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"j", u"\u00E9\U0001F600", kFile));
  EXPECT_TRUE(Bytes().starts_with("\xFF\xFE"));
  // After the switch, the value written in the code page still reads back unchanged.
  EXPECT_EQ(Get(u"S", u"k"), u"\u540D");
  EXPECT_EQ(Get(u"S", u"j"), u"\u00E9\U0001F600");
}

TEST_F(ProfileTest, AnsiFormsConvertThroughTheCodePage) {
  // The A forms convert through the code page, and their counts are in bytes: two characters give
  // 4.
  ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "\x96\xBC\x96\xBC", "C:\\data\\test.ini"));
  EXPECT_EQ(Get(u"S", u"k"), u"\u540D\u540D");
  char buffer[8];
  EXPECT_EQ(GetPrivateProfileStringA("s", "K", "", buffer, 8, "C:\\data\\test.ini"), 4u);
  EXPECT_EQ(std::string(buffer), "\x96\xBC\x96\xBC");
  // Four bytes do not fit in 4 − 1: the second character is left out whole.
  EXPECT_EQ(GetPrivateProfileStringA("S", "k", "", buffer, 4, "C:\\data\\test.ini"), 2u);
  EXPECT_EQ(std::string(buffer), "\x96\xBC");
  ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"n", u"-12", kFile));
  EXPECT_EQ(static_cast<INT>(GetPrivateProfileIntA("S", "n", 0, "C:\\data\\test.ini")), -12);
}

TEST_F(ProfileTest, AnUnchangedFileIsServedFromTheCacheAndAChangedOneIsReadAgain) {
  PutBytes("[S]\r\nk=aaaa\r\n");
  EXPECT_EQ(Get(u"S", u"k"), u"aaaa");
  struct stat before {};
  ASSERT_EQ(::stat(Host().c_str(), &before), 0);
  {
    std::fstream file(Host(), std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(7);
    file << "bbbb";  // same size, same inode
  }
  // Putting back the old access and modification times leaves size, inode and mtime as before. So
  // the cached 'aaaa' is still served, though the bytes changed.
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, Host().c_str(), times, 0), 0);
  EXPECT_EQ(Get(u"S", u"k"), u"aaaa");  // not parsed again

  PutBytes("[S]\r\nk=ccccc\r\n");
  // A different size marks the file as changed, and it is parsed again.
  EXPECT_EQ(Get(u"S", u"k"), u"ccccc");
  // Writers of this store always replace the file: seen at once.
  ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"ddddd", kFile));
  EXPECT_EQ(Get(u"S", u"k"), u"ddddd");
}

// A write lock on the file's first byte, held through a descriptor of its
// own, as another writer holds it while it edits its copy.
zk::posix::UniqueFd HoldWriters(const fs::path& file, short type = F_WRLCK) {
  zk::posix::UniqueFd fd(::open(file.c_str(), (type == F_WRLCK ? O_RDWR : O_RDONLY) | O_CLOEXEC));
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  if (!fd || ::fcntl(fd.Get(), F_OFD_SETLK, &range) != 0) return {};
  return fd;
}

TEST_F(ProfileTest, ReadsTakeNoLockAndAWriterHeldTooLongFailsWithASharingViolation) {
  zk::FakeClock clock;
  zk::ScopedClock scoped(clock);
  PutBytes("[S]\r\nk=aaaa\r\n");
  EXPECT_EQ(Get(u"S", u"k"), u"aaaa");
  const auto holder = HoldWriters(Host());
  ASSERT_TRUE(holder);

  // A file that changed is read at once.
  const auto start = clock.TickMs();
  PutBytes("[S]\r\nk=bbbbb\r\n");
  EXPECT_EQ(Get(u"S", u"k"), u"bbbbb");
  // The fake clock did not move, so the read never waited on the held lock.
  EXPECT_EQ(clock.TickMs(), start);

  // A writer waits for the other one within a bound, then says why.
  SetLastError(0);
  EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"k", u"ccc", kFile));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  // The writer gave up only after kIniWriteWaitMs on the fake clock, and the file kept bbbbb.
  EXPECT_GE(clock.TickMs() - start, zk::profile::kIniWriteWaitMs);
  EXPECT_EQ(Get(u"S", u"k"), u"bbbbb");
}

TEST_F(ProfileTest, AWriterHoldsItsLockWhileItEditsAFileItHadReadBefore) {
  PutBytes("[S]\r\nk=1\r\n");
  EXPECT_EQ(Get(u"S", u"k"), u"1");  // cached
  bool heldWhileEditing = false;
  DWORD error = ERROR_SUCCESS;
  ASSERT_TRUE(zk::profile::EditIniFile(Host(), false, [&](zk::profile::IniDocument& document) {
    // Inside the edit, a fresh write lock fails, so the writer's own lock is held; once
    // EditIniFile returns, the same request succeeds.
    heldWhileEditing = !HoldWriters(Host());
    document.Set(u"S", u"k", u"2");
    return true;
  }, error));
  EXPECT_TRUE(heldWhileEditing);
  EXPECT_TRUE(HoldWriters(Host()));  // and lets it go once the file is in place
  EXPECT_EQ(Get(u"S", u"k"), u"2");
}

TEST_F(ProfileTest, AWriterThatWaitedEditsTheFileTheOtherWriterLeft) {
  PutBytes("[S]\r\nk=1\r\n");
  auto holder = HoldWriters(Host());
  ASSERT_TRUE(holder);
  // The other writer replaces the file while this one waits for its lock.
  std::thread other([&] {
    // Gives the main thread time to start waiting for the lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const fs::path next = Host().string() + ".next";
    std::ofstream(next, std::ios::binary) << "[S]\r\nk=1\r\nj=2\r\n";
    ::rename(next.c_str(), Host().c_str());
    holder.Reset();
  });
  const BOOL written = WritePrivateProfileStringW(u"S", u"m", u"3", kFile);
  other.join();
  EXPECT_TRUE(written);
  // j=2 in the result shows the writer read the file after its wait, not the copy it had seen
  // before.
  EXPECT_EQ(Bytes(), "[S]\r\nk=1\r\nj=2\r\nm=3\r\n");
}

TEST_F(ProfileTest, ALinkInPlaceOfTheFileIsNeitherWrittenThroughNorReplaced) {
  const fs::path target = Host(u"C:\\data\\target.ini");
  std::ofstream(target, std::ios::binary) << "[S]\r\nk=target\r\n";
  fs::create_symlink(target, Host());
  SetLastError(0);
  EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"k", u"v", kFile));
  // The link is refused as access denied, and neither the link nor its target changes.
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(fs::is_symlink(Host()));
  std::ifstream in(target, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "[S]\r\nk=target\r\n");
}

TEST_F(ProfileTest, AReplacedFileKeepsItsOwnerAndMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the file to another user";
  PutBytes("[S]\r\nk=1\r\n");
  // A foreign owner and mode 0604, which the rewritten file must carry over.
  ASSERT_EQ(::chown(Host().c_str(), 64032, 64033), 0);
  ASSERT_EQ(::chmod(Host().c_str(), 0604), 0);
  ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"2", kFile));
  struct stat info {};
  ASSERT_EQ(::stat(Host().c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 64032u);
  EXPECT_EQ(info.st_gid, 64033u);
  EXPECT_EQ(info.st_mode & 07777, 0604u);
  EXPECT_EQ(Get(u"S", u"k"), u"2");
}

// Another user of the machine: what root saved, that user reads, and locks
// that user takes on a file it may only read keep no reader out.
class OtherUserProfileTest : public ProfileTest {
 protected:
  static constexpr uid_t kOtherUser = 64031;

  // The base SetUp runs first; without root, every test here is skipped.
  void SetUp() override {
    ProfileTest::SetUp();
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  }
};

TEST_F(OtherUserProfileTest, AUserReadsWhatRootSavedAndMayNotWriteIt) {
  ASSERT_TRUE(WritePrivateProfileStringW(u"ADMIN", u"USERTAB", u"4", kFile));
  ASSERT_TRUE(WritePrivateProfileStringW(u"MEDIASETTING", u"CARDTYPE", u"2", kFile));
  zk::test::OpenToEveryUser(zk::sysroot::Root());
  // The child acts as the other user and flushes its cache so it reads the file itself. It returns
  // 1 to 4 to name the step that failed; 0 means both values read and the write was refused with
  // access denied.
  EXPECT_EQ(zk::test::ExitCodeAsUser(kOtherUser, [] {
              zk::profile::FlushIniCache();
              if (Get(u"ADMIN", u"USERTAB") != u"4") return 1;
              if (GetPrivateProfileIntW(u"MEDIASETTING", u"CARDTYPE", 0, kFile) != 2) return 2;
              if (WritePrivateProfileStringW(u"ADMIN", u"USERTAB", u"F", kFile)) return 3;
              return GetLastError() == ERROR_ACCESS_DENIED ? 0 : 4;
            }),
            0);
  EXPECT_EQ(Get(u"ADMIN", u"USERTAB"), u"4");
}

TEST_F(OtherUserProfileTest, LocksAUserTakesOnAFileItMayOnlyReadKeepNoReaderOut) {
  zk::FakeClock clock;
  zk::ScopedClock scoped(clock);
  ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"root", kFile));
  zk::test::OpenToEveryUser(zk::sysroot::Root());
  int ready[2];
  int done[2];
  // ready carries the child's report on its locks; done keeps the child alive, holding them, until
  // the parent has tried its read and write.
  ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(done, O_CLOEXEC), 0);
  const pid_t attacker = ::fork();
  ASSERT_GE(attacker, 0);
  if (attacker == 0) {
    // Exit codes 100 to 102 name the child step that failed.
    if (!zk::test::BecomeUser(kOtherUser)) ::_exit(100);
    // Every lock a reader can take: flock, a read lock on every byte, and a
    // write lock, which needs a descriptor open for writing it cannot have.
    const zk::posix::UniqueFd file(::open(Host().c_str(), O_RDONLY | O_CLOEXEC));
    struct flock range {};
    range.l_type = F_RDLCK;
    range.l_whence = SEEK_SET;
    // 'y' only if flock and the read lock on the whole file were both taken, and HoldWriters,
    // which opens for writing, failed.
    const bool held = file && ::flock(file.Get(), LOCK_EX | LOCK_NB) == 0 &&
                      ::fcntl(file.Get(), F_OFD_SETLK, &range) == 0 && !HoldWriters(Host());
    const char answer = held ? 'y' : 'n';
    if (::write(ready[1], &answer, 1) != 1) ::_exit(101);
    char end = 0;
    if (::read(done[0], &end, 1) < 0) ::_exit(102);
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(done[0]);
  char answer = 0;
  // The parent closed its copy of the write end, so a child that dies before answering makes this
  // read return 0 instead of blocking.
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  EXPECT_EQ(answer, 'y');

  const auto start = clock.TickMs();
  // Flushed so the read goes to the file; the unmoved clock shows it did not wait on the child's
  // locks.
  zk::profile::FlushIniCache();
  EXPECT_EQ(Get(u"S", u"k"), u"root");
  EXPECT_EQ(clock.TickMs(), start);
  // A writer meets the read lock as a writer held too long, and says so.
  EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"k", u"again", kFile));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);

  // Lets the child exit; its locks go with its descriptor, so the next write succeeds.
  ASSERT_EQ(::write(done[1], "x", 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(attacker, &status, 0), attacker);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ::close(ready[0]);
  ::close(done[1]);
  EXPECT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"again", kFile));
  EXPECT_EQ(Get(u"S", u"k"), u"again");
}

TEST_F(ProfileTest, AReaderNeverSeesAFileAnotherProcessIsReplacing) {
  ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"short", kFile));
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    // Sizes differ, so every version is a new stamp for the reader.
    for (int i = 0; i < 400; ++i) {
      // i runs from 0 to 399, so the last write, at odd i = 399, leaves 'short'.
      if (!WritePrivateProfileStringW(u"S", u"k", i % 2 ? u"short" : u"a longer value", kFile)) ::_exit(1);
    }
    ::_exit(0);
  }
  int reads = 0;
  int status = 0;
  std::set<std::u16string> seen;
  // Reads for as long as the writer runs. WNOHANG returns 0 while it lives, and returns its pid
  // with status filled once it exits.
  while (::waitpid(writer, &status, WNOHANG) == 0) {
    seen.insert(Get(u"S", u"k"));
    ++reads;
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_GT(reads, 0);
  seen.erase(u"short");
  seen.erase(u"a longer value");
  EXPECT_TRUE(seen.empty());  // never the default of a missing or half file
  EXPECT_EQ(Get(u"S", u"k"), u"short");
}

}  // namespace
