// The libraries are looked for, and bound, only in the installation's
// library folder: a file of the same name in the working folder counts for
// nothing; a library bound once keeps its functions; a missing function is
// told apart from a missing library.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/loader/library_name.h"
#include "platform/sysroot/sysroot.h"
#include "printeraccess/certconv/certconv_exports.h"
#include "statusmonitor/library_binding.h"
#include "statusmonitor/printer_access.h"
#include "statusmonitor/tint_advisor.h"
#include "tests/statusmonitor/tint_script.h"
#include "tests/support/temp_sysroot.h"
#include "tools/outsidelibs/outside_script.h"

namespace zk::statmon {
namespace {

// Each test runs with the working folder set to the temporary sysroot's path, so a file the test
// writes under a bare name lands beside, not inside, the installation's library folder.
class LibraryBindingTest : public test::TempSysrootTest {
 protected:
  void SetUp() override {
    // The former folder is kept so that TearDown can put it back before the next test sets its
    // own.
    formerFolder_ = std::filesystem::current_path();
    std::filesystem::current_path(sysroot_.Path());
  }
  void TearDown() override { std::filesystem::current_path(formerFolder_); }

  std::filesystem::path formerFolder_;
};

// Both forms of an installed library's name are found, with and without the extension, while the
// look-alikes are written under the Windows and the host file names: neither form, nor a name
// beginning with ".\\", makes ZKABSENT count as present.
TEST_F(LibraryBindingTest, OnlyTheLibraryFolderCounts) {
  EXPECT_TRUE(LibraryFilePresent(u"GMN08CT.dll"));
  EXPECT_TRUE(LibraryFilePresent(u"GMN09CT"));
  // Look-alikes in the working folder, under both forms of the name.
  for (const char* file : {"ZKABSENT.dll", "libZKABSENT.so"}) std::ofstream(file) << "x";
  EXPECT_FALSE(LibraryFilePresent(u"ZKABSENT.dll"));
  EXPECT_FALSE(LibraryFilePresent(u".\\ZKABSENT.dll"));
  // Constructing a BoundLibrary for a missing library throws nothing; the failure comes at the
  // first Entry call, as LibraryMissing.
  BoundLibrary absent(u"ZKABSENT");
  EXPECT_THROW(absent.Entry<void (*)()>("Anything"), LibraryMissing);
  // Tried again at the next call, and still missing.
  EXPECT_THROW(absent.Entry<void (*)()>("Anything"), LibraryMissing);
}

// Looking the same name up twice gives the same pointer, and a name the bound library lacks throws
// EntryMissing rather than LibraryMissing, so a caller can tell which of the two is absent.
TEST_F(LibraryBindingTest, AFunctionIsLookedUpByNameAndAMissingOneIsToldApart) {
  BoundLibrary net(u"GMN09CT");
  const auto first = net.Entry<void (*)()>("P_Connect");
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(net.Entry<void (*)()>("P_Connect"), first);
  EXPECT_THROW(net.Entry<void (*)()>("P_NoSuchCall"), EntryMissing);
}

TEST_F(LibraryBindingTest, TheCertificateConverterIsBoundFromTheInstallation) {
  ClockWaiter waiter;
  PrinterAccess access(waiter);
  EXPECT_NE(ZK_STATMON_ENTRY(access.CertConverter(), ZKIKE_Pkcs12), nullptr);
  EXPECT_NE(ZK_STATMON_ENTRY(access.CertConverter(), ZKIKE_DerToPem), nullptr);

  // Only certConverter is changed, so every other library stays bound as installed and the
  // LibraryMissing can come only from the converter.
  LibraryNames names = LibraryNames::Installed();
  names.certConverter = u"ZKABSENT";
  PrinterAccess without(waiter, names);
  EXPECT_THROW(ZK_STATMON_ENTRY(without.CertConverter(), ZKIKE_DerToPem), LibraryMissing);
}

// Script loads the answers the scripted advisor library gives, and Log reads the calls that
// library has recorded.
class TintAdvisorTest : public LibraryBindingTest {
 protected:
  static void Script(const char* answers) { ScriptTintAdvisor(answers); }
  static std::string Log() { return TintAdvisorLog(); }
  static std::u16string InstalledName() { return LibraryNames::Installed().colourAdvisor; }

