// The record stream a document leaves in the spooler: which records, in
// which order, for which settings; write failures; a mismatching print
// processor; a device reset in the middle of a document.
#include <string>

#include "driver/graphics/core/drv_functions.h"
#include "driver/graphics/core/spool_output.h"
#include "driver/graphics/core/surface.h"
#include "driver_fixture.h"
#include "hooks/hooks_fixture.h"
#include "platform/osversion/osversion.h"

namespace zk::graphics::test {
namespace {

using spool::SpoolRecordType;

// Records as letters: J job header, S printer settings, E end of side,
// X end of job, D a data record.
std::string Letters(const std::vector<SpoolRecordType>& types) {
  // REC_PLANE_OVERLAY also maps to O. Any other type becomes '?', so an unexpected record shows up
  // in the string instead of being dropped.
  std::string letters;
  for (const auto type : types) {
    switch (type) {
      case SpoolRecordType::REC_JOB_HEADER: letters += 'J'; break;
      case SpoolRecordType::REC_PRINTER_SETTINGS: letters += 'S'; break;
      case SpoolRecordType::REC_END_OF_SIDE: letters += 'E'; break;
      case SpoolRecordType::REC_END_OF_JOB: letters += 'X'; break;
      case SpoolRecordType::REC_MAG_JIS: letters += 'D'; break;
      case SpoolRecordType::REC_PLANE_OVERLAY: letters += 'O'; break;
      default: letters += '?'; break;
    }
  }
  return letters;
}

// The settings one side of the card gets, copied into devmode.front or devmode.back by the tests.
struct Side {
  BYTE printMode;
  BYTE resinKUse;
  BYTE uvMode;
};

struct FlowCase {
  const char* name;
  BYTE sideMode;
  Side front;
  Side back;
  int pages;
  std::string records;
};

constexpr Side kYmck{3, 17, 16};         // one page a side
constexpr Side kYmckSeparateK{3, 64, 16};  // colour page and black page
constexpr Side kAllSeparate{19, 64, 64};   // colour, black and overlay pages

class RecordOrder : public DriverTest, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(RecordOrder, FollowsTheSidesAndPages) {
  const FlowCase& c = GetParam();
  auto settings = DefaultSettings();
  settings->devmode.job.sideMode = c.sideMode;
  // The loop pairs each side of the device mode with its row's Side, so front and back are set the
  // same way.
  for (auto [side, setup] : {std::pair{&settings->devmode.front, c.front}, std::pair{&settings->devmode.back, c.back}}) {
    side->printMode = setup.printMode;
    side->resinKUse = setup.resinKUse;
    side->uvMode = setup.uvMode;
  }
  // Laminate mode 2 gives every page its own S, so the count of S letters shows how a side was
  // split into pages.
  settings->devmode.printerSettings.laminateMode = 2;  // every separated page has a settings record
  UsePrinter(*settings);

