/*
 * Checks SetupInfo against kFullIni, a file with two OS groups. Load picks a group from the OS
 * code and builds linked tables: each model lists monitor indexes, each monitor lists rows of the
 * device-driver table, and entries with no section for the group drop out. SelectModel,
 * SelectMonitor and SelectDeviceDriver then read one entry's keys into the records that Model,
 * Monitor and DeviceDriver return, resolving "disk:subfolder" references against the disks and the
 * wizard's folder. Every query here follows a successful Load, and the free functions
 * ParseDriverVer and CommaField are tested on their own.
 */
#include "setup/wizard/driver_version.h"
#include "setup/wizard/setup_info.h"
#include "tests/setup/setup_fixture.h"

#include "platform/text/utf.h"

namespace zk::setup {
namespace {

using testing::kWizardPath;
using testing::SetupFolderTest;
using text::Narrow;

// Two OS groups, two disks, three device drivers (the second not for group
// 2), two monitors, three models (the third not for group 2).
constexpr char kFullIni[] = R"([Information]
Version=1.30
License=License.txt
Products=ZK-710

[OS]
Entry=2
OS1=XP,2003
OS2=XP64,win7

[DiskInfo]
Entry=2
1=Disk one,
2=Disk two,Drivers\x64

[WDM]
Entry=3
Name1=USB Printing Support,WdmUsb
Name2=Old USB,WdmOld
Name3=Other USB,WdmOther

[PortMonitor]
Entry=2
Flag=1
Name1=ZK-710 USB Port,MonUsb,1,2,3,3,1
Name2=ZK-710 TCP/IP Port,MonTcp,9

[PrinterDriver]
Entry=3
LimitText=40
Name1=  "ZK-710 Printer" ,Model1,2,1,2,2
Name2=ZK-710 Second,Model2
Name3=ZK-710 Old,Model3,1

[ShareOS]
VER1=OS1
VER2=OS9
[Share64OS]
VER1=OS2

[WdmUsb]
OS2=WdmUsbWin7,2:usb
[WdmOld]
OS1=WdmOldXP,1:
[WdmOther]
OS2=WdmOtherWin7,1:
[WdmUsbWin7]
WDMInf=zkusb.inf
WDMFile=zkusb.sys
WDMIDs=VID_1234&PID_5678
AllClasses=1
WDMDependFiles=UsbDepends,2:usb
[UsbDepends]
zkusb.cat=
[WdmOtherWin7]
WDMInf=other.inf

[MonUsb]
OS2=MonUsbWin7,1:
[MonUsbWin7]
PortMonInf=zkmon.inf
PortMonFile=TKW09PM64.DLL
ExpandedFile=1
PortMonDependFiles=MonDepends,1:
PortMonOptionUI=MonUi
[MonDepends]
TKW09PMUI64.DLL=
[MonUi]
ServiceName=ZKManagerUsb
OptionUIFile=TKW10PM1_MG.EXE
OptionUIDependFiles=MonUiDepends,1:
[MonUiDepends]
TKW10PM_RT64.DLL=
[MonTcp]
OS2=MonTcpWin7,1:
[MonTcpWin7]
PortMonFile=TKW10PM64.DLL

[Model1]
OS1=Model1XP,1:
OS2=Model1Win7,1:\Drivers
[Model1Win7]
InfFile=zk710.inf
DriverFile=TKW10GD.DLL
GraphicsFile=TKW10GD.DLL
UserInterfaceFile=TKW10UI.DLL
DataFile=zk710.gpd
DataType=RAW
Manufacturer=ZK
CheckInf=0
PlugAndPlay=1
DriverVer=07/01/2013,8.0.0.0
DependFiles=Depends,2:
PrinterOptionUI=DriverUi
LangMonName=ZK Language Monitor
LangMonFile=zklm.dll
PProcessorName=ZK Print Processor
PProcessorFile=zkpp.dll
PProcDependFiles=ProcDepends,1:
DeviceMetadata=Metadata
DeviceID=USBPRINT\ZK710
[Depends]
one.dll=
two.ini=
[ProcDepends]
[DriverUi]
ServiceName=ZKManager
OptionUIFile=TKW10PM1_MG.EXE
[Metadata]
DeviceMetadataPath=1:meta
DeviceMetadataFile=zk710.devicemetadata-ms
LocaleCode=ja-JP
[Model2]
OS2=Model2Win7,1:
[Model3]
OS1=Model3XP,1:
)";

// info_ is built in the constructor, before SetUp writes the file, so only Load reads it; the
// wizard path puts disk 1 at C:\pkg\.
class SetupInfoTest : public SetupFolderTest {
 protected:
  void SetUp() override { WriteBytes("ZKSetup.ini", kFullIni); }
  SetupInfo info_{kWizardPath};
};

TEST_F(SetupInfoTest, BuildsTheLinkedTablesOfTheOsGroup) {
  ASSERT_EQ(info_.Load(0x0E00, u"ZKSetup.ini"), 1);
  EXPECT_EQ(info_.OsGroup(), 2);
  EXPECT_EQ(Narrow(info_.ProductName()), "ZK-710");
  EXPECT_EQ(info_.LimitText(), 40);
  EXPECT_EQ(info_.MonitorFlag(), 1);
  EXPECT_EQ(Narrow(info_.LicensePath()), "C:\\pkg\\License.txt");
  ASSERT_EQ(info_.Disks().size(), 2u);
  // Disk 1 has an empty subfolder and resolves to the wizard's folder; disk 2 appends its
  // subfolder, each ending in a backslash.
  EXPECT_EQ(Narrow(info_.Disks()[0]), "C:\\pkg\\");
  EXPECT_EQ(Narrow(info_.Disks()[1]), "C:\\pkg\\Drivers\\x64\\");
  // [WDM] 2 has no OS2: absent, and references to it are skipped.
  EXPECT_EQ(info_.DeviceDriverTable(), (std::vector<std::uint8_t>{1, 3}));
  ASSERT_EQ(info_.MonitorTable().size(), 2u);
  // 1,2,3,3,1 on a row of width 3: 1 -> row 0, 2 skipped, 3 -> row 1, the
  // repeats dropped: each device driver once.
  EXPECT_EQ(info_.MonitorTable()[0].deviceDrivers, (std::vector<std::uint8_t>{0, 1}));
  // Monitor 2 refers to device driver 9, which does not exist, so its list is empty.
  EXPECT_TRUE(info_.MonitorTable()[1].deviceDrivers.empty());
  // Model 3 has no OS2 section; model 1's references 2,1,2,2 name each
  // monitor once.
  ASSERT_EQ(info_.ModelCount(), 2);
  // Model 1's fields after the name and section are 2,1,2,2: monitor 2 becomes index 1, monitor 1
  // index 0, and repeats are dropped, keeping first-seen order.
  EXPECT_EQ(info_.ModelTable()[0].monitors, (std::vector<std::uint8_t>{1, 0}));
  // The name written as spaces, a quoted string and a space loses both the spaces and the quotes.
  EXPECT_EQ(Narrow(info_.ModelName(0)), "ZK-710 Printer");
  EXPECT_EQ(Narrow(info_.ModelName(1)), "ZK-710 Second");
  EXPECT_EQ(info_.MonitorCount(1), 0);
  // Model 0's monitor index 1 is monitors[1] = 0, the first [PortMonitor] entry.
  EXPECT_EQ(Narrow(info_.MonitorName(0, 1)), "ZK-710 USB Port");
  EXPECT_EQ(info_.DeviceDriverCount(0, 1), 2);
  // That monitor's deviceDrivers are {0, 1}; row 1 of the device-driver table {1, 3} is [WDM]
  // entry 3.
  EXPECT_EQ(Narrow(info_.DeviceDriverName(0, 1, 1)), "Other USB");
  // Negative indexes answer empty or zero instead of failing.
  EXPECT_EQ(info_.ModelName(-1), u"");
  EXPECT_EQ(info_.MonitorCount(-1), 0);
  EXPECT_EQ(info_.DeviceDriverCount(0, -1), 0);
}

TEST_F(SetupInfoTest, SelectsTheModelWithItsFilesListsAndSections) {
  ASSERT_EQ(info_.Load(0x0E00, u"ZKSetup.ini"), 1);
  ASSERT_EQ(info_.SelectModel(0), 1);
  const SelectedModel& m = info_.Model();
  EXPECT_EQ(Narrow(m.name), "ZK-710 Printer");
  // In "1:\Drivers" the subfolder starts with a backslash and is taken from the drive root, not
  // from the disk folder.
  EXPECT_EQ(Narrow(m.folder), "C:\\Drivers\\");
  EXPECT_EQ(Narrow(m.driverFile), "TKW10GD.DLL");
  EXPECT_EQ(Narrow(m.dataType), "RAW");
  EXPECT_EQ(m.checkInf, 0);
  EXPECT_EQ(m.expandedFile, 0);
  EXPECT_EQ(m.plugAndPlay, 1);
  EXPECT_EQ(m.driverDate, (DriverDate{2013, 7, 1}));
  EXPECT_EQ(m.driverVersion, 0x0008000000000000ull);
  // The depend list's own reference "2:" selects disk 2, independent of the model's folder.
  EXPECT_EQ(Narrow(m.dependFolder), "C:\\pkg\\Drivers\\x64\\");
  ASSERT_EQ(m.dependFiles.Names().size(), 2u);
  EXPECT_EQ(Narrow(m.dependFiles.Names()[1]), "two.ini");
  EXPECT_EQ(std::u16string_view(m.dependFiles.MultiString(), 13), std::u16string_view(u"one.dll\0two.ini\0", 16).substr(0, 13));
  EXPECT_EQ(Narrow(m.driverUi.serviceName), "ZKManager");
  EXPECT_EQ(Narrow(m.langMonName), "ZK Language Monitor");
  EXPECT_EQ(Narrow(m.processorFile), "zkpp.dll");
  // [ProcDepends] exists but is empty: the list is empty, its multi-string pointer is null, and
  // its folder still resolves.
  EXPECT_TRUE(m.procDependFiles.Empty());
  EXPECT_EQ(m.procDependFiles.MultiString(), nullptr);
  EXPECT_EQ(Narrow(m.procDependFolder), "C:\\pkg\\");
  EXPECT_EQ(Narrow(m.metadataFolder), "C:\\pkg\\meta\\");
  EXPECT_EQ(Narrow(m.localeCode), "ja-JP");
  EXPECT_EQ(Narrow(m.deviceId), "USBPRINT\\ZK710");
  EXPECT_EQ(Narrow(info_.ModelServiceName(0)), "ZKManager");
  // The model names a language monitor but no option UI section for it, so there is no service
  // name.
  EXPECT_EQ(info_.LangMonServiceName(0), u"");
  EXPECT_EQ(Narrow(info_.DeviceMetadataSection(0)), "Metadata");

  ASSERT_EQ(info_.SelectMonitor(0, 1), 1);
  EXPECT_EQ(Narrow(info_.Monitor().name), "ZK-710 USB Port");
  EXPECT_EQ(Narrow(info_.Monitor().file), "TKW09PM64.DLL");
  // With no CheckInf key the monitor reads 1, while the model's explicit CheckInf=0 read 0.
  EXPECT_EQ(info_.Monitor().checkInf, 1);
  EXPECT_EQ(info_.Monitor().expandedFile, 1);
  EXPECT_EQ(Narrow(info_.Monitor().ui.file), "TKW10PM1_MG.EXE");
  ASSERT_EQ(info_.Monitor().ui.dependFiles.Names().size(), 1u);
  EXPECT_EQ(Narrow(info_.MonitorServiceName(0, 1)), "ZKManagerUsb");

  // deviceDrivers[0] of that monitor is row 0, [WDM] entry 1, whose "2:usb" gives disk 2 plus usb.
  ASSERT_EQ(info_.SelectDeviceDriver(0, 1, 0), 1);
  const SelectedDeviceDriver& d = info_.DeviceDriver();
  EXPECT_EQ(Narrow(d.name), "USB Printing Support");
  EXPECT_EQ(Narrow(d.folder), "C:\\pkg\\Drivers\\x64\\usb\\");
  EXPECT_EQ(Narrow(d.ids), "VID_1234&PID_5678");
  EXPECT_EQ(d.allClasses, 1);
  EXPECT_EQ(Narrow(d.dependFiles.Names().at(0)), "zkusb.cat");

  // Out-of-range indexes fail the selection with 0; index 3 is past the monitor's two device
  // drivers.
  EXPECT_EQ(info_.SelectModel(-1), 0);
  EXPECT_EQ(info_.SelectMonitor(0, -1), 0);
  EXPECT_EQ(info_.SelectDeviceDriver(0, 1, 3), 0);
}

// One OS code with the Load result and the OS group expected for it.
struct OsCase {
  std::uint32_t code;
  int load;
  int group;
};

TEST_F(SetupInfoTest, ChoosesTheOsGroupByCode) {
  // 0x0E00 and 0x0800 give group 2, 0x0600 and 0x0700 group 1; 0x0100 and 0x13FF load with group
  // 0; 0x0008 and 0x1400 fail; 0x10E00 loads like 0x0E00.
  for (const OsCase c : {OsCase{0x0E00, 1, 2}, OsCase{0x0600, 1, 1}, OsCase{0x0700, 1, 1}, OsCase{0x0100, 1, 0},
                         OsCase{0x0008, 0, 0}, OsCase{0x1400, 0, 0}, OsCase{0x13FF, 1, 0},
                         OsCase{0x10E00, 1, 2}, OsCase{0x0800, 1, 2}}) {
    SCOPED_TRACE(c.code);
    // A fresh object per case, so no group or table carries over.
    SetupInfo info(kWizardPath);
    EXPECT_EQ(info.Load(c.code, u"ZKSetup.ini"), c.load);
    EXPECT_EQ(info.OsGroup(), c.group);
    // Group 0 matched no OS group, yet the load succeeds with empty tables.
    if (c.load == 1 && c.group == 0) {
      EXPECT_EQ(info.ModelCount(), 0);
      EXPECT_TRUE(info.DeviceDriverTable().empty());
    }
  }
}

TEST_F(SetupInfoTest, AReloadReplacesTheTablesAndAFailedOneClearsThem) {
  ASSERT_EQ(info_.Load(0x0E00, u"ZKSetup.ini"), 1);
  ASSERT_EQ(info_.ModelCount(), 2);
  // Loading again on the same object with another code replaces the tables.
  ASSERT_EQ(info_.Load(0x0600, u"ZKSetup.ini"), 1);
  EXPECT_EQ(info_.OsGroup(), 1);
  // On XP only models 1 and 3 exist, and model 1 has no monitor there.
  ASSERT_EQ(info_.ModelCount(), 2);
  EXPECT_EQ(Narrow(info_.ModelName(1)), "ZK-710 Old");
  EXPECT_EQ(info_.MonitorCount(0), 0);
  // In group 1 only [WDM] entry 2 has a section (OS1=WdmOldXP).
  EXPECT_EQ(info_.DeviceDriverTable(), (std::vector<std::uint8_t>{2}));
  // An out-of-range code changes nothing.
  EXPECT_EQ(info_.Load(0x1400, u"ZKSetup.ini"), 0);
  EXPECT_EQ(info_.ModelCount(), 2);
}

TEST_F(SetupInfoTest, ShareRulesFollowTheVerKeys) {
  // The first argument picks VER<n>, the third picks [ShareOS] (0) or [Share64OS] (1), and the
  // result says whether the model in the second argument has the OS key that VER<n> names.
  ASSERT_EQ(info_.Load(0x0E00, u"ZKSetup.ini"), 1);
  EXPECT_EQ(info_.ShareDriverAvailable(1, 0, 0), 1);  // OS1 in Model1
  EXPECT_EQ(info_.ShareDriverAvailable(1, 1, 0), 0);  // Model2 has no OS1
  EXPECT_EQ(info_.ShareDriverAvailable(2, 0, 0), 0);  // OS9 absent
  EXPECT_EQ(info_.ShareDriverAvailable(1, 0, 1), 1);  // OS2 via Share64OS
  EXPECT_EQ(info_.ShareDriverAvailable(3, 0, 0), 0);  // no VER3
  EXPECT_EQ(info_.ShareOsCode(1, 0, 0), 6);           // "XP"
  // The case must match for the code: "win7" names no known OS.
  EXPECT_EQ(info_.ShareOsCode(1, 0, 1), 8);           // OS2 = XP64,win7
  EXPECT_EQ(info_.ShareOsCode(2, 0, 0), 0);
  // A negative model index answers 0.
  EXPECT_EQ(info_.ShareOsCode(1, -1, 0), 0);
}

// A reference is a disk number from 1, a colon and a subfolder; 0, out-of-range or negative
// numbers, a missing number or colon, ".." anywhere and a 300-character subfolder all resolve to
// empty.
TEST_F(SetupInfoTest, ResolvesDiskReferences) {
  ASSERT_EQ(info_.Load(0x0E00, u"ZKSetup.ini"), 1);
  const std::u16string longSub(300, u'a');
  const struct {
    std::u16string reference;
    std::string folder;
  } cases[] = {
      {u"1:", "C:\\pkg\\"},
      {u"2:\\Drivers", "C:\\Drivers\\"},
      {u"2:sub\\", "C:\\pkg\\Drivers\\x64\\sub\\"},
      {u"0:x", ""},
      {u"9:x", ""},
      {u"-1:x", ""},
      {u"1x", ""},
      {u":x", ""},
      {u"1:..\\..\\Windows", ""},
      {u"1:a\\..", ""},
      {u"1:" + longSub, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.reference));
    EXPECT_EQ(Narrow(info_.ResolveDisk(c.reference)), c.folder);
  }
  // ResolveChecked separates the two failures: nullopt for a subfolder that leaves the disk, an
  // empty string for an unknown disk.
  EXPECT_EQ(info_.ResolveChecked(u"1:..\\x"), std::nullopt);
  EXPECT_EQ(info_.ResolveChecked(u"7:x"), std::u16string());
}

