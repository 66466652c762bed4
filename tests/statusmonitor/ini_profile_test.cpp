// The program's INI file: the rights table in USERTAB, the card kind, the
// printer choice at exit, and that only an administrator writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/sysroot/sysroot.h"
#include "statusmonitor/ini_profile.h"
#include "statusmonitor/profile_text.h"
#include "statusmonitor/user_rights.h"
#include "tests/support/temp_sysroot.h"

namespace zk::statmon {
namespace {

// Builds the expected table: every listed index holds 1 and every other entry stays zero from the
// value-initialised `RightsTable{}`.
RightsTable Granted(std::initializer_list<std::size_t> rights) {
  RightsTable table{};
  for (const std::size_t right : rights) table[right] = 1;
  return table;
}

// The cases pin the parse rule. Each hexadecimal digit 0–9 or A–C, in either case, grants the
// right of its value, so "0147C" grants 0, 1, 4, 7 and 12. The digits D–F and any other character
// grant nothing. A repeated digit grants its right once. Reading stops at an embedded NUL, which
// is why "1\0" "2" of length 3 grants only 1.
TEST(UserRightsTest, TheStoredDigitsGrantTheirRightsAndNothingElseGrantsAny) {
  struct Case {
    std::string text;
    RightsTable rights;
  };
  const Case cases[] = {
      {"0147C", Granted({0, 1, 4, 7, 12})},
      {"c", Granted({12})},
      {"DEF", {}},
      {"def", {}},
      // Characters that are no hexadecimal digit grant nothing, the counter
      // reset included.
      {" ", {}},
      {"Z", {}},
      {"x7", Granted({7})},
      {"-1", Granted({1})},
      {"77", Granted({7})},
      {std::string("1\0" "2", 3), Granted({1})},
      {"", {}},
  };
  // Each text is streamed into the failure message so a mismatch names the case.
  for (const Case& c : cases) EXPECT_EQ(RightsFromText(c.text), c.rights) << c.text;
}

// The table is written by index, not by the order `Granted` received it, so {12, 0} comes out as
// "0C". Letters are upper case, and an empty table gives an empty string.
TEST(UserRightsTest, TheTextHoldsTheGrantedDigitsInAscendingOrder) {
  EXPECT_EQ(RightsToText(Granted({12, 0})), "0C");
  EXPECT_EQ(RightsToText(Granted({0, 1, 4, 7, 10, 11, 12})), "0147ABC");
  EXPECT_EQ(RightsToText({}), "");
}

// The administrator flag alone grants a right even with an empty table. Without it, only the
// table's own entries count.
TEST(UserRightsTest, AnAdministratorHoldsEveryRight) {
  EXPECT_TRUE(HasRight({}, true, kRightCounterReset));
  EXPECT_FALSE(HasRight({}, false, kRightCounterReset));
  EXPECT_TRUE(HasRight(Granted({kRightMedia}), false, kRightMedia));
  EXPECT_FALSE(HasRight(Granted({kRightMedia}), false, kRightCurl));
}

// Each test gets the INI path inside the temporary sysroot's "program" folder. SetUp creates only
// the folder, so every test starts with no file. `Write` and `Text` use binary mode, so "\n" is
// stored and compared byte for byte.
class IniProfileTest : public test::TempSysrootTest {
 protected:
  void SetUp() override { ini_ = IniPathOf(sysroot_.Path() / "program"); std::filesystem::create_directories(ini_.parent_path()); }
  void Write(const std::string& text) { std::ofstream(ini_, std::ios::binary) << text; }
  std::string Text() const {
    std::ifstream in(ini_, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  // Reads one key through the profile reader, with 255 as the length passed to it.
  std::string Value(const char* section, const char* key) const { return ReadProfileText(ini_, section, key, 255); }
  std::filesystem::path ini_;
};

TEST_F(IniProfileTest, TheFileIsNamedForTheProgramInItsFolder) {
  EXPECT_EQ(ini_.filename(), "ZK710StatusMonitor.ini");
  EXPECT_EQ(ini_.parent_path().filename(), "program");
}

// The program's folder stands for a folder of the sysroot it watches: a
// program outside every sysroot (the build's) keeps its file in the
// sysroot's system folder, so two sysroots never share one.
TEST(ProgramSysrootFolderTest, TheFileBelongsToTheSysrootTheProgramWatches) {
  // "/usr/bin" lies outside every temporary sysroot, so it exercises the fallback to the sysroot's
  // system folder.
  const std::filesystem::path outside = "/usr/bin";
  std::filesystem::path first;
  {
    test::TempSysroot root;
    first = ProgramSysrootFolder(outside);
    EXPECT_EQ(first, sysroot::HostPath(sysroot::SystemDirectory()).value());
    // `rfind(prefix, 0) == 0` is a prefix test: the folder chosen must lie under this sysroot's
    // root.
    EXPECT_EQ(first.string().rfind(root.Path().string(), 0), 0u) << first;
    // The library directory maps to the same system folder as a path outside the sysroot.
    EXPECT_EQ(ProgramSysrootFolder(sysroot::LibraryDirectory()), first);
    const std::filesystem::path installed = root.Path() / "c" / "ZK";
    std::filesystem::create_directories(installed);
    // A folder that exists inside the sysroot is its own answer.
    EXPECT_EQ(ProgramSysrootFolder(installed), installed);
  }
  // The first sysroot has been destroyed at the end of the block above. A new one must yield a
  // folder under its own root that differs from the first.
  test::TempSysroot other;
  const std::filesystem::path second = ProgramSysrootFolder(outside);
  EXPECT_EQ(second.string().rfind(other.Path().string(), 0), 0u) << second;
  EXPECT_NE(second, first);
}

TEST_F(IniProfileTest, RightsComeFromUserTabAndStartCleared) {
  // The table starts with rights 2 and 3 so the test can show that loading clears them instead of
  // merging with them.
  RightsTable rights = Granted({2, 3});
  RightsLoad(ini_, rights);  // no file yet
  // With no file, loading leaves every right cleared rather than keeping the old ones.
  EXPECT_EQ(rights, RightsTable{});
  Write("[ADMIN]\nUSERTAB=0147C\n");
  RightsLoad(ini_, rights);
  EXPECT_EQ(rights, Granted({0, 1, 4, 7, 12}));
}

TEST_F(IniProfileTest, SavingRightsWritesTheirDigitsOrRemovesTheKey) {
  // The extra OTHER key checks that saving touches USERTAB alone.
  Write("[ADMIN]\nUSERTAB=147\nOTHER=1\n");
  RightsSave(ini_, true, Granted({12, 0}));
  EXPECT_EQ(Value("ADMIN", "USERTAB"), "0C");
  // Saving an empty table removes the USERTAB key altogether instead of writing an empty value.
  RightsSave(ini_, true, {});
  EXPECT_EQ(Text().find("USERTAB"), std::string::npos);
  EXPECT_EQ(Value("ADMIN", "OTHER"), "1");
}

TEST_F(IniProfileTest, OnlyAnAdministratorWrites) {
  Write("[ADMIN]\nUSERTAB=1\n[MEDIASETTING]\nCARDTYPE=2\n");
  // The raw bytes are kept so the check below catches any rewrite, even one that would reformat
  // the file.
  const std::string before = Text();
  RightsSave(ini_, false, Granted({0, 4}));
  CardTypeSave(ini_, false, 1);
  // A state with one USB printer selected, which an administrator's save would write out.
  MonitorState state;
  state.printerCount = 1;
  state.connection = ConnectionKind::kUsb;
  state.selectedName = u"USB:Unit1";
  PrinterChoiceSave(ini_, false, state);
  EXPECT_EQ(Text(), before);
}

// CardTypeLoad reads the first character of CARDTYPE as a digit. A missing file, a missing key, a
// non-digit or an empty value all give 0, and "12" gives 1.
TEST_F(IniProfileTest, TheCardKindIsTheFirstCharacterAsADigit) {
  struct Case {
    const char* file;  // nullptr: no file
    std::int16_t kind;
  };
  const Case cases[] = {
      {nullptr, 0},
      {"[MEDIASETTING]\n", 0},
      {"[MEDIASETTING]\nCARDTYPE=2\n", 2},
      {"[MEDIASETTING]\nCARDTYPE=12\n", 1},
      {"[MEDIASETTING]\nCARDTYPE=A\n", 0},
      {"[MEDIASETTING]\nCARDTYPE=\n", 0},
  };
  for (const Case& c : cases) {
    // The file is removed before each case so that an earlier case's file never leaks into the
    // next one.
    std::filesystem::remove(ini_);
    if (c.file != nullptr) Write(c.file);
    // Starting at 7 shows that the load writes 0 on its own, rather than leaving the value
    // untouched.
    std::int16_t kind = 7;
    CardTypeLoad(ini_, kind);
    EXPECT_EQ(kind, c.kind) << (c.file != nullptr ? c.file : "no file");
  }
}

TEST_F(IniProfileTest, AnUnreadableFileLeavesTheCardKindAsItWas) {
  // A folder at the file's path makes the file unreadable. Unlike a missing file, which sets 0,
  // this leaves the caller's value alone.
  std::filesystem::create_directories(ini_);  // a folder where the file should be
  std::int16_t kind = 2;
  CardTypeLoad(ini_, kind);
  EXPECT_EQ(kind, 2);
}

TEST_F(IniProfileTest, TheCardKindIsSavedAsItsNumber) {
  CardTypeSave(ini_, true, 2);
  EXPECT_EQ(Value("MEDIASETTING", "CARDTYPE"), "2");
  std::int16_t kind = 0;
  CardTypeLoad(ini_, kind);
  EXPECT_EQ(kind, 2);
}

// After a network exit, PRINTER and IPADDRESS are written, with each octet after a space. A later
// USB exit writes SLOT and SCSI in the same padded form but leaves the earlier IPADDRESS line in
// place.
TEST_F(IniProfileTest, TheUsbChoiceKeepsTheNetworkAddressOfAnEarlierExit) {
  MonitorState state;
  state.printerCount = 2;
  state.connection = ConnectionKind::kNetwork;
  state.selectedName = u"NET:ZK-710";
  state.netAddress = {192, 168, 1, 10};
  PrinterChoiceSave(ini_, true, state);
  EXPECT_EQ(Value("PRINTERSETTING", "PRINTER"), "NET:ZK-710");
  EXPECT_NE(Text().find("IPADDRESS= 192. 168. 1. 10"), std::string::npos) << Text();

  state.connection = ConnectionKind::kUsb;
  state.selectedName = u"USB:Unit3";
  state.usbSlot = 0;
  state.usbTarget = 2;
  PrinterChoiceSave(ini_, true, state);
  EXPECT_EQ(Value("PRINTERSETTING", "PRINTER"), "USB:Unit3");
  EXPECT_NE(Text().find("SLOT= 0"), std::string::npos) << Text();
  EXPECT_NE(Text().find("SCSI= 2"), std::string::npos) << Text();
  EXPECT_NE(Text().find("IPADDRESS= 192. 168. 1. 10"), std::string::npos) << Text();
}

// A printer count of zero means nothing is written at exit, even though a selected name is set.
// The file stays byte-identical.
TEST_F(IniProfileTest, WithoutAPrinterNothingIsWrittenAtExit) {
  Write("[PRINTERSETTING]\nPRINTER=USB:Unit1\n");
  const std::string before = Text();
  MonitorState state;
  state.printerCount = 0;
  state.connection = ConnectionKind::kNone;
  state.selectedName = u"NET:OTHER";
  PrinterChoiceSave(ini_, true, state);
  EXPECT_EQ(Text(), before);
}

}  // namespace
}  // namespace zk::statmon