  Device device(table_, printer_);
  ASSERT_TRUE(device.EnableSurface());
  device.StartDoc();
  for (int i = 0; i < c.pages; ++i) device.Page();
  EXPECT_TRUE(device.EndDoc());
  EXPECT_EQ(Letters(RecordTypes(device.Stream())), c.records);
}

// With kAllSeparate each side takes three pages (three S records and an O before its E), so 6
// pages make two sides. With 4 pages the second side has only one page, and EndDoc closes it with
// E. In side mode 32 the back's separate black page takes two pages (SS), so 6 pages alternate
// front, back, front, back. Printing off writes no S and one E a page. With no page the stream is
// empty, without even a job header.
INSTANTIATE_TEST_SUITE_P(
    Sides, RecordOrder,
    ::testing::Values(
        FlowCase{"OneSideOnePage", 16, kYmck, kYmck, 1, "JSEX"},
        FlowCase{"OneSideTwoCards", 16, kYmck, kYmck, 2, "JSESEX"},
        FlowCase{"ThreePagesASide", 16, kAllSeparate, kYmck, 6, "JSSSOESSSOEX"},
        FlowCase{"ThreePagesASideLeftOpen", 16, kAllSeparate, kYmck, 4, "JSSSOESEX"},
        FlowCase{"SeparateOverlayNeedsAnOverlayMode", 16, {3, 17, 64}, kYmck, 2, "JSESEX"},
        FlowCase{"BothSidesOnePageEach", 32, kYmck, kYmck, 2, "JSESEX"},
        FlowCase{"BothSidesBackWithBlackPage", 32, kYmck, kYmckSeparateK, 6, "JSESSESESSEX"},
        FlowCase{"BothSidesFrontOnly", 32, kYmck, kYmckSeparateK, 1, "JSEX"},
        FlowCase{"BothSidesBackLeftOpen", 32, kYmck, kYmckSeparateK, 2, "JSESEX"},
        FlowCase{"PrintingOff", 0, kAllSeparate, kAllSeparate, 2, "JEEX"},
        FlowCase{"NoPage", 16, kYmck, kYmck, 0, ""}),
    [](const auto& test) { return std::string(test.param.name); });

// A side mode the driver does not know is printing switched off: the stream
// is byte for byte the one of side mode 0, the job header included.
class UnknownSideMode : public DriverTest, public ::testing::WithParamInterface<BYTE> {
 protected:
  // Prints a fixed three-page job in the given side mode on a newly added printer, then deletes
  // the printer so the next call can add it again. Each page has black in its first 3000 bytes and
  // a data text written as a JIS record, so header, settings and data records are all compared.
  Bytes Print(BYTE sideMode) {
    auto settings = DefaultSettings();
    settings->devmode.job.sideMode = sideMode;
    settings->devmode.job.cardFlags = 0x01;  // reverse before ejection: header side mode + 1
    settings->devmode.job.magneticOption = 16;
    // Back is given the default front settings before front's print and UV modes are changed.
    settings->devmode.front = settings->devmode.back = settings->devmode.front;
    settings->devmode.front.printMode = 19;
    settings->devmode.front.uvMode = 17;
    settings->devmode.printerSettings.printerSettingsEnabled = 1;
    settings->devmode.printerSettings.kLevel = 5;
    settings->devmode.printerSettings.laminateMode = 2;
    AddCardPrinter({.settings = settings.get()});
    const HANDLE printer = OpenCardPrinter();
    Bytes stream;
    {
      // The device is destroyed at the end of this scope, while the printer handle it was built on
      // is still open.
      Device device(table_, printer);
      EXPECT_TRUE(device.EnableSurface());
      device.StartDoc();
      for (int page = 0; page < 3; ++page) {
        device.StartPage();
        const auto slice = SliceBytes(device.Pdev(), Slice::PageSlice);
        std::fill_n(slice.begin(), 3000, std::uint8_t{0});  // black ink, were the page separated
        TestText jis(u"~?0123", {10, 60});  // data text: a JIS record
        BRUSHOBJ fore = SolidBrush(0);
        POINTL origin{0, 0};
        EXPECT_TRUE(DrvTextOut(device.SurfaceObject(), jis.str.get(), jis.font.get(), nullptr, nullptr, nullptr,
                               &fore, nullptr, &origin, kCopyPen));
        device.SendPage();
      }
      EXPECT_TRUE(device.EndDoc());
      stream = device.Stream();
    }
    ClosePrinter(printer);
    EXPECT_EQ(spooler::DeletePrinter(kPrinterName), ERROR_SUCCESS);
    return stream;
  }
};

TEST_P(UnknownSideMode, WritesWhatPrintingSwitchedOffWrites) {
  const Bytes off = Print(spool::kSideModeNoPrinting);
  // With printing off, each page leaves its data record and an end of side, with no settings
  // record, even though printer settings are enabled.
  EXPECT_EQ(Letters(RecordTypes(off)), "JDEDEDEX");
  const Bytes unknown = Print(GetParam());
  EXPECT_EQ(unknown, off) << "side mode " << int{GetParam()};
}

INSTANTIATE_TEST_SUITE_P(Values, UnknownSideMode, ::testing::Values(BYTE{1}, BYTE{17}, BYTE{48}, BYTE{255}));

TEST_F(DriverTest, WithoutPrinterSettingsAPageWritesNoSettingsRecord) {
  UsePrinter();  // the defaults: the printer keeps every setting
  Device device(table_, printer_);
  ASSERT_TRUE(device.EnableSurface());
  device.StartDoc();
  device.Page();
  device.EndDoc();
  EXPECT_EQ(Letters(RecordTypes(device.Stream())), "JEX");
}

TEST_F(DriverTest, BandingCallsDrawTheOneBandAndEndThePage) {
  auto settings = DefaultSettings();
  settings->devmode.printerSettings.laminateMode = 2;
  UsePrinter(*settings);
  Device device(table_, printer_);
  ASSERT_TRUE(device.EnableSurface());
  device.StartDoc();
  device.StartPage();
  POINTL origin{7, 7};
  // The page is drawn as a single band: StartBanding moves the origin to 0,0 and NextBand answers
  // -1,-1, meaning there are no more bands.
  ASSERT_TRUE(DrvStartBanding(device.SurfaceObject(), &origin));
  EXPECT_EQ(origin.x, 0);
  EXPECT_EQ(origin.y, 0);
  ASSERT_TRUE(DrvNextBand(device.SurfaceObject(), &origin));
  EXPECT_EQ(origin.x, -1);
  EXPECT_EQ(origin.y, -1);
  // EndPagePrinter is called directly to end the page that banding drew.
  EndPagePrinter(printer_);
  device.EndDoc();
  // The page was ended once, and the job-start record written once.
  EXPECT_EQ(Letters(RecordTypes(device.Stream())), "JSEX");
}

TEST_F(DriverTest, TheJobHeaderCarriesTheJobsParameters) {
  auto settings = DefaultSettings();
  settings->devmode.options.copies = 3;
  settings->devmode.job.cardFlags = 0x13;
  settings->devmode.job.magneticOption = 16;
  UsePrinter(*settings);
  Device device(table_, printer_);
  ASSERT_TRUE(device.EnableSurface());
  device.StartDoc();
  device.Page();
  device.EndDoc();

  std::optional<spool::JobParameters> job;
  spool::ReadSpoolStream(device.Stream(), [&](const spool::SpoolRecordView& r) {
    if (r.header.type == SpoolRecordType::REC_JOB_HEADER) {
      // Only the payload's leading kJobParametersSize bytes are decoded, and the last job header
      // in the stream is the one kept.
      job = spool::DecodeJobParameters(r.payload.first<spool::kJobParametersSize>());
    }
  });
  ASSERT_TRUE(job.has_value());
  EXPECT_EQ(job->copies, 3u);
  EXPECT_EQ(job->sideMode, 17);
  EXPECT_EQ(job->magneticOption, 16);
  EXPECT_EQ(job->flags, 0x1001u);
}

// Stream() is expected to show only the second document: its own J, one E for each of its two
// pages, and X.
TEST_F(DriverTest, ASecondDocumentOnTheDeviceGetsItsOwnJobHeader) {
  UsePrinter();
  Device device(table_, printer_);
  ASSERT_TRUE(device.EnableSurface());
  device.StartDoc(u"first");
  device.Page();
  device.EndDoc();
  device.StartDoc(u"second");
  device.Page();
  device.Page();
  device.EndDoc();
  EXPECT_EQ(Letters(RecordTypes(device.Stream())), "JEEX");
}

TEST_F(DriverTest, AFailedWriteMutesTheDocumentAndTheNextStartsClean) {
  UsePrinter();
  // The job is cancelled inside the first page's records.
  spooler::SetJobFaults(kPrinterName, {.cancelAfterBytes = 30});
  Device device(table_, printer_);
  ASSERT_TRUE(device.EnableSurface());
  device.StartDoc(u"cancelled");
  device.Page();
  // After the cancellation DOC_WRITE_FAILED is set, and later pages and records write nothing. A
  // record of 100000 bytes is refused outright.
  EXPECT_TRUE(DocumentFlags(device.Pdev()) & DOC_WRITE_FAILED);
  device.Page();
  const Bytes big(100000, 1);
  EXPECT_FALSE(WriteSpoolRecord(device.Pdev(), SpoolRecordType::REC_MAG_JIS, big));
  // DrvEndDoc still returns TRUE while the spooler's EndDocPrinter fails, and by then the document
  // flags are clear, so the failure does not carry into the next document.
  EXPECT_TRUE(DrvEndDoc(device.SurfaceObject(), 0));
  EXPECT_FALSE(EndDocPrinter(printer_));
  EXPECT_EQ(DocumentFlags(device.Pdev()), 0u);

  spooler::ClearJobFaults();
  device.StartDoc(u"next");
  device.Page();
  EXPECT_TRUE(device.EndDoc());
  // With the faults cleared, the next document is written in full.
  EXPECT_EQ(Letters(RecordTypes(device.Stream())), "JEX");
}

TEST_F(DriverTest, PartialWritesDeliverTheWholeStream) {
  UsePrinter();
  // The spooler takes at most 777 bytes per write, so the driver has to loop over short writes.
  spooler::SetJobFaults(kPrinterName, {.maxBytesPerWrite = 777});
  Device device(table_, printer_);
  ASSERT_TRUE(device.EnableSurface());
  device.StartDoc();
  device.StartPage();
  // The payload is one byte more than the output buffer holds. Its bytes run 0 to 250 and repeat,
  // so a dropped or doubled chunk changes the record that is read back.
  Bytes payload(kOutputBufferSize + 1);
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(i % 251);
  EXPECT_TRUE(WriteSpoolRecord(device.Pdev(), SpoolRecordType::REC_MAG_JIS, payload));
  device.SendPage();
  EXPECT_TRUE(device.EndDoc());

  Bytes data;
  const Bytes stream = device.Stream();
  spool::ReadSpoolStream(stream, [&](const spool::SpoolRecordView& r) {
    if (r.header.type == SpoolRecordType::REC_MAG_JIS) data.assign(r.payload.begin(), r.payload.end());
  });
  EXPECT_EQ(Letters(RecordTypes(stream)), "JDEX");
  EXPECT_EQ(data, payload);
}

// --- The print processor's capabilities ----------------------------------------------

struct ProcessorCase {
  // One printer setup: its attributes and port, whether the print processor reports N-up
  // capabilities and at which level, and whether a mismatch is expected.
  const char* name;
  DWORD attributes;
  const char16_t* port;
  bool withValue;
  DWORD valueLevel;
  bool mismatch;
};

class ProcessorCheck : public DriverTest, public ::testing::WithParamInterface<ProcessorCase> {};

TEST_P(ProcessorCheck, DecidesWhatTheStreamCarries) {
  const ProcessorCase& c = GetParam();
  auto settings = DefaultSettings();
  // An N-up value of 4 is outside what the processor offers, so only setups that do not check the
  // processor avoid a mismatch.
  settings->devmode.options.nupValue = 4;  // left to the print processor, which offers 1 and 2
  settings->devmode.printerSettings.laminateMode = 2;
  CardPrinterSetup setup{.settings = settings.get(), .port = c.port, .attributes = c.attributes};
  if (c.withValue) setup.processorCaps = ProcessorCaps({1, 2}, 0, 999, c.valueLevel);
  UsePrinter(setup);

  Device device(table_, printer_);
  ASSERT_TRUE(device.EnableSurface());
  EXPECT_EQ(device.Pdev().processorMismatch != 0, c.mismatch);

  device.StartDoc();
  device.StartPage();
  const Bytes track(40, '5');
  EXPECT_TRUE(WriteSpoolRecord(device.Pdev(), SpoolRecordType::REC_MAG_JIS, track));
  device.SendPage();
  device.Page();
  EXPECT_TRUE(device.EndDoc());
  // On a mismatch the stream holds only the data record, with no job header, settings or ends.
  // Otherwise the data record comes right after the job header and before the first page's
  // settings record.
  EXPECT_EQ(Letters(RecordTypes(device.Stream())), c.mismatch ? "D" : "JDSESEX");
}

// Only a local printer on a named port that reports a level-1 capabilities value counts as a
// mismatch. The file: port, the raw-only and direct attributes, a missing value and a level-2
// value each avoid it.
INSTANTIATE_TEST_SUITE_P(
    Printers, ProcessorCheck,
    ::testing::Values(ProcessorCase{"NupNotOffered", PRINTER_ATTRIBUTE_LOCAL, u"ZK-710N Port1", true, 1, true},
                      ProcessorCase{"FilePort", PRINTER_ATTRIBUTE_LOCAL, u"file:", true, 1, false},
                      ProcessorCase{"RawOnly", PRINTER_ATTRIBUTE_RAW_ONLY, u"ZK-710N Port1", true, 1, false},
                      ProcessorCase{"Direct", PRINTER_ATTRIBUTE_DIRECT, u"ZK-710N Port1", true, 1, false},
                      ProcessorCase{"NoValue", PRINTER_ATTRIBUTE_LOCAL, u"ZK-710N Port1", false, 1, false},
                      ProcessorCase{"ValueOfLevelTwo", PRINTER_ATTRIBUTE_LOCAL, u"ZK-710N Port1", true, 2, false}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(DriverTest, NupOneUpAskedOfTheProcessorIsNoMismatch) {
  auto settings = DefaultSettings();
  settings->devmode.options.nupValue = 4;
  // The public device mode asks for one-up, so N-up value 4 is not checked against the processor's
  // 1 and 2.
  settings->devmode.pub.dmNup = settings::DMNUP_ONEUP;
  UsePrinter(CardPrinterSetup{.settings = settings.get(), .processorCaps = ProcessorCaps({1, 2}, 0, 999)});
  Device device(table_, printer_);
  ASSERT_TRUE(device.EnableSurface());
  EXPECT_EQ(device.Pdev().processorMismatch, 0);
}

// --- A device reset in the middle of a document -----------------------------------------

TEST_F(DriverTest, AResetDeviceContinuesTheDocumentWithoutASecondJobHeader) {
  auto settings = DefaultSettings();
  settings->devmode.printerSettings.laminateMode = 2;
  UsePrinter(*settings);

  auto first = std::make_unique<Device>(table_, printer_);
  ASSERT_TRUE(first->EnableSurface());
  const DWORD job = first->StartDoc(u"reset document");
  first->Page();
  // The first device has one page done and a second page started but not sent.
  first->StartPage();  // a page open when the application changes its device mode

  Device second(table_, printer_);
  ASSERT_TRUE(second.EnableSurface());
  // DrvResetPDEV carries the page number, job id, document name and output name to the new device
  // and restarts its page counter at 0.
  ASSERT_TRUE(DrvResetPDEV(first->Dhpdev(), second.Dhpdev()));
  EXPECT_EQ(second.Pdev().pageNumber, 2u);
  EXPECT_EQ(second.Pdev().pageCounter, 0u);
  EXPECT_EQ(second.Pdev().jobId, job);
  EXPECT_EQ(second.Pdev().documentName, u"reset document");
  EXPECT_EQ(second.Pdev().outputName, u"FILE:");
  // The old device is disabled and released before the new one draws.
  first->Disable();
  first.reset();

  // The page goes on on the new device.
  second.StartPage();
  second.SendPage();
  // The document is ended through the DDI and the spooler directly, and the stream is read by the
  // job id that the first device's StartDoc returned.
  EXPECT_TRUE(DrvEndDoc(second.SurfaceObject(), 0));
  EXPECT_TRUE(EndDocPrinter(printer_));
  // Page 2 ended its side on the old device; page 3 is the new device's.
  EXPECT_EQ(Letters(RecordTypes(SpoolFileOf(job))), "JSEESEX");
}

TEST_F(DriverTest, OnWindows2000TheDocumentNameComesFromTheJob) {
  // On version 5.0 the name passed to StartDocPrinterW before DrvStartDoc is used, and the name
  // DrvStartDoc receives is ignored.
  ASSERT_TRUE(os::SetOsVersion({.major = 5, .minor = 0, .build = 2195}));
  UsePrinter();
  Device device(table_, printer_);
  ASSERT_TRUE(device.EnableSurface());
  DOC_INFO_1W info{const_cast<WCHAR*>(u"Spooled name"), nullptr, nullptr};
  const DWORD job = StartDocPrinterW(printer_, 1, reinterpret_cast<BYTE*>(&info));
  ASSERT_NE(job, 0u);
  ASSERT_TRUE(DrvStartDoc(device.SurfaceObject(), const_cast<WCHAR*>(u"Given name"), job));
  EXPECT_EQ(device.Pdev().documentName, u"Spooled name");
  EXPECT_TRUE(DrvEndDoc(device.SurfaceObject(), 0));
  EndDocPrinter(printer_);
}

TEST_F(DriverTest, AfterWindows2000TheGivenDocumentNameIsKept) {
  // On later versions the name passed to DrvStartDoc is the one kept.
  UsePrinter();
  Device device(table_, printer_);
  ASSERT_TRUE(device.EnableSurface());
  device.StartDoc(u"Given name");
  EXPECT_EQ(device.Pdev().documentName, u"Given name");
  device.EndDoc();
}

}  // namespace
}  // namespace zk::graphics::test
