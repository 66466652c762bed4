// The maintenance tab: which groups show for which printer and user, the
// test print and the firmware download against the emulated printer, and
// the checks of the firmware file's name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "emulator/usb_printer.h"
#include "platform/windows/cursors.h"
#include "printeraccess/common/usb_commands.h"
#include "printeraccess/usblib/repeat_bounds.h"
#include "statusmonitor/maintenance_procedures.h"
#include "statusmonitor/maintenance_tab.h"
#include "statusmonitor/rights_controls.h"
#include "statusmonitor/status_table.h"
#include "tests/printeraccess/netlib/emulator_fixture.h"
#include "tests/statusmonitor/form_fixture.h"
#include "tests/support/fifo_reader.h"

namespace zk::statmon {
namespace {

namespace driver = windows::driver;
using namespace maintenance_tab;
namespace rc = rights_controls;

// Over USB an administrator gets all three groups and anyone else only the groups whose rights are
// granted; over the network the first two never show, even with both rights, and the third shows
// only for an administrator; with no connection a granted test print still shows.
TEST(MaintenanceGroups, ShowByTransportAndRights) {
  struct Case {
    ConnectionKind connection;
    std::vector<std::size_t> granted;
    bool administrator;
    MaintenanceGroups groups;
  };
  const auto U = ConnectionKind::kUsb;
  const auto N = ConnectionKind::kNetwork;
  const auto none = ConnectionKind::kNone;
  for (const Case& c : {
           Case{U, {}, true, {true, true, true}},
           Case{U, {kRightTestPrint, kRightFirmware}, false, {true, true, false}},
           Case{U, {}, false, {false, false, false}},
           Case{U, {kRightFirmware}, false, {false, true, false}},
           Case{U, {kRightTestPrint}, false, {true, false, false}},
           Case{none, {kRightTestPrint}, false, {true, false, false}},
           Case{N, {}, true, {false, false, true}},
           Case{N, {kRightTestPrint, kRightFirmware}, false, {false, false, false}},
       }) {
    // The table is value-initialised, so every right not listed in the case stays zero.
    RightsTable rights{};
    for (const std::size_t right : c.granted) rights[right] = 1;
    // The connection is traced as an int because the enum has no stream output here.
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.connection) << " " << c.granted.size() << " " << c.administrator);
    EXPECT_EQ(MaintenanceGroupsFor(c.connection, rights, c.administrator), c.groups);
  }
}

// Blank or all-space text is kMissing; otherwise the name is well formed only when a full stop
// stands exactly three characters before the end: in "C:\\v.1\\x" the stop is followed by "1\\x",
// three characters, so it counts, while "C:\\ZK.D\\ab" leaves four and is kBadName.
TEST(FirmwareNames, OnlyAFullStopWithThreeCharactersAfterItMakesAName) {
  struct Case {
    std::u16string path;
    FirmwareName name;
  };
  for (const Case& c : {Case{u"", FirmwareName::kMissing}, Case{u"   ", FirmwareName::kMissing},
                        Case{u"C:\\ZK\\FW", FirmwareName::kBadName}, Case{u"C:\\ZK\\FW.PR", FirmwareName::kBadName},
                        Case{u"C:\\ZK\\FW.PRFX", FirmwareName::kBadName}, Case{u"C:\\ZK.D\\ab", FirmwareName::kBadName},
                        Case{u"C:\\ZK\\FW.PRF", FirmwareName::kWellFormed},
                        Case{u"C:\\ZK\\FW.txt", FirmwareName::kWellFormed},
                        // Counted to the end of the whole text, separators included.
                        Case{u"C:\\v.1\\x", FirmwareName::kWellFormed}}) {
    EXPECT_EQ(FirmwareNameOf(c.path), c.name) << text::Narrow(c.path);
  }
}

class MaintenanceProcedures : public test::TempSysrootTest {};

