// The driver's escapes as an application calls them: ExtEscape on a DC of
// the card printer, the data records in the job's spool stream, the job
// settings read and changed through escape 9100, and the port address from
// the spooler's and the monitors' keys.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "driver/graphics/core/drv_functions.h"
#include "escape_fixture.h"
#include "platform/spooler/monitor_host.h"
#include "portmon/monitor/port_property.h"

namespace zk::graphics::test {
namespace {

using Rt = spool::SpoolRecordType;

// A record reduced to what the tests compare: its type and a copy of its payload, with defaulted
// equality so whole lists can be compared.
struct Record {
  Rt type;
  Bytes payload;
  friend bool operator==(const Record&, const Record&) = default;
};

// Every record of the stream, in stream order; each payload is copied out of the view so the list
// stands on its own after the callback.
std::vector<Record> Records(const Bytes& stream) {
  std::vector<Record> records;
  spool::ReadSpoolStream(
      stream, [&](const spool::SpoolRecordView& r) { records.push_back({r.header.type, Bytes(r.payload.begin(), r.payload.end())}); },
      spool::FirstRecordRule::kAny);
  return records;
}

std::vector<Record> DataRecords(const Bytes& stream) {
  auto records = Records(stream);
  // FindSpoolRecordType's result is dereferenced, so every type in the stream must be one the
  // table knows.
  std::erase_if(records, [](const Record& r) { return spool::FindSpoolRecordType(r.type)->kind != spool::RecordKind::kData; });
  return records;
}

// 200 bytes that tell the escapes apart.
Bytes PayloadOf(std::uint32_t escape) {
  // Byte i is (escape * 7 + i) mod 256; for 9020 that is 63140 mod 256 = 164, so the payload runs
  // 164, 165, and so on, and each escape's first byte differs from the next escape's by 7.
  Bytes payload(200);
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(escape * 7 + i);
  return payload;
}

// --- The query ------------------------------------------------------------------

TEST_F(EscapeTest, TheQueryAnswersForEveryEscapeTheDriverTakesWhateverTheJobsOptions) {
  // Both options off, to show the query answer does not depend on them.
  settings_->devmode.job.magneticOption = 0;
  settings_->devmode.job.icOption = 0;
  OpenDc();
  for (std::uint32_t escape : {8u, 17u, 9010u, 9011u, 9020u, 9021u, 9022u, 9023u, 9024u, 9025u, 9026u, 9027u, 9030u,
                               9100u, 9200u, 9300u}) {
    EXPECT_EQ(Query(escape), 1) << escape;
  }
  // Numbers just beside the supported ones, such as 9101, 9201 and 9301, answer 0.
  for (std::uint32_t escape : {0u, 19u, 20u, 9000u, 9012u, 9028u, 9101u, 9201u, 9301u}) {
    EXPECT_EQ(Query(escape), 0) << escape;
  }
}

// --- Data escapes -------------------------------------------------------------------

struct DataCase {
  BYTE magneticOption;
  BYTE icOption;
  // Only membership in this list is checked; the expected records take their order from
  // kDataEscapes.
  std::vector<std::uint32_t> written;  // the escapes that write their record, in call order
};

class DataEscapes : public EscapeTest, public ::testing::WithParamInterface<DataCase> {};

TEST_P(DataEscapes, WriteTheirInputWholeOnlyWhenTheJobsOptionAllowsTheRecord) {
  const DataCase& c = GetParam();
  settings_->devmode.job.magneticOption = c.magneticOption;
  settings_->devmode.job.icOption = c.icOption;
  settings_->devmode.printerSettings.inlineType = 3;  // the text forms' option; the escapes do not read it
  OpenDc();

  std::vector<Record> expected;
  const Bytes stream = PrintPage([&] {
    // Every data escape is called in table order, each with its own payload, so a record written
    // under the wrong type or for the wrong escape shows in the comparison.
    for (const DataEscape& e : kDataEscapes) {
      const bool writes = std::find(c.written.begin(), c.written.end(), e.escape) != c.written.end();
      // The query answers 1 even for an escape whose write the options then refuse.
      EXPECT_EQ(Query(e.escape), 1) << e.escape;
      // 1 when the record is written, 0 when refused; the caller gets no other sign of refusal.
      EXPECT_EQ(Escape(e.escape, PayloadOf(e.escape)).result, writes ? 1 : 0) << e.escape;
      if (writes) expected.push_back({e.type, PayloadOf(e.escape)});
    }
  });
  // Only data records are compared, so the job's header and page records do not enter the
  // expectation.
  EXPECT_EQ(DataRecords(stream), expected);
}

// The escapes magneticOption 16 or 17 lets through, per the cases below.
const std::vector<std::uint32_t> kMagnetic{9020, 9021, 9022, 9023, 9024, 9025, 9026, 9027, 9030};

std::vector<std::uint32_t> Join(std::vector<std::uint32_t> a, const std::vector<std::uint32_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Traced from the cases: icOption 32 writes 9010, 17 writes 9011, 49 writes both; 9300 is written
// in every case, even with both options 0.
INSTANTIATE_TEST_SUITE_P(
    Options, DataEscapes,
    ::testing::Values(
        // IC off: 9010 is offered by the query but writes nothing.
        DataCase{16, 0, Join(kMagnetic, {9300})},
        DataCase{0, 32, {9010, 9300}},
        DataCase{17, 17, Join(Join({9011}, kMagnetic), {9300})},
        DataCase{0, 49, {9010, 9011, 9300}},
        DataCase{0, 0, {9300}}),
    [](const ::testing::TestParamInfo<DataCase>& p) {
      // Names such as "Magnetic17Ic17"; each pair appears once, so the names are unique.
      return "Magnetic" + std::to_string(p.param.magneticOption) + "Ic" + std::to_string(p.param.icOption);
    });

TEST_F(EscapeTest, ADataEscapeWithoutInputWritesNothing) {
  // The option allows the magnetic record, so the zero result comes from the empty input alone.
  settings_->devmode.job.magneticOption = 16;
  OpenDc();
  const Bytes stream = PrintPage([&] {
    // With empty input the helper passes a null pointer and a size of 0.
    EXPECT_EQ(Escape(ESC_MAG_JIS, {}).result, 0);
    EXPECT_EQ(Escape(ESC_USER_HOOK, {}).result, 0);
  });
  EXPECT_TRUE(DataRecords(stream).empty());
}

// An escape's input goes into its record whole, up to the bound the port
// monitors' parser puts on a data record (the size of a plane); a larger one
// is refused rather than written as a record the monitor would reject.
TEST_F(EscapeTest, ADataEscapeUpToTheDataRecordBoundIsWrittenWhole) {
  OpenDc();
  // Exactly kMaxDataPayload bytes with a pattern of i * 31 mod 256, so a cut or reordered copy
  // would not compare equal.
  Bytes largest(spool::kMaxDataPayload);
  for (std::size_t i = 0; i < largest.size(); ++i) largest[i] = static_cast<std::uint8_t>(i * 31);
  Bytes tooLarge(spool::kMaxDataPayload + 1, 0x5A);
  const Bytes stream = PrintPage([&] {
    // The oversized call comes first, so any part of it written would show as an extra record
    // before the largest one.
    EXPECT_EQ(Escape(ESC_USER_HOOK, tooLarge).result, 0);
    EXPECT_EQ(Escape(ESC_USER_HOOK, largest).result, 1);
  });
  // One record only: the refused escape left nothing in the stream.
  EXPECT_EQ(DataRecords(stream), (std::vector<Record>{{Rt::REC_USER_HOOK, largest}}));
}

// A data escape outside a document: the spooler takes no bytes there, so
// the escape fails, and the next document carries its own records only.
struct OutsideCase {
  const char* name;
  // An empty document is printed first, so the escape falls between two documents.
  bool afterADocument;  // else before the first
  // Sizes of kOutputBufferSize and one more are tried too, so the refusal does not depend on how
  // the input compares with the driver's output buffer.
  std::size_t payload;
};

class DataEscapeOutsideADocument : public EscapeTest, public ::testing::WithParamInterface<OutsideCase> {};

TEST_P(DataEscapeOutsideADocument, FailsAndTheNextDocumentStartsClean) {
  const OutsideCase& c = GetParam();
  settings_->devmode.job.magneticOption = 16;
  OpenDc();
  if (c.afterADocument) PrintPage([] {});
  // No job is open, so the escape must answer 0 whatever its size.
  EXPECT_EQ(Escape(ESC_MAG_JIS, Bytes(c.payload, 0x11)).result, 0);

  // Inside the next document the same escape writes normally.
  const Bytes stream = PrintPage([&] { EXPECT_EQ(Escape(ESC_MAG_JIS, PayloadOf(ESC_MAG_JIS)).result, 1); });
  const auto records = Records(stream);
  ASSERT_FALSE(records.empty());
  // The stream still opens with the job header and closes with the end-of-job record, so no bytes
  // of the refused escape ended up before the header.
  EXPECT_EQ(records.front().type, Rt::REC_JOB_HEADER);
  EXPECT_EQ(records.back().type, Rt::REC_END_OF_JOB);
  EXPECT_EQ(DataRecords(stream), (std::vector<Record>{{Rt::REC_MAG_JIS, PayloadOf(ESC_MAG_JIS)}}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DataEscapeOutsideADocument,
    ::testing::Values(OutsideCase{"SmallBeforeTheFirstDocument", false, 200},
                      OutsideCase{"SmallBetweenDocuments", true, 200},
                      OutsideCase{"BufferSizeBetweenDocuments", true, kOutputBufferSize},
                      OutsideCase{"LargerThanTheBufferBetweenDocuments", true, kOutputBufferSize + 1}),
    [](const ::testing::TestParamInfo<OutsideCase>& p) { return std::string(p.param.name); });

// --- Escape 9100: get ---------------------------------------------------------------------

Bytes Reply(std::initializer_list<int> bytes) {
  // Each int is cut to its low byte, which lets requests mix characters like 'G' with plain
  // numbers.
  Bytes out;
  for (int b : bytes) out.push_back(static_cast<std::uint8_t>(b));
  return out;
}

// The first `n` bytes of an answer's output.
Bytes Head(const EscapeAnswer& a, std::size_t n) { return Bytes(a.output.begin(), a.output.begin() + static_cast<std::ptrdiff_t>(n)); }

// Copies and orientation are set in every copy of the settings that holds them, so the test does
// not depend on which copy the item reads.
TEST_F(EscapeTest, AGetReadsEveryItemOfTheDevicesRecord) {
  auto& dm = settings_->devmode;
  dm.pub.dmCopies = 3;
  dm.options.copies = 3;
  dm.pub.dmOrientation = 1;
  dm.options.orientation = 1;
  dm.job.orientation = 1;
  dm.job.sideMode = 32;
  dm.job.cardFlags = 0x10 | 0x02;  // the back side first; turn the card over after loading
  dm.front.printMode = 19;
  dm.back.printMode = 2;
  dm.front.resinKUse = 33;
  dm.back.resinKUse = 64;
  dm.front.rotate180 = 1;
  dm.back.rotate180 = 0;
  dm.job.magneticOption = 17;
  dm.job.icOption = 48;
  OpenDc();

  // Traced from the settings above: 0x0201 gives 33, sideMode 32 plus 1 for the back-first flag;
  // 0x0103 gives 2, cardFlags 0x12 masked to its low four bits.
  const std::map<std::uint16_t, std::uint32_t> expected{
      {0x0101, 3},  {0x0102, 1},  {0x0103, 2},  {0x0201, 33}, {0x0202, 19}, {0x0203, 2},  {0x0204, 33},
      {0x0205, 64}, {0x0206, 1},  {0x0207, 0},  {0x0301, 17}, {0x0302, 48},
  };
  for (const auto& [item, value] : expected) {
    const auto a = Get(item, 9);
    EXPECT_EQ(a.result, 1);
    // The reply is status 0, the item in two bytes high first, the length 4 in two bytes, then the
    // value big-endian in bytes 5 to 8; nine bytes in all.
    Bytes reply{0x00, static_cast<std::uint8_t>(item >> 8), static_cast<std::uint8_t>(item), 0x00, 0x04, 0, 0, 0, 0};
    be::Store<std::uint32_t>(reply, 5, value);
    EXPECT_EQ(a.output, reply) << std::hex << item;
  }
  // Item 0x0201 with sideMode 32 and the back-side-first bit, byte by byte.
  EXPECT_EQ(Get(0x0201, 9).output, Reply({0x00, 0x02, 0x01, 0x00, 0x04, 0x00, 0x00, 0x00, 0x21}));
}

TEST_F(EscapeTest, AGetReportsAnUnknownItemAShortOutputAndABadRequestInItsReply) {
  OpenDc();
  // 5 output bytes: too few for the value; the reply says how many it needs.
  auto a = Get(0x0101, 5);
  EXPECT_EQ(a.result, 1);
  EXPECT_EQ(a.output, Reply({0xFF, 0x09, 0x02, 0x00, 0x04}));
  // Eight bytes is still one short of the nine a value needs; only the five-byte error header is
  // written.
  a = Get(0x0101, 8);
  EXPECT_EQ(Head(a, 5), Reply({0xFF, 0x09, 0x02, 0x00, 0x04}));
  EXPECT_EQ(a.output[5], kUntouched);

  // Neighbours of known items: 0x0104 and 0x0208 sit just past their groups' last items, 0x0902
  // beside the address item, plus 0x0000 and 0x0100. Each gets code 0x01 with length 0.
  for (std::uint16_t item : {0x0000, 0x0100, 0x0104, 0x0208, 0x0303, 0x0902}) {
    a = Get(item, 9);
    EXPECT_EQ(a.result, 1);
    EXPECT_EQ(Head(a, 5), Reply({0xFF, 0x09, 0x01, 0x00, 0x00})) << std::hex << item;
    EXPECT_EQ(a.output[5], kUntouched);
  }
  // An operation other than 'G' or 'S', and an input shorter than a get.
  a = Escape(ESC_DEVICE_SETTING, Reply({'g', 0x01, 0x01}), 9);
  EXPECT_EQ(Head(a, 5), Reply({0xFF, 0x09, 0x01, 0x00, 0x00}));
  a = Escape(ESC_DEVICE_SETTING, Reply({'G', 0x01}), 9);
  EXPECT_EQ(Head(a, 5), Reply({0xFF, 0x09, 0x01, 0x00, 0x00}));
  // No input at all.
  a = Escape(ESC_DEVICE_SETTING, {}, 5);
  EXPECT_EQ(a.result, 1);
  EXPECT_EQ(a.output, Reply({0xFF, 0x09, 0x01, 0x00, 0x00}));

  // Fewer than 5 output bytes, or none: answered, nothing written.
  a = Get(0x0101, 4);
  EXPECT_EQ(a.result, 1);
  EXPECT_EQ(a.output, Bytes(4, kUntouched));
  EXPECT_EQ(Get(0x0101, 0).result, 1);
}

// --- Escape 9100: set ---------------------------------------------------------------------

struct SetCase {
  std::uint16_t item;
  std::uint32_t value;
  bool accepted;
};

class SettingSets : public EscapeTest, public ::testing::WithParamInterface<SetCase> {};

TEST_P(SettingSets, TakeOnlyTheItemsValuesAndAGetReadsThemBack) {
  const SetCase& c = GetParam();
  OpenDc();
  // The value before the set, read from bytes 5 to 8 of a nine-byte get.
  const std::uint32_t before = be::Load<std::uint32_t>(Get(c.item, 9).output, 5);
  const auto a = Set(c.item, c.value);
  EXPECT_EQ(a.result, 1);
  // An accepted set answers five zero bytes; a refused one gets the unknown-item reply.
  EXPECT_EQ(a.output, c.accepted ? Reply({0, 0, 0, 0, 0}) : Reply({0xFF, 0x09, 0x01, 0x00, 0x00}));
  // A refused set leaves the item's value as it was.
  EXPECT_EQ(be::Load<std::uint32_t>(Get(c.item, 9).output, 5), c.accepted ? c.value : before);
}

// Traced from the cases: copies take 1 to 999; orientation takes 2 but not 3; 0x0103 takes 3 but
// not 4; 0x0201 takes 0 and 16 but not 17; 0x0901, which a get answers, cannot be set; 0x0A01 is
// unknown. 0x10005 is refused though its low 16 bits are 5.
INSTANTIATE_TEST_SUITE_P(
    Items, SettingSets,
    ::testing::Values(SetCase{0x0101, 999, true}, SetCase{0x0101, 1000, false}, SetCase{0x0101, 0, false},
                      SetCase{0x0101, 0x10005, false}, SetCase{0x0102, 2, true}, SetCase{0x0102, 3, false},
                      SetCase{0x0103, 3, true}, SetCase{0x0103, 4, false}, SetCase{0x0201, 16, true},
                      SetCase{0x0201, 0, true}, SetCase{0x0201, 17, false}, SetCase{0x0202, 18, true},
                      SetCase{0x0203, 4, false}, SetCase{0x0204, 64, true}, SetCase{0x0205, 65, false},
                      SetCase{0x0206, 1, true}, SetCase{0x0207, 2, false}, SetCase{0x0301, 17, true},
                      // The whole value is compared, not its low byte.
                      SetCase{0x0301, 0x110, false}, SetCase{0x0302, 49, true}, SetCase{0x0302, 18, false},
                      SetCase{0x0901, 1, false}, SetCase{0x0A01, 1, false}),
    [](const ::testing::TestParamInfo<SetCase>& p) {
      // Names like "Item0101To999"; the longest is about 20 characters, well inside the buffer.
      char name[40];
      std::snprintf(name, sizeof name, "Item%04XTo%u", p.param.item, p.param.value);
      return std::string(name);
    });

TEST_F(EscapeTest, SideMode33SetsBothSidesWithTheBackFirstAndTheBitOutlivesASetTo32) {
  // Card flags start at 0x01, which the 0x0103 get below must still see after the side-mode sets.
  settings_->devmode.job.cardFlags = 0x01;
  OpenDc();
  EXPECT_EQ(Set(0x0201, 33).output, Reply({0, 0, 0, 0, 0}));
  EXPECT_EQ(Get(0x0201, 9).output[8], 33);
  // Setting 32 does not clear the back-first flag that the 33 set left, so the get still reads 33.
  EXPECT_EQ(Set(0x0201, 32).output, Reply({0, 0, 0, 0, 0}));
  EXPECT_EQ(Get(0x0201, 9).output[8], 33);
  // The card flags' own item sees the low four bits only and keeps the rest.
  EXPECT_EQ(Get(0x0103, 9).output[8], 0x01);
  // A set of 0x0103 changes only the low four bits; the back-first flag kept outside them still
  // makes 0x0201 read 33.
  EXPECT_EQ(Set(0x0103, 2).output, Reply({0, 0, 0, 0, 0}));
  EXPECT_EQ(Get(0x0201, 9).output[8], 33);
  // A set to 16 does clear that flag, so the item reads 16.
  EXPECT_EQ(Set(0x0201, 16).output, Reply({0, 0, 0, 0, 0}));
  EXPECT_EQ(Get(0x0201, 9).output[8], 16);
}

TEST_F(EscapeTest, ASetShorterThanNineBytesIsRefused) {
  OpenDc();
  const auto request = EncodeDeviceSettingRequest({.operation = kSettingSet, .item = 0x0101, .value = 5});
  // A set needs nine bytes; the request is cut by one, and the copy count keeps its default of 1.
  const auto a = Escape(ESC_DEVICE_SETTING, Bytes(request.begin(), request.end() - 1), 5);
  EXPECT_EQ(a.output, Reply({0xFF, 0x09, 0x01, 0x00, 0x00}));
  EXPECT_EQ(Get(0x0101, 9).output[8], 1);
}

// The copy count set before the first page reaches the job-start record; a
// refused one changes nothing.
TEST_F(EscapeTest, CopiesSetBeforeTheFirstPageReachTheJobStartRecord) {
  OpenDc();
  const DOCINFOW doc{sizeof(DOCINFOW), u"Copies", nullptr, nullptr, 0};
  const INT job = StartDocW(dc_, &doc);
  ASSERT_GT(job, 0);
  // Both sets come after StartDocW and before the first page; the refused 1000 must not disturb
  // the accepted 5 that follows.
  EXPECT_EQ(Set(0x0101, 1000).output, Reply({0xFF, 0x09, 0x01, 0x00, 0x00}));
  EXPECT_EQ(Set(0x0101, 5).output, Reply({0x00, 0x00, 0x00, 0x00, 0x00}));
  EXPECT_GT(StartPage(dc_), 0);
  EXPECT_GT(EndPage(dc_), 0);
  EXPECT_GT(EndDoc(dc_), 0);
  const auto records = Records(SpoolFileOf(static_cast<DWORD>(job)));
  ASSERT_FALSE(records.empty());
  ASSERT_EQ(records.front().type, Rt::REC_JOB_HEADER);
  // The span constructor assumes the header's payload holds at least kJobParametersSize bytes.
  const auto params = spool::DecodeJobParameters(
      std::span<const std::uint8_t, spool::kJobParametersSize>(records.front().payload.data(), spool::kJobParametersSize));
  EXPECT_EQ(params.copies, 5u);
}

// A magnetic option switched on by the escape applies to the next data escape.
TEST_F(EscapeTest, AnOptionSetByTheEscapeAppliesToTheNextDataEscape) {
  settings_->devmode.job.magneticOption = 0;
  OpenDc();
  const Bytes stream = PrintPage([&] {
    // With the option off, the first track write is refused and leaves no record.
    EXPECT_EQ(Escape(ESC_MAG_TRACK2, BytesOf("1234")).result, 0);
    EXPECT_EQ(Set(0x0301, 16).output, Reply({0, 0, 0, 0, 0}));
    // The option set through 9100 takes effect within the same page, so the second write passes.
    EXPECT_EQ(Escape(ESC_MAG_TRACK2, BytesOf("5678")).result, 1);
  });
  EXPECT_EQ(DataRecords(stream), (std::vector<Record>{{Rt::REC_MAG_TRACK2, BytesOf("5678")}}));
}

// --- Escape 9100: the port address ------------------------------------------------------------------

struct UsbAddressCase {
  std::uint8_t scsiId;
  Bytes reply;
};

class UsbPortAddress : public EscapeTest, public ::testing::WithParamInterface<UsbAddressCase> {};

TEST_P(UsbPortAddress, IsTheHostAdapterAndTargetOfAdapterZeroOnly) {
  OpenDc(UsbPort(GetParam().scsiId));
  const auto a = Get(0x0901, 16);
  EXPECT_EQ(a.result, 1);
  // Only the reply's own length is compared; the rest of the 16-byte output is not checked.
  EXPECT_EQ(Head(a, GetParam().reply.size()), GetParam().reply);
}

// An address reply is status 0, item 0x0901, length 3, then kind 0x01 followed by 0x00 and the
// ScsiId's target; the no-address reply is 0xFF, 0x00, 0xFF, 0x00, 0x00. ScsiId 15 also gets no
// address.
INSTANTIATE_TEST_SUITE_P(ScsiIds, UsbPortAddress,
                         ::testing::Values(UsbAddressCase{3, Reply({0x00, 0x09, 0x01, 0x00, 0x03, 0x01, 0x00, 0x03})},
                                           UsbAddressCase{0, Reply({0x00, 0x09, 0x01, 0x00, 0x03, 0x01, 0x00, 0x00})},
                                           UsbAddressCase{14, Reply({0x00, 0x09, 0x01, 0x00, 0x03, 0x01, 0x00, 0x0E})},
                                           // Host adapter 1 counts as no address.
                                           UsbAddressCase{0x13, Reply({0xFF, 0x00, 0xFF, 0x00, 0x00})},
                                           UsbAddressCase{15, Reply({0xFF, 0x00, 0xFF, 0x00, 0x00})}),
                         [](const ::testing::TestParamInfo<UsbAddressCase>& p) {
                           return "ScsiId" + std::to_string(p.param.scsiId);
                         });

TEST_F(EscapeTest, APortAddressNeedsRoomForItsWholeBlock) {
  OpenDc(UsbPort(5));
  // Seven bytes is one short of the eight-byte block: code 0x02 with the length 3 it needs, and
  // bytes 5 and 6 left untouched. Eight fits exactly.
  EXPECT_EQ(Get(0x0901, 7).output, Reply({0xFF, 0x09, 0x02, 0x00, 0x03, kUntouched, kUntouched}));
  EXPECT_EQ(Get(0x0901, 8).output, Reply({0x00, 0x09, 0x01, 0x00, 0x03, 0x01, 0x00, 0x05}));
}

TEST_F(EscapeTest, APortOfNoMonitorHasNoAddress) {
  // LPT1: is not under any monitor's ports key, so there is nothing to read.
  OpenDc(u"LPT1:");
  EXPECT_EQ(Head(Get(0x0901, 16), 6), Reply({0xFF, 0x00, 0xFF, 0x00, 0x00, kUntouched}));
}

// This system's TCP/IP monitor keeps its printer's address as "IP", which
// the item does not read: its ports answer "no address".
TEST_F(EscapeTest, APortOfThisSystemsTcpIpMonitorHasNoAddress) {
  // The port is added the way the monitor's own tools add one, through XcvData's "AddPort", with
  // an IPv4 address in the port property.
  const std::u16string monitor(product::CurrentBuild().tcpIp.monitorName);
  ASSERT_EQ(spooler::AddMonitor(monitor, u"C:\\Windows\\System32\\" +
                                             std::u16string(product::CurrentBuild().files.tcpIpMonitor) + u".DLL"),
            ERROR_SUCCESS);
  portmon::PortProperty property;
  property.SetPortType(static_cast<std::uint32_t>(portmon::PortType::kPrinter));
  property.SetIpv4(0x7F000002);
  const auto config = portmon::EncodeXcvPortConfig({u"ZK710_1", property});
  ASSERT_TRUE(config.has_value());
  Bytes input(config->begin(), config->end());
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  HANDLE xcv = nullptr;
  ASSERT_TRUE(OpenPrinterW((u",XcvMonitor " + monitor).c_str(), &xcv, &defaults));
  DWORD needed = 0;
  // Starts at a nonzero value, so a call that never writes status fails the check below.
  DWORD status = 1;
  EXPECT_TRUE(XcvDataW(xcv, u"AddPort", input.data(), static_cast<DWORD>(input.size()), nullptr, 0, &needed, &status));
  ClosePrinter(xcv);
  ASSERT_EQ(status, ERROR_SUCCESS);

  OpenDc(u"ZK710_1");
  EXPECT_EQ(Head(Get(0x0901, 32), 6), Reply({0xFF, 0x00, 0xFF, 0x00, 0x00, kUntouched}));
}

// A TCP/IP port whose monitor keeps the address the way the item reads it.
TEST_F(EscapeTest, ANetworkAddressIsReportedFromTheKindAndAddressValues) {
  const std::u16string monitor(product::CurrentBuild().tcpIp.monitorName);
  Bytes address(16);
  for (std::size_t i = 0; i < address.size(); ++i) address[i] = static_cast<std::uint8_t>(0xA0 + i);
  // Kind 0 with four address bytes for NET4, kind 1 with sixteen for NET6.
  WritePortValue(monitor, u"NET4", portvalues::kAddressKindValue, {0});
  WritePortValue(monitor, u"NET4", portvalues::kAddressValue, Reply({127, 0, 0, 2}));
  WritePortValue(monitor, u"NET6", portvalues::kAddressKindValue, {1});
  WritePortValue(monitor, u"NET6", portvalues::kAddressValue, address);

  OpenDc(u"NET4");
  // Kind value 0 is reported as 0x02; the length 5 counts the kind byte plus the four address
  // bytes.
  EXPECT_EQ(Get(0x0901, 10).output, Reply({0x00, 0x09, 0x01, 0x00, 0x05, 0x02, 127, 0, 0, 2}));
  // The printer is deleted and the DC dropped so OpenDc can add the printer again on the other
  // port; dc_ is nulled so TearDown does not delete it a second time.
  ASSERT_EQ(spooler::DeletePrinter(kPrinterName), ERROR_SUCCESS);
  DeleteDC(dc_);
  dc_ = nullptr;

  OpenDc(u"NET6");
  auto a = Get(0x0901, 22);
  // Kind value 1 is reported as 0x03; the length 0x11 is the kind byte plus sixteen address bytes,
  // 22 bytes in all.
  Bytes expected = Reply({0x00, 0x09, 0x01, 0x00, 0x11, 0x03});
  expected.insert(expected.end(), address.begin(), address.end());
  EXPECT_EQ(a.output, expected);
  // One byte short of the 22: code 0x02 with the needed length, the sixth byte untouched.
  a = Get(0x0901, 21);
  EXPECT_EQ(Head(a, 6), Reply({0xFF, 0x09, 0x02, 0x00, 0x11, kUntouched}));
}

// --- Escape 9100: orientation, on the driver's device ----------------------------------------------------

// Turning a portrait device to landscape gives it the page of a device made
// in landscape; the surface it draws on stays as it was.
TEST_F(EscapeTest, AnOrientationChangeComputesThePageOfADeviceMadeThatWay) {
  // Landscape in all three copies that hold the orientation, so the device is made in landscape
  // throughout.
  settings_->devmode.pub.dmOrientation = 2;
  settings_->devmode.options.orientation = 2;
  settings_->devmode.job.orientation = 2;
  UsePrinter(*settings_);
  // This device outlives the printer's deletion; its page values are compared with the portrait
  // device's after the change.
  Device landscape(table_, printer_);
  ASSERT_NE(landscape.Dhpdev(), nullptr);
  ASSERT_EQ(landscape.Pdev().derived.orientation, 2u);
  ASSERT_EQ(spooler::DeletePrinter(kPrinterName), ERROR_SUCCESS);
  ClosePrinter(printer_);
  printer_ = nullptr;

  settings_->devmode.pub.dmOrientation = 1;
  settings_->devmode.options.orientation = 1;
  settings_->devmode.job.orientation = 1;
  UsePrinter(*settings_);
  Device portrait(table_, printer_);
  // The surface is needed because DrvEscape takes a SURFOBJ; the band is saved before the escape
  // to compare afterwards.
  ASSERT_TRUE(portrait.EnableSurface());
  const BandLayout band = portrait.Pdev().band;
  // The two pages must differ at the start, or the equality checks after the escape would show
  // nothing.
  ASSERT_NE(portrait.Pdev().geometry, landscape.Pdev().geometry);

  const auto request = EncodeDeviceSettingRequest({.operation = kSettingSet, .item = 0x0102, .value = 2});
  Bytes out(5, kUntouched);
  // DrvEscape is called on the driver directly, not through ExtEscape, so the device's record can
  // be inspected right after.
  EXPECT_EQ(DrvEscape(portrait.SurfaceObject(), ESC_DEVICE_SETTING, static_cast<ULONG>(request.size()),
                      const_cast<std::uint8_t*>(request.data()), 5, out.data()),
            1u);
  EXPECT_EQ(out, Reply({0, 0, 0, 0, 0}));
  const DriverPdev& p = portrait.Pdev();
  EXPECT_EQ(p.geometry, landscape.Pdev().geometry);
  EXPECT_EQ(p.bandParameters, landscape.Pdev().bandParameters);
  EXPECT_EQ(p.derived.orientation, 2u);
  EXPECT_EQ(p.settings.devmode.pub.dmOrientation, 2);
  EXPECT_EQ(p.settings.devmode.options.orientation, 2u);
  EXPECT_EQ(p.settings.devmode.job.orientation, 2u);
  // The band keeps the portrait surface's size, which is why the surface is unchanged.
  EXPECT_EQ(p.band.width, band.width);
  EXPECT_EQ(p.band.height, band.height);
}

// --- Escape 9200: requests refused before anything is loaded ---------------------------------------------

TEST_F(EscapeTest, CardControlIsRefusedWithoutAUsbAddressOrAValidRequest) {
  // ScsiId 0x13 gives no USB address, so card control answers 0 and writes nothing.
  OpenDc(UsbPort(0x13));  // host adapter 1: no address
  auto a = Escape(ESC_CARD_CONTROL, Reply({1, 0, 0}), 5);
  EXPECT_EQ(a.result, 0);
  EXPECT_EQ(a.output, Bytes(5, kUntouched));
  ASSERT_EQ(spooler::DeletePrinter(kPrinterName), ERROR_SUCCESS);
  DeleteDC(dc_);
  dc_ = nullptr;

  // A second port name with ScsiId 0, which does give an address, so the refusals below come from
  // the requests alone.
  OpenDc(UsbPort(0, u"USB002"));
  for (const Bytes& request : {Reply({3, 2, 0}), Reply({3, 4, 2}), Reply({1, 4, 0}), Reply({2, 0, 2}),
                               Reply({4, 0, 0}), Reply({5, 3, 0}), Reply({0, 0, 0}), Reply({6, 1, 0}),
                               Reply({1, 0})}) {
    a = Escape(ESC_CARD_CONTROL, request, 5);
    EXPECT_EQ(a.result, 0) << int(request[0]) << "," << int(request[1]);
    EXPECT_EQ(a.output, Bytes(5, kUntouched));
  }
  // Too small an output, or none.
  a = Escape(ESC_CARD_CONTROL, Reply({1, 0, 0}), 4);
  EXPECT_EQ(a.result, 0);
  EXPECT_EQ(a.output, Bytes(4, kUntouched));
  EXPECT_EQ(Escape(ESC_CARD_CONTROL, Reply({1, 0, 0})).result, 0);
}

}  // namespace
}  // namespace zk::graphics::test