// "12" sets the month only and "1/2" month and day; in 6.1.7600.16385, 7600 is 0x1DB0 and 16385 is
// 0x4001, each in its 16-bit slot, and missing parts are 0.
TEST(DriverVerTest, ParsesDateAndVersion) {
  const struct {
    std::u16string_view value;
    DriverVer expected;
  } cases[] = {
      {u"07/01/2013,8.0.0.0", {{2013, 7, 1}, 0x0008000000000000ull}},
      {u"07/01/2013", {{2013, 7, 1}, 0}},
      {u"12", {{0, 12, 0}, 0}},
      {u"1/2", {{0, 1, 2}, 0}},
      {u"1/2/2000,1.2", {{2000, 1, 2}, 0x0001000200000000ull}},
      {u"1/2/2000,6.1.7600.16385", {{2000, 1, 2}, 0x000600011DB04001ull}},
      {u"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.value));
    EXPECT_EQ(ParseDriverVer(c.value), c.expected);
  }
}

// Fields are 1-based and trimmed of spaces and of double or single quotes; an empty field or one
// past the end reads empty, a field is cut to 255 characters, and an empty string has 0 fields.
TEST(CommaFieldTest, SplitsByTheListRules) {
  std::u16string out;
  EXPECT_EQ(CommaField(u"  \"A name\" ,B", 1, out), u"A name");
  EXPECT_EQ(CommaFieldCount(u"A,,C"), 3);
  EXPECT_EQ(CommaField(u"A,,C", 2, out), u"");
  EXPECT_EQ(CommaField(u"A,,C", 3, out), u"C");
  EXPECT_EQ(CommaField(u"A,,C", 4, out), u"");
  EXPECT_EQ(CommaFieldCount(u""), 0);
  EXPECT_EQ(CommaField(u"'x'", 1, out), u"x");
  EXPECT_EQ(CommaField(std::u16string(300, u'z'), 1, out).size(), 255u);
}

}  // namespace
}  // namespace zk::setup