// An unbindable USB library is turned into the kLibraryInvalidArgument result by both procedures,
// so neither lets LibraryMissing escape to end the program.
TEST_F(MaintenanceProcedures, AUsbLibraryThatCannotBeBoundIsAFailureNotAnEndOfTheProgram) {
  ClockWaiter waiter;
  LibraryNames names = LibraryNames::Installed();
  names.usb = u"ZKABSENT";
  PrinterAccess access(waiter, names);
  MonitorState state;
  EXPECT_EQ(TestPrint(access, state, 0), kLibraryInvalidArgument);
  EXPECT_EQ(FirmwareDownload(access, state, u"C:\\FW.PRF"), kLibraryInvalidArgument);
}

// Opening a FIFO for reading blocks until a writer comes; EndsWithoutAWriter checks that the call
// returns with none, and the Windows path C:\\FW.PRF is the one that reaches the sysroot's
// c/FW.PRF.
TEST_F(MaintenanceProcedures, AFifoIsAFileThatCannotBeOpenedAndIsNeverWaitedFor) {
  const auto fifo = sysroot_.Path() / "c" / "FW.PRF";
  std::filesystem::create_directories(fifo.parent_path());
  ASSERT_TRUE(test::MakeFifo(fifo));
  // It starts as kOpened, so the expectation of kFailed holds only if TryOpenForReading really
  // assigned it.
  FileOpen opened = FileOpen::kOpened;
  ASSERT_TRUE(test::EndsWithoutAWriter(fifo, [&] { opened = TryOpenForReading(u"C:\\FW.PRF"); }));
  EXPECT_EQ(opened, FileOpen::kFailed);
}

class MaintenanceTabTest : public FormTest {
 protected:
  static constexpr std::size_t kFirmwareSize = 64'511;

  // Prepare runs before StartForm, so the administrator flag and the firmware file are in place
  // when the form loads.
  void StartUsb(bool administrator = true, emu::PrinterSetup setup = {}) {
    std::string problem;
    usb_ = emu::UsbPrinter::Start({.setup = std::move(setup)}, problem);
    ASSERT_TRUE(usb_) << problem;
    state_.usbLibraryPresent = true;
    Prepare(administrator);
    ASSERT_TRUE(StartForm(StartMode::kNormal));
  }
  void Prepare(bool administrator) {
    isAdministrator_ = administrator;
    programFolder_ = sysroot_.Path() / "c" / "ZK";
    std::filesystem::create_directories(programFolder_);
    firmware_.resize(kFirmwareSize);
    // The bytes are i * 13 plus i >> 8, cut to eight bits, so they vary along the file and a block
    // sent in the wrong place would break the reassembled comparison.
    for (std::size_t i = 0; i < firmware_.size(); ++i) firmware_[i] = static_cast<std::uint8_t>(i * 13 + (i >> 8));
    std::ofstream(programFolder_ / "FW.PRF", std::ios::binary)
        .write(reinterpret_cast<const char*>(firmware_.data()), static_cast<std::streamsize>(firmware_.size()));
  }
  // The form is torn down before either emulated printer is stopped, while the printers can still
  // answer it.
  void TearDown() override {
    FormTest::TearDown();
    if (usb_) usb_->Stop();
    if (net_) net_->Stop();
  }
  std::u16string PathText() { return driver::ViewOf(Window())->Text(kBrowser.path); }
  bool Checked(int id) { return driver::ViewOf(Window())->Control(id)->state.checked; }
  // Presses `button` and answers the question with `answer`.
  void PressAndAnswer(int button, std::u16string_view question, int answer) {
    ASSERT_TRUE(driver::Press(Window(), button));
    const auto box = AwaitBox(question);
    ASSERT_TRUE(box);
    ASSERT_TRUE(driver::Press(box->handle, answer));
  }
  // The box saying `text` is there; OK closes it.
  void ExpectBox(std::u16string_view text) {
    const auto box = AwaitBox(text);
    ASSERT_TRUE(box) << text::Narrow(text);
    ASSERT_TRUE(driver::Press(box->handle, IDOK));
  }
  // Counts the WRITE BUFFER commands the emulator received, which carry the firmware blocks; zero
  // shows nothing was sent.
  std::uint32_t WriteBuffers() { return usb_->Commands(usbcmd::kWriteBuffer); }

