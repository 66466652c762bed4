// The setup-information file's edges: encodings, version limits, entry
// counts, over-long values and names that would leave their folder.
#include "platform/profile/profile.h"
#include "platform/text/ansi.h"
#include "platform/text/utf.h"
#include "platform/windows/dialogs.h"
#include "platform/windows/messages.h"
#include "setup/wizard/setup_info.h"
#include "tests/setup/setup_fixture.h"
#include "tests/support/fifo_reader.h"

#include <functional>

namespace zk::setup {
namespace {

using testing::kWizardPath;
using text::Narrow;
using text::Widen;

// Fixture over the wizard folder that writes a one-model setup file and runs it through load and
// model selection.
class SetupFileTest : public testing::SetupFolderTest {
 protected:
  // One model with one OS section whose keys a test supplies.
  static std::string ModelIni(const std::string& osKeys, const std::string& extra = "") {
    // The file names one OS (OS1), one disk with an empty subfolder and one model, "Model" with
    // section M, whose OS1 entry points to section MWin7 on disk 1; osKeys become MWin7's keys and
    // extra follows as further sections, so a test varies only the selected model's values.
    return "[OS]\nEntry=1\nOS1=Win7\n[DiskInfo]\nEntry=1\n1=d,\n"
           "[PrinterDriver]\nEntry=1\nName1=Model,M\n[M]\nOS1=MWin7,1:\n[MWin7]\n" +
           osKeys + "\n" + extra;
  }
  // Returns -1 when the load fails, so a test expecting 0 or 1 from the selection still fails if
  // the file was refused earlier.
  int LoadAndSelect(const std::string& ini) {
    WriteBytes("ZKSetup.ini", ini);
    SetupInfo info(kWizardPath);
    if (info.Load(0x0E00, u"ZKSetup.ini") != 1) return -1;
    return info.SelectModel(0);
  }
};

// The product name holds katakana, so the four byte forms (UTF-16LE with a mark, UTF-8 with and
// without a mark, code page 932) decode to the same text only if the reader tells them apart.
TEST_F(SetupFileTest, ReadsEveryEncodingOfTheFile) {
  const std::u16string product = u"ZK-710カードプリンタ";
  const std::u16string text = u"[Information]\r\nProducts=" + product + u"\r\n";
  const std::string utf8 = Narrow(text);
  const std::string ansi = *text::Utf16ToAnsi(text, 932);
  const struct {
    const char* name;
    std::function<void()> write;
  } cases[] = {
      {"utf16", [&] { WriteUtf16("ZKSetup.ini", text); }},
      {"utf8 bom", [&] { WriteBytes("ZKSetup.ini", "\xEF\xBB\xBF" + utf8); }},
      {"utf8", [&] { WriteBytes("ZKSetup.ini", utf8); }},
      {"cp932", [&] { WriteBytes("ZKSetup.ini", ansi); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.write();
    // All cases write the same file name; without this flush a later load could see the previous
    // case's bytes.
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, nullptr);  // forget the cached file
    SetupInfo info(kWizardPath);
    ASSERT_EQ(info.Load(0x0E00, u"ZKSetup.ini"), 1);
    EXPECT_EQ(info.ProductName(), product);
  }
}

// A missing Version loads, and 1.3 counts as 1.30, so the fraction is compared as a number rather
// than as text; 1.31, 2.0 and a trailing letter fail, and a failed load leaves the product name
// empty.
TEST_F(SetupFileTest, RefusesVersionsAboveTheLimit) {
  const struct {
    std::string line;
    int load;
  } cases[] = {{"", 1}, {"Version=1.30", 1}, {"Version=1.3", 1}, {"Version=1.00", 1},
               {"Version=1.31", 0}, {"Version=2.0", 0}, {"Version=1.30a", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    WriteBytes("ZKSetup.ini", "[Information]\n" + c.line + "\nProducts=P\n");
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, nullptr);
    SetupInfo info(kWizardPath);
    EXPECT_EQ(info.Load(0x0E00, u"ZKSetup.ini"), c.load);
    EXPECT_EQ(Narrow(info.ProductName()), c.load ? "P" : "");
  }
}

// The same SetupInfo loads again after its failure, so a refused load does not block a later one;
// 255 is the largest count accepted in each of the five sections.
TEST_F(SetupFileTest, AnEntryAboveTwoHundredFiftyFiveFailsTheLoad) {
  for (const char* section : {"OS", "DiskInfo", "WDM", "PortMonitor", "PrinterDriver"}) {
    SCOPED_TRACE(section);
    WriteBytes("ZKSetup.ini", std::string("[") + section + "]\nEntry=256\n");
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, nullptr);
    SetupInfo info(kWizardPath);
    EXPECT_EQ(info.Load(0x0E00, u"ZKSetup.ini"), 0);
    WriteBytes("ZKSetup.ini", std::string("[") + section + "]\nEntry=255\n");
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(info.Load(0x0E00, u"ZKSetup.ini"), 1);
  }
}

// An absent file is no error: the load succeeds with no models and no licence.
TEST_F(SetupFileTest, AMissingFileLoadsEmpty) {
  SetupInfo info(kWizardPath);
  EXPECT_EQ(info.Load(0x0E00, u"Absent.ini"), 1);
  EXPECT_EQ(info.ModelCount(), 0);
  EXPECT_EQ(info.HasLicenseFile(), 0);
}

// Each case varies one key of the selected model. Names of 255 characters pass and 256 fail; a
// folder part, drive prefix or ".." in a key, a depend list, a depend list's disk reference, an
// option UI section or a metadata section fails the selection, as do the longer DataType and the
// eight-character locale.
TEST_F(SetupFileTest, OverLongAndNonBareValuesFailTheSelection) {
  const std::string name255(255, 'n');
  const std::string name256(256, 'n');
  const struct {
    std::string keys;
    std::string extra;
    int selected;
  } cases[] = {
      {"DriverFile=" + name255, "", 1},
      {"DriverFile=" + name256, "", 0},
      {"DriverFile=..\\..\\Windows\\evil.dll", "", 0},
      {"InfFile=C:evil.inf", "", 0},
      {"HelpFile=sub/evil.hlp", "", 0},
      {"DataFile=..", "", 0},
      {"DataType=NT EMF 1.008", "", 0},
      {"DataType=NT EMF", "", 1},
      {"DependFiles=D,1:", "[D]\nok.dll=\n", 1},
      {"DependFiles=D,1:", "[D]\n..\\evil.dll=\n", 0},
      {"DependFiles=D,1:..\\..", "[D]\nok.dll=\n", 0},
      {"DependFiles=D,1:" + name255, "[D]\nok.dll=\n", 0},
      {"PrinterOptionUI=U", "[U]\nOptionUIFile=..\\x.exe\n", 0},
      {"DeviceMetadata=X", "[X]\nLocaleCode=12345678\n", 0},
      {"DeviceMetadata=X", "[X]\nDeviceMetadataPath=1:..\\m\n", 0},
      // A value too long for the reader's buffer reads as empty.
      {"Manufacturer=" + std::string(4095, 'm'), "", 1},
  };
  for (const auto& c : cases) {
    // The trace is cut at 60 characters to keep the 4095-character case readable.
    SCOPED_TRACE(c.keys.substr(0, 60));
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(LoadAndSelect(ModelIni(c.keys, c.extra)), c.selected);
  }
}

// 4094 characters is the longest value kept whole; at 4095 the value becomes empty rather than cut
// short, and the model is still selected.
TEST_F(SetupFileTest, AValueThatFillsTheBufferReadsAsEmpty) {
  WriteBytes("ZKSetup.ini", ModelIni("Manufacturer=" + std::string(4094, 'm') + "\nProvider=" +
                                     std::string(4095, 'p')));
  SetupInfo info(kWizardPath);
  ASSERT_EQ(info.Load(0x0E00, u"ZKSetup.ini"), 1);
  ASSERT_EQ(info.SelectModel(0), 1);
  EXPECT_EQ(info.Model().manufacturer.size(), 4094u);
  EXPECT_TRUE(info.Model().provider.empty());
}

// 600 entries, checked by count and by the last name, show the list is neither cut off nor
// reordered.
TEST_F(SetupFileTest, ALongFileListIsReadWhole) {
  std::string list;
  for (int i = 0; i < 600; ++i) list += "file" + std::to_string(i) + ".dll=\n";
  WriteBytes("ZKSetup.ini", ModelIni("DependFiles=D,1:", "[D]\n" + list));
  SetupInfo info(kWizardPath);
  ASSERT_EQ(info.Load(0x0E00, u"ZKSetup.ini"), 1);
  ASSERT_EQ(info.SelectModel(0), 1);
  const auto names = info.Model().dependFiles.Names();
  ASSERT_EQ(names.size(), 600u);
  EXPECT_EQ(Narrow(names.back()), "file599.dll");
}

TEST_F(SetupFileTest, TheLicenceNeedsABareNameAndAFile) {
  WriteBytes("ZKSetup.ini", "[Information]\nLicense=License.txt\n");
  SetupInfo info(kWizardPath);
  ASSERT_EQ(info.Load(0x0E00, u"ZKSetup.ini"), 1);
  // The name is set but no file exists yet, so the answer is 0.
  EXPECT_EQ(info.HasLicenseFile(), 0);
  const std::u16string text = u"使用許諾\r\n";
  // The file is written after Load and the next call finds it, so the check is made at call time,
  // not at load.
  WriteBytes("License.txt", *text::Utf16ToAnsi(text, 932));
  EXPECT_EQ(info.HasLicenseFile(), 1);
  EXPECT_EQ(info.LicenseText(), text);
  // Registered before creating the Static window that receives the licence text.
  windows::RegisterControlClasses();
  const HWND window = CreateWindowExW(0, u"Static", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  info.ReadLicenseText(window);
  WCHAR shown[64] = {};
  GetWindowTextW(window, shown, 64);
  EXPECT_EQ(std::u16string(shown), text);
  DestroyWindow(window);

  // A licence name that climbs out of the folder is dropped at load: the path is empty and no
  // licence is reported.
  WriteBytes("ZKSetup.ini", "[Information]\nLicense=..\\..\\Windows\\win.ini\n");
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, nullptr);
  SetupInfo other(kWizardPath);
  ASSERT_EQ(other.Load(0x0E00, u"ZKSetup.ini"), 1);
  EXPECT_EQ(other.LicensePath(), u"");
  EXPECT_EQ(other.HasLicenseFile(), 0);
}

// A FIFO at the licence path would block a plain open until a writer appears; both calls run
// inside the helper with no writer, and has and text start at values opposite to the expected
// ones.
TEST_F(SetupFileTest, ALicenceThatIsAFifoOrAFolderIsNoFileAndIsNeverWaitedFor) {
  WriteBytes("ZKSetup.ini", "[Information]\nLicense=License.txt\n");
  SetupInfo info(kWizardPath);
  ASSERT_EQ(info.Load(0x0E00, u"ZKSetup.ini"), 1);
  const auto licence = Folder() / "License.txt";
  ASSERT_TRUE(zk::test::MakeFifo(licence));
  int has = 1;
  std::u16string text = u"x";
  ASSERT_TRUE(zk::test::EndsWithoutAWriter(licence, [&] {
    has = info.HasLicenseFile();
    text = info.LicenseText();
  }));
  EXPECT_EQ(has, 0);
  EXPECT_EQ(text, u"");
  std::filesystem::remove(licence);
  // A folder under the same name is no file either.
  std::filesystem::create_directory(licence);
  EXPECT_EQ(info.HasLicenseFile(), 0);
  EXPECT_EQ(info.LicenseText(), u"");
}

// An empty section name, a section not in the file and an empty depend-list name all read as
// empty, and the model is still selected.
TEST_F(SetupFileTest, AnAbsentOrEmptyNamedSectionReadsEmpty) {
  EXPECT_EQ(LoadAndSelect(ModelIni("PrinterOptionUI=\nLangMonOptionUI=Nowhere\nDependFiles=,1:")), 1);
}

}  // namespace
}  // namespace zk::setup