  ClockWaiter waiter_;
  // The six arguments, in this order, are what the expected log lines show after GetTintAdvisorID.
  const TintQuestion question_{2, 3, 11, 7, 10, 4};
};

// The script "5 5" makes the identifier 5 and the tint code 5, and per its comment that code flags
// front and curl; back is not flagged, so its first entry stays zero.
TEST_F(TintAdvisorTest, TheAdviceComesWithTheArgumentsInOrderAndOnlyTheFlaggedBuffersFilled) {
  Script("5 5");  // front and curl
  PrinterAccess access(waiter_);
  const auto advice = AskTintAdvisor(access.ColourAdvisor(), question_);
  ASSERT_TRUE(advice.has_value());
  EXPECT_EQ(advice->flags, kAdviceFront | kAdviceCurl);
  EXPECT_EQ(advice->front[0], 5000);
  EXPECT_EQ(advice->front[kAdviceEntries - 1], 5128);
  EXPECT_EQ(advice->curl[29], 5029);
  EXPECT_EQ(advice->back[0], 0);
  EXPECT_EQ(Log(), "GetTintAdvisorID 2 3 11 7 10 4 -> 5\nGetAdvisorTintCode 5 -> 5\n");
}

// A negative identifier ends the questions before GetAdvisorTintCode is called, and a negative
// code after a good identifier also gives no advice; in both cases the result is only an empty
// optional.
TEST_F(TintAdvisorTest, NoAdviceIsQuietAndANegativeIdentifierAsksNothingMore) {
  struct Case {
    const char* script;
    std::string log;
  };
  const Case cases[] = {
      {"-1 7", "GetTintAdvisorID 2 3 11 7 10 4 -> -1\n"},
      {"4 -3", "GetTintAdvisorID 2 3 11 7 10 4 -> 4\nGetAdvisorTintCode 4 -> -3\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // The log is removed before each case so that Log shows only that case's calls and not the
    // earlier case's as well.
    std::filesystem::remove(outside::LogFile("TintAdvisor"));
    Script(c.script);
    PrinterAccess access(waiter_);
    EXPECT_FALSE(AskTintAdvisor(access.ColourAdvisor(), question_).has_value());
    EXPECT_EQ(Log(), c.log);
  }
}

// Three names that cannot give advice: a library that is not there, a copy of the installed
// advisor in the working folder, and GMN09CT, which is present but lacks the advisor's functions;
// each is asked twice, and the empty log shows the scripted advisor was never reached, while the
// installed names still give advice afterwards.
TEST_F(TintAdvisorTest, AnAdvisorThatCannotBeBoundOrLacksAFunctionMeansNoAdvice) {
  Script("1 7");
  // A copy in the working folder counts for nothing.
  const auto copy = loader::ParseLibraryName(u"ZKTINTCOPY");
  ASSERT_TRUE(copy.has_value());
  const auto installed = loader::ParseLibraryName(InstalledName());
  ASSERT_TRUE(installed.has_value());
  // The copy is named with the host file form of ZKTINTCOPY and given a relative path, so it lands
  // in the working folder, which is the sysroot's path.
  std::filesystem::copy_file(sysroot::LibraryDirectory() / std::string(installed->hostFile.begin(), installed->hostFile.end()),
                             std::string(copy->hostFile.begin(), copy->hostFile.end()));
  for (const char16_t* name : {u"ZKABSENT", u"ZKTINTCOPY", u"GMN09CT"}) {
    LibraryNames names = LibraryNames::Installed();
    names.colourAdvisor = name;
    PrinterAccess access(waiter_, names);
    EXPECT_FALSE(AskTintAdvisor(access.ColourAdvisor(), question_).has_value());
    EXPECT_FALSE(AskTintAdvisor(access.ColourAdvisor(), question_).has_value());
  }
  EXPECT_EQ(Log(), "");
  PrinterAccess access(waiter_);
  EXPECT_TRUE(AskTintAdvisor(access.ColourAdvisor(), question_).has_value());
}

}  // namespace
}  // namespace zk::statmon