  std::unique_ptr<emu::UsbPrinter> usb_;
  std::unique_ptr<emu::NetworkPrinter> net_;
  std::vector<std::uint8_t> firmware_;
};

// Prepare(true) makes the user an administrator, so of the tab's groups only the version frame and
// the administrator button remain for a network printer.
TEST_F(MaintenanceTabTest, ANetworkPrinterLeavesTheVersionAndForAnAdministratorTheAdministratorButton) {
  std::string problem;
  net_ = test::StartSettingsPrinter({}, problem);
  ASSERT_TRUE(net_) << problem;
  state_.netLibraryPresent = true;
  Prepare(true);
  ASSERT_TRUE(StartForm(StartMode::kNormal, LibraryNames::Installed(), OnceAnswered(*net_)));
  EXPECT_TRUE(ShownOn(form::kOtherTab, kVersionFrame));
  for (const int id : {rc::kTestPrintFrame, rc::kOneSide, rc::kTestPrint, rc::kFirmwareFrame, kBrowser.drives,
                       kBrowser.files, kBrowser.path, rc::kFirmwareStart, kLogOpen}) {
    EXPECT_FALSE(ShownOn(form::kOtherTab, id)) << id;
  }
  EXPECT_TRUE(ShownOn(form::kOtherTab, rc::kAdminOpen));
  EXPECT_FALSE(ShownOn(form::kStatusTab, kVersionFrame));
}

// Cancel answers the question but sends no diagnostic, so the run count stays at two.
TEST_F(MaintenanceTabTest, TheTestPrintSendsPatternFifteenOrThirtyOneAndEachShowingChoosesOneSide) {
  StartUsb();
  ASSERT_TRUE(ShownOn(form::kOtherTab, rc::kTestPrint));
  EXPECT_TRUE(Checked(rc::kOneSide));
  EXPECT_FALSE(ShownOn(form::kOtherTab, kLogOpen));
  PressAndAnswer(rc::kTestPrint, kTestPrintQuestion, IDOK);
  ASSERT_TRUE(Until([&] { return usb_->State().Diagnostics().size() == 1; }));

  ASSERT_TRUE(driver::Press(Window(), rc::kBothSides));
  PressAndAnswer(rc::kTestPrint, kTestPrintQuestion, IDOK);
  ASSERT_TRUE(Until([&] { return usb_->State().Diagnostics().size() == 2; }));
  // Cancel sends nothing.
  PressAndAnswer(rc::kTestPrint, kTestPrintQuestion, IDCANCEL);
  const auto runs = usb_->State().Diagnostics();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].FullPattern(), kPatternOneSide);
  EXPECT_EQ(runs[1].FullPattern(), kPatternBothSides);
  EXPECT_EQ(runs[1].type, kDiagnosticSelfTest);
  EXPECT_EQ(runs[1].count, 1);

  // Both sides stays checked while the tab is shown; showing the status tab and then this tab
  // again sets the choice back to one side.
  EXPECT_TRUE(Checked(rc::kBothSides));
  ASSERT_TRUE(ShownOn(form::kStatusTab, form::kStatusPrinters));
  ASSERT_TRUE(ShownOn(form::kOtherTab, rc::kTestPrint));
  EXPECT_TRUE(Checked(rc::kOneSide));
  EXPECT_FALSE(Checked(rc::kBothSides));
}

TEST_F(MaintenanceTabTest, ARefusedTestPrintIsToldWithItsReason) {
  StartUsb();
  // The sense set here makes the printer refuse; the box joins kTestPrintFailed, a line break,
  // "詳細：" and the sense's message, and the sense is cleared at the end so the printer answers
  // normally again.
  usb_->State().SetErrorSense(0x023A00);
  ASSERT_TRUE(ShownOn(form::kOtherTab, rc::kTestPrint));
  PressAndAnswer(rc::kTestPrint, kTestPrintQuestion, IDOK);
  const auto box = AwaitBox(std::u16string(kTestPrintFailed) + u"\r詳細：" + MessageOf(SenseError(0x023A00), 0));
  ASSERT_TRUE(box);
  driver::Press(box->handle, IDOK);
  usb_->State().SetErrorSense(0);
}

TEST_F(MaintenanceTabTest, AFirmwareFileArrivesAsBlocksOneAndZeroAndReassemblesEqual) {
  StartUsb();
  ASSERT_TRUE(ShownOn(form::kOtherTab, rc::kFirmwareStart));
  EXPECT_EQ(PathText(), u"C:\\ZK\\FW.PRF");
  PressAndAnswer(rc::kFirmwareStart, kFirmwareQuestion, IDOK);
  ExpectBox(kFirmwareDone);
  // The emulator recorded the block numbers in the order sent, 1 and then 0, and its reassembled
  // firmware equals the file's bytes.
  EXPECT_EQ(usb_->State().FirmwareBlockNumbers(), (std::vector<std::uint8_t>{1, 0}));
  EXPECT_EQ(usb_->State().Firmware(), firmware_);
}

TEST_F(MaintenanceTabTest, AFirmwareFileOfMoreThan255BlocksIsRefusedAsUnusable) {
  StartUsb();
  std::ofstream(programFolder_ / "BIG.PRF").put('x');
  // resize_file pads with zero bytes to one byte past 255 full blocks, so the file needs 256
  // blocks; the refusal comes before any block is sent, as the zero count shows.
  std::filesystem::resize_file(programFolder_ / "BIG.PRF", 255 * usbcmd::kFirmwareBlockData + 1);
  ASSERT_TRUE(ShownOn(form::kOtherTab, rc::kFirmwareStart));
  ASSERT_TRUE(driver::Type(Window(), kBrowser.path, u"C:\\ZK\\BIG.PRF"));
  PressAndAnswer(rc::kFirmwareStart, kFirmwareQuestion, IDOK);
  ExpectBox(std::u16string(kFirmwareFailed) + u"\r詳細：" + MessageOf(kLibraryFirmwareFile, 0));
  EXPECT_EQ(WriteBuffers(), 0u);
}

TEST_F(MaintenanceTabTest, ThePrinterAskingAgainThreeTimesCostsThreeWaitsAndTheFailureIsTold) {
  // Every offer of block 1 answered "becoming ready": the library sends it
  // its bounded number of times, each download try comes back "try again".
  emu::PrinterSetup setup;
  // A try sends block 1 once plus its bounded resends, so three tries need 3 * kSendsPerTry
  // refusals; with 2 resends, for example, that would be 9.
  constexpr std::uint32_t kSendsPerTry = usb::kFirmwareBlockResends + 1;
  for (std::uint32_t n = 1; n <= 3 * kSendsPerTry; ++n) setup.firmwareRefusals.push_back({1, n, 0x02D400});
  StartUsb(true, setup);
  ASSERT_TRUE(ShownOn(form::kOtherTab, rc::kFirmwareStart));
  // The time is read from the test's clock, which only moves as the waits move it, so the gap
  // below counts the waits themselves.
  const std::uint64_t before = CurrentClock().TickMs();
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
  PressAndAnswer(rc::kFirmwareStart, kFirmwareQuestion, IDOK);
  // The pointer as each wait between the tries finds it.
  bool hourglassSeen = false;
  std::optional<driver::DialogView> box;
  // While no failure box is up, the wait cursor is looked for; once the box is there the loop
  // ends.
  ASSERT_TRUE(Until([&] {
    box = Box(std::u16string(kFirmwareFailed) + u"\r詳細：" + MessageOf(kResultNotReadyD4, 0));
    if (!box && GetCursor() == LoadCursorW(nullptr, IDC_WAIT)) hourglassSeen = true;
    return box.has_value();
  }));
  EXPECT_TRUE(hourglassSeen);
  // The arrow again before the failure is told.
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
  // Three tries cost at least three waits of kWaitMs each, and no block was accepted, so the
  // emulator holds no firmware.
  EXPECT_GE(CurrentClock().TickMs() - before, 3u * form::kWaitMs);
  EXPECT_EQ(WriteBuffers(), 3 * kSendsPerTry);
  EXPECT_FALSE(usb_->State().Firmware());
  driver::Press(box->handle, IDOK);
}

TEST_F(MaintenanceTabTest, TheNameChecksSayWhatIsWrongAndSendNothing) {
  StartUsb();
  // The folder v.1 exists but holds no x, which gives kFileMissing, while A.B does not exist and
  // fw.dir is a folder; both of these are refused with no box.
  std::filesystem::create_directories(programFolder_ / "v.1");
  std::filesystem::create_directories(programFolder_ / "fw.dir");
  ASSERT_TRUE(ShownOn(form::kOtherTab, rc::kFirmwareStart));
  struct Case {
    std::u16string path;
    std::u16string_view message;  // none: refused without a word
  };
  for (const Case& c : {Case{u"", kNoFileGiven}, Case{u"   ", kNoFileGiven}, Case{u"C:\\ZK\\FW", kBadFileName},
                        Case{u"C:\\ZK\\FW.PR", kBadFileName}, Case{u" C:\\ZK\\FW.PRFX ", kBadFileName},
                        Case{u"C:\\ZK\\NONE.PRF", kFileMissing}, Case{u"C:\\ZK\\v.1\\x", kFileMissing},
                        Case{u"C:\\ZK\\A.B\\c", {}}, Case{u"C:\\ZK\\fw.dir", {}}}) {
    SCOPED_TRACE(text::Narrow(c.path));
    ASSERT_TRUE(driver::Type(Window(), kBrowser.path, c.path));
    PressAndAnswer(rc::kFirmwareStart, kFirmwareQuestion, IDOK);
    if (!c.message.empty()) ExpectBox(c.message);
    // Only the main window is left open before the next case, so a box from one case cannot be
    // taken for the next case's.
    ASSERT_TRUE(Until([&] { return driver::OpenDialogs().size() == 1; }));
  }
  EXPECT_EQ(WriteBuffers(), 0u);
  // Cancel sends nothing either.
  ASSERT_TRUE(driver::Type(Window(), kBrowser.path, u"C:\\ZK\\FW.PRF"));
  PressAndAnswer(rc::kFirmwareStart, kFirmwareQuestion, IDCANCEL);
  EXPECT_EQ(WriteBuffers(), 0u);
}

// The printer's adapter is absent, so each button goes straight to the no-printer box and asks no
// question.
TEST_F(MaintenanceTabTest, WithoutAPrinterTheButtonsSaySoAndAskNothing) {
  std::string problem;
  usb_ = emu::UsbPrinter::Start({.adapters = 1, .hostAdapter = 1}, problem);  // its adapter is not there
  ASSERT_TRUE(usb_) << problem;
  state_.usbLibraryPresent = true;
  Prepare(true);
  ASSERT_TRUE(StartForm(StartMode::kNormal));
  for (const int button : {rc::kTestPrint, rc::kFirmwareStart}) {
    ASSERT_TRUE(ShownOn(form::kOtherTab, button));
    ASSERT_TRUE(driver::Press(Window(), button));
    ExpectBox(form::kNoPrinterConnected);
  }
}

}  // namespace
}  // namespace zk::statmon
