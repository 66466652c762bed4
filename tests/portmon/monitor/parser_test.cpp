// The spool stream parser's scenarios with a recording card sequence.
#include "tests/portmon/monitor/parser_fixture.h"

#include "platform/sysroot/sysroot.h"
#include "portmon/monitor/monitor_build.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>

namespace zk::portmon::test {
namespace {

using S = CardSlot;
using T = SpoolRecordType;

// kOne and kBoth are the side modes the streams below are built with.
constexpr std::uint8_t kOne = spool::kSideModeOneSide;
constexpr std::uint8_t kBoth = spool::kSideModeBothSides;

// Scenarios are written as positional aggregates, so field order is part of every entry. A chunks
// value of {0} is a sentinel: the first byte is overwritten and only two bytes are offered first.
struct Scenario {
  const char* name;
  std::vector<std::uint8_t> stream;
  std::vector<std::size_t> chunks;
  int failures = 0;
  CardOutcome failure = CardOutcome::kPrintAgain;
  // Expected:
  bool ok = true;
  int calls = 0;
  // Positional like the fields: front, back, frontEnded, sideMode, frontPanels, backPanels,
  // encoders.
  std::vector<PrintedCard> cards;  // front, back, frontEnded, sideMode, panels, encoders (fileA, copies unchecked)
  DWORD error = ERROR_SUCCESS;     // of the refused write, when one is
  std::vector<int> failuresBeforeCopy = {};
  bool answered = false;  // the failures are print-agains the user chose
};

// Only the copy count changes between these streams, so a refusal can only come from the count.
std::vector<std::uint8_t> WithCopies(std::uint32_t copies) {
  return StreamBuilder().Job(kOne, copies).Plane(T::REC_PLANE_K).EndSide().EndJob().Bytes();
}

// A one-sided card whose record `type` carries `length` payload bytes.
std::vector<std::uint8_t> WithRecordOfLength(T type, std::uint32_t length) {
  // A Y plane comes first, so the bad record is not the side's first.
  return StreamBuilder().Job(kOne).Plane(T::REC_PLANE_Y).Unchecked(type, length).EndSide().EndJob().Bytes();
}

// A single-sided card with track-1 data, the fixed settings and four colour planes. It prints as
// kOneSidedCard.
std::vector<std::uint8_t> OneSided(std::uint32_t copies = 1) {
  return StreamBuilder()
      .Job(kOne, copies)
      .Data(T::REC_MAG_TRACK1)
      .Settings()
      .Plane(T::REC_PLANE_Y).Plane(T::REC_PLANE_M).Plane(T::REC_PLANE_C).Plane(T::REC_PLANE_K)
      .EndSide()
      .EndJob()
      .Bytes();
}

// The front holds contact-IC data, Y, M, C and overlay; the back holds K and mask.
std::vector<std::uint8_t> TwoSided() {
  return StreamBuilder()
      .Job(kBoth)
      .Data(T::REC_CONTACT_IC)
      .Plane(T::REC_PLANE_Y).Plane(T::REC_PLANE_M).Plane(T::REC_PLANE_C).Plane(T::REC_PLANE_OVERLAY)
      .EndSide()
      .Plane(T::REC_PLANE_K).Plane(T::REC_PLANE_MASK)
      .EndSide()
      .EndJob()
      .Bytes();
}

// Slots appear in CardSlot order. The colour and black panel bits come from the planes, and the
// ISO magnetic encoder bit comes from the track-1 record.
const PrintedCard kOneSidedCard{{S::kTrack1, S::kPlaneY, S::kPlaneM, S::kPlaneC, S::kPlaneK, S::kPrinterSettings},
                                {}, true, kOne, kPanelColour | kPanelBlack, 0, kEncoderMagIso};

class ParserTest : public zk::test::TempSysrootTest {
 protected:
  // Every test must leave the monitor's temporary folder empty. Tests that plant files remove them
  // themselves.
  void TearDown() override { EXPECT_EQ(TempFolderFiles(), std::vector<std::string>{}); }
};

// Each scenario feeds one stream through a fresh job and sequence, then checks the calls, the
// recorded cards, the bytes consumed and the job's end result.
TEST_F(ParserTest, Scenarios) {
  const PrintedCard twoSidedCard{{S::kContactIc, S::kPlaneY, S::kPlaneM, S::kPlaneC, S::kPlaneOverlay},
                                 {S::kPlaneK, S::kPlaneMask}, true, kBoth, kPanelColour | kPanelOverlay,
                                 kPanelBlack | kPanelMask, kEncoderContactIc};
  const PrintedCard frontOnlyOfTwo{{S::kPlaneK}, {}, true, kSideModeFrontOnlyOfTwo, kPanelBlack, 0, 0};
  const std::vector<Scenario> scenarios{
      {"one side", OneSided(), {1 << 30}, 0, {}, true, 1, {kOneSidedCard}},
      {"both sides", TwoSided(), {1 << 30}, 0, {}, true, 1, {twoSidedCard}},
      {"both sides in small chunks", TwoSided(), {7, 39, 4096}, 0, {}, true, 1, {twoSidedCard}},
      {"the job ends before the back's end of side",
       StreamBuilder().Job(kBoth).Plane(T::REC_PLANE_K).EndSide().Plane(T::REC_PLANE_Y).EndJob().Bytes(),
       {1 << 30}, 0, {}, true, 1,
       {{{S::kPlaneK}, {}, true, kSideModeFrontOnlyOfTwo, kPanelBlack, kPanelColour, 0}}},
      {"the job ends while the front is collected",
       StreamBuilder().Job(kOne).Plane(T::REC_PLANE_K).EndJob().Bytes(), {1 << 30}, 0, {}, true, 0, {}},
      {"three copies", OneSided(3), {1 << 30}, 0, {}, true, 3, {kOneSidedCard, kOneSidedCard, kOneSidedCard}},
      {"a copy printed again as a whole", OneSided(), {1 << 30}, 2, CardOutcome::kPrintAgain, true, 3, {kOneSidedCard}},
      {"a card whose sequence ends the job", OneSided(2), {1 << 30}, 1, CardOutcome::kEndJob, false, 1, {}},
      {"repeats are bounded", OneSided(), {1 << 30}, kMaxWholeCardRepeats + 1, CardOutcome::kPrintAgain, false,
       kMaxWholeCardRepeats + 1, {}},
      {"a bad first record", StreamBuilder().Data(T::REC_MAG_JIS).Job(kOne).EndSide().EndJob().Bytes(), {1 << 30}, 0,
       {}, false, 0, {}},
      {"a bad first byte of a short first write", StreamBuilder().Job(kOne).EndSide().EndJob().Bytes(), {0}, 0, {},
       false, 0, {}},
      // Copies outside the driver's 1..999 are refused before anything prints.
      {"no copies", WithCopies(0), {1 << 30}, 0, {}, false, 0, {}, ERROR_INVALID_DATA},
      {"1000 copies", WithCopies(1000), {1 << 30}, 0, {}, false, 0, {}, ERROR_INVALID_DATA},
      {"4294967295 copies", WithCopies(0xFFFFFFFFu), {1 << 30}, 0, {}, false, 0, {}, ERROR_INVALID_DATA},
      {"copies asked in a job start split over writes", WithCopies(1000), {3, 30, 1 << 30}, 0, {}, false, 0, {},
       ERROR_INVALID_DATA},
      // A record of a length its type does not allow fails the job: nothing
      // after it can be placed.
      {"a plane one byte long", WithRecordOfLength(T::REC_PLANE_K, 687'905), {1 << 30}, 0, {}, false, 0, {},
       ERROR_INVALID_DATA},
      {"a truncated plane", WithRecordOfLength(T::REC_PLANE_M, 1000), {4096}, 0, {}, false, 0, {}, ERROR_INVALID_DATA},
      {"a truncated back plane", StreamBuilder().Job(kBoth).EndSide().Unchecked(T::REC_PLANE_K, 687'903).EndSide()
                                     .EndJob().Bytes(),
       {1 << 30}, 0, {}, false, 0, {}, ERROR_INVALID_DATA},
      {"data longer than a plane", WithRecordOfLength(T::REC_MAG_TRACK1, 687'905), {1 << 30}, 0, {}, false, 0, {},
       ERROR_INVALID_DATA},
      {"printer settings not in whole items", WithRecordOfLength(T::REC_PRINTER_SETTINGS, 7), {1 << 30}, 0, {},
       false, 0, {}, ERROR_INVALID_DATA},
      {"a file-error report of another size", WithRecordOfLength(T::REC_FILE_ERROR, 1027), {1 << 30}, 0, {}, false,
       0, {}, ERROR_INVALID_DATA},
      // An empty record is skipped when the side is read back.
      {"an empty plane record", WithRecordOfLength(T::REC_PLANE_K, 0), {1 << 30}, 0, {}, true, 1,
       {{{S::kPlaneY}, {}, true, kOne, kPanelColour | kPanelBlack, 0, 0}}},
      // Print-agains nobody answered: 10 per copy, the 11th fails the job.
      {"ten unanswered repeats", OneSided(), {1 << 30}, 10, CardOutcome::kPrintAgain, true, 11, {kOneSidedCard}},
      {"the eleventh unanswered repeat", OneSided(), {1 << 30}, 11, CardOutcome::kPrintAgain, false, 11, {},
       ERROR_NOT_READY},
      {"unanswered repeats count per copy", OneSided(3), {1 << 30}, 0, CardOutcome::kPrintAgain, true, 3 + 8 + 9 + 10,
       {kOneSidedCard, kOneSidedCard, kOneSidedCard}, ERROR_SUCCESS, {8, 9, 10}},
      {"repeats the user answered are not bounded", OneSided(2), {1 << 30}, 0, CardOutcome::kPrintAgain, true,
       2 + 30 + 30, {kOneSidedCard, kOneSidedCard}, ERROR_SUCCESS, {30, 30}, true},
      {"two cards", StreamBuilder().Job(kOne).Plane(T::REC_PLANE_K).EndSide().Data(T::REC_MAG_JIS).Plane(T::REC_PLANE_Y)
                        .EndSide().EndJob().Bytes(),
       {1 << 30}, 0, {}, true, 2,
       {{{S::kPlaneK}, {}, true, kOne, kPanelBlack, 0, 0},
        {{S::kMagJis, S::kPlaneY}, {}, true, kOne, kPanelColour, 0, kEncoderMagJis}}},
      {"the job's end in its own write", OneSided(), {OneSided().size() - 20, 20}, 0, {}, true, 1, {kOneSidedCard}},
      {"a two-sided job that ends after the front", StreamBuilder().Job(kBoth).Plane(T::REC_PLANE_K).EndSide().EndJob().Bytes(),
       {1 << 30}, 0, {}, true, 1, {frontOnlyOfTwo}},
  };
  // A fresh JobState and RecordingSequence per scenario keeps failures and cards from leaking
  // between entries.
  for (const auto& s : scenarios) {
    SCOPED_TRACE(s.name);
    JobState job;
    ASSERT_TRUE(StartParserJob(job));
    RecordingSequence sequence;
    sequence.failuresLeft = s.failures;
    sequence.failure = s.failure;
    sequence.failureAnswered = s.answered;
    sequence.failuresBeforeCopy = s.failuresBeforeCopy;
    std::vector<std::size_t> chunks = s.chunks;
    std::vector<std::uint8_t> stream = s.stream;
    // For "a bad first byte of a short first write", the two-byte first write carries the
    // overwritten byte, so the refusal comes before the job header is complete.
    if (chunks == std::vector<std::size_t>{0}) {
      // Two bytes first: the first byte alone decides.
      stream[0] = 0x81;
      chunks = {2, 1 << 30};
    }
    const auto result = Feed(job, sequence, stream, chunks);
    EXPECT_EQ(result.ok, s.ok);
    EXPECT_EQ(sequence.calls, s.calls);
    ASSERT_EQ(sequence.cards.size(), s.cards.size());
    for (std::size_t i = 0; i < s.cards.size(); ++i) {
      const auto& got = sequence.cards[i];
      const auto& want = s.cards[i];
      EXPECT_EQ(got.front, want.front) << i;
      EXPECT_EQ(got.back, want.back) << i;
      EXPECT_EQ(got.frontEnded, want.frontEnded) << i;
      EXPECT_EQ(got.sideMode, want.sideMode) << i;
      EXPECT_EQ(got.frontPanels, want.frontPanels) << i;
      EXPECT_EQ(got.backPanels, want.backPanels) << i;
      EXPECT_EQ(got.encoders, want.encoders) << i;
    }
    // A successful scenario must have every byte taken, including the end-of-job record.
    if (s.ok) {
      EXPECT_EQ(result.consumed, stream.size());
    } else {
      if (s.error != ERROR_SUCCESS) {
        EXPECT_EQ(result.error, s.error);
      }
      // Once failed, every later write fails too.
      DWORD written = 7;
      const std::uint8_t more[20] = {};
      EXPECT_FALSE(ParseSpoolData(job, sequence, more, written));
      EXPECT_EQ(written, 0u);
      // A failed job must have removed its temporary files at once, not only at its end.
      EXPECT_EQ(TempFolderFiles(), std::vector<std::string>{});
    }
    // The failure the document's end reports, so the job is not taken as sent.
    const bool userEnded = s.failures > 0 && s.failure == CardOutcome::kEndJob;  // the question deleted the job
    // A job ended through the card sequence's kEndJob answer reports success at its end. Every
    // other failed scenario reports the error its refused write returned, for example
    // ERROR_NOT_READY on the eleventh unanswered repeat.
    EXPECT_EQ(EndParserJob(job), s.ok || userEnded ? ERROR_SUCCESS : result.error);
    EXPECT_EQ(TempFolderFiles(), std::vector<std::string>{});
  }
}

// The stream is cut at chosen offsets and fed whole. Every write succeeds, and only EndParserJob
// tells whether the cut left a record unfinished.
TEST_F(ParserTest, AStreamThatStopsInsideARecordFailsTheJobAtItsEnd) {
  const auto whole = OneSided();
  const std::size_t jobStart = kJobHeaderRecordSize;
  // The track record is a 20-byte header plus the four bytes of "DATA", so this offset is the
  // boundary after it.
  const std::size_t firstRecord = jobStart + 20 + 4;  // the track record
  struct Case {
    const char* name;
    std::size_t length;
    DWORD failure;
  };
  const Case cases[] = {
      {"nothing", 0, ERROR_SUCCESS},
      {"inside the job start", 10, ERROR_INVALID_DATA},
      {"after the job start", jobStart, ERROR_SUCCESS},
      {"inside a record's header", jobStart + 7, ERROR_INVALID_DATA},
      {"inside a record's payload", jobStart + 22, ERROR_INVALID_DATA},
      {"between records", firstRecord, ERROR_SUCCESS},
      {"inside a plane", firstRecord + 500 + 100'000, ERROR_INVALID_DATA},
      {"after the card's end of side", whole.size() - 20, ERROR_SUCCESS},
      {"the whole job", whole.size(), ERROR_SUCCESS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JobState job;
    ASSERT_TRUE(StartParserJob(job));
    RecordingSequence sequence;
    EXPECT_TRUE(Feed(job, sequence, std::span(whole).first(c.length), {4096}).ok);
    EXPECT_EQ(EndParserJob(job), c.failure);
    EXPECT_EQ(TempFolderFiles(), std::vector<std::string>{});
  }
}

// Tries every split of the job header, from 1 byte up to one short of its size.
TEST_F(ParserTest, TheJobStartRecordIsCollectedAcrossWritesOfAnySize) {
  const auto stream = TwoSided();
  for (std::size_t first = 1; first < kJobHeaderRecordSize; ++first) {
    SCOPED_TRACE(first);
    JobState job;
    ASSERT_TRUE(StartParserJob(job));
    RecordingSequence sequence;
    DWORD written = 0;
    // Each partial header must be taken whole and leave the parser collecting, not failing or
    // waiting for more.
    ASSERT_TRUE(ParseSpoolData(job, sequence, std::span(stream).first(first), written));
    EXPECT_EQ(written, first);
    EXPECT_EQ(job.state, ParserState::kCollectingJobHeader);
    const auto result = Feed(job, sequence, std::span(stream).subspan(first), {1 << 30});
    EXPECT_TRUE(result.ok);
    ASSERT_EQ(sequence.cards.size(), 1u);
    EXPECT_EQ(sequence.cards[0].sideMode, kBoth);
    // Only the cleanup matters here; the result is not checked.
    EndParserJob(job);
  }
}

// Number 001 is taken by a foreign A file. At 002, A could be made but B is blocked by a
// directory, so the job must move to 003 and leave no 002A behind.
TEST_F(ParserTest, TakenNumbersAreSkippedAndAFileAWithoutItsBIsNotLeftBehind) {
  const auto folder = TempFolder();
  ASSERT_TRUE(folder);
  const auto host = *sysroot::HostPath(*folder);
  std::ofstream(host / "TKW10PM_001A.TMP") << "someone else's";
  std::filesystem::create_directory(host / "TKW10PM_002B.TMP");  // B of 002 cannot be created
  JobState job;
  ASSERT_TRUE(StartParserJob(job));
  EXPECT_EQ(job.files.a.path, *folder + u"TKW10PM_003A.TMP");
  EXPECT_EQ(job.files.b.path, *folder + u"TKW10PM_003B.TMP");
  EXPECT_FALSE(std::filesystem::exists(host / "TKW10PM_002A.TMP"));
  EndParserJob(job);
  // The planted entries are removed so that TearDown finds the folder empty.
  std::filesystem::remove(host / "TKW10PM_001A.TMP");
  std::filesystem::remove(host / "TKW10PM_002B.TMP");
}

TEST_F(ParserTest, TheTemporaryFolderIsPrivateAndStaleFilesAreSwept) {
  const auto folder = TempFolder();
  ASSERT_TRUE(folder);
  const auto host = *sysroot::HostPath(*folder);
  // The folder is open to its owner only, mode 0700.
  EXPECT_EQ(std::filesystem::status(host).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  std::ofstream(host / "TKW10PM_005A.TMP") << "stale";
  // Leftovers that are no regular file of ours are not opened for reading
  // nor followed: a FIFO would block the sweep for good.
  const auto fifo = host / "TKW10PM_006A.TMP";
  // Left in place, a FIFO with no writer would block any open for reading.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto outside = sysroot::HostPath(u"C:\\keep.txt");
  std::ofstream(*outside) << "not ours";
  // A link pointing outside the folder; the sweep must not remove or read its target.
  std::filesystem::create_symlink(*outside, host / "TKW10PM_007A.TMP");
  JobState job;
  ASSERT_TRUE(StartParserJob(job));  // holds 001A/001B
  // The sweep runs on another thread so a block on the FIFO can be detected after five seconds. An
  // O_NONBLOCK writer open then releases the blocked reader.
  auto sweep = std::async(std::launch::async, [] { SweepStaleTempFiles(); });
  if (sweep.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    ADD_FAILURE() << "the sweep blocked on the FIFO";
    ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));  // lets it go
  }
  sweep.wait();
  EXPECT_FALSE(std::filesystem::exists(host / "TKW10PM_005A.TMP"));
  EXPECT_TRUE(std::filesystem::exists(*outside));
  // The FIFO and the link survive the sweep and are removed here for TearDown.
  std::filesystem::remove(fifo);
  std::filesystem::remove(host / "TKW10PM_007A.TMP");
  // The running job's own files survive the sweep, with mode 0600.
  EXPECT_TRUE(std::filesystem::exists(*sysroot::HostPath(job.files.a.path)));
  EXPECT_EQ(std::filesystem::status(*sysroot::HostPath(job.files.a.path)).permissions() &
                std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EndParserJob(job);
}

// A monitor starting in another process sweeps the folder while each card
// waits for the printer, its files written and closed.
class SweptBeforeEachCard final : public CardSequence {
 public:
  // Sweeps before every print call, while the card's files are written and closed, then delegates
  // to the recording sequence.
  RecordingSequence recorded;
  bool PrintCard(JobState& job) override {
    SweepStaleTempFiles();
    return recorded.PrintCard(job);
  }
};

TEST_F(ParserTest, AMonitorStartingMeanwhileSweepsNoFileOfAJobInProgress) {
  SweptBeforeEachCard sequence;
  JobState job;
  ASSERT_TRUE(StartParserJob(job));
  // Two copies mean two sweeps. Both cards reading back a full front shows no file was removed.
  const auto stream = OneSided(2);  // the files wait between the copies too
  EXPECT_TRUE(Feed(job, sequence, stream, {stream.size()}).ok);
  EXPECT_EQ(EndParserJob(job), static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_EQ(sequence.recorded.cards.size(), 2u);
  for (const PrintedCard& card : sequence.recorded.cards) EXPECT_EQ(card.front, kOneSidedCard.front);
}

TEST_F(ParserTest, ReadingASideRefusesAPlaneOfAnotherLength) {
  JobState job;
  ASSERT_TRUE(StartParserJob(job));
  // A plane header claiming 0x7FFFFFFF payload bytes, with no payload after it, is the only
  // content of file A.
  const auto header = spool::EncodeSpoolRecordHeader({T::REC_PLANE_K, 0x7FFFFFFF, 0, 0, 0});
  ASSERT_TRUE(WriteTempFile(job.files.a, header));
  ASSERT_TRUE(CloseTempFiles(job.files));
  ASSERT_TRUE(OpenTempFilesForRead(job.files));
  job.side = CardSide::kFront;
  CardRecordSet set;
  EXPECT_FALSE(ReadSideRecords(job, set));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
  EndParserJob(job);
}

// Encoding slots move from front to back. A slot already filled on the back keeps its own bytes,
// and the front's copy is dropped; here track 1 keeps 6 and the 9 is lost. Non-encoding slots such
// as plane Y stay on the front.
TEST_F(ParserTest, EncodingRecordsMoveAndABlankBlackPlaneIsMade) {
  CardRecordSet front, back;
  front[S::kTrack2] = {1, 2, 3};
  front[S::kContactlessIc] = {4};
  front[S::kPlaneY] = {5};
  front[S::kTrack1] = {9};
  back[S::kTrack1] = {6};  // the back's own records stay
  back[S::kMagJis] = {7};
  MoveEncodingRecords(back, front);
  EXPECT_TRUE(front[S::kTrack2].empty());
  EXPECT_TRUE(front[S::kContactlessIc].empty());
  EXPECT_TRUE(front[S::kTrack1].empty());
  EXPECT_EQ(front[S::kPlaneY], std::vector<std::uint8_t>{5});
  EXPECT_EQ(back[S::kTrack2], (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(back[S::kContactlessIc], std::vector<std::uint8_t>{4});
  EXPECT_EQ(back[S::kTrack1], std::vector<std::uint8_t>{6});
  EXPECT_EQ(back[S::kMagJis], std::vector<std::uint8_t>{7});
  // After the blank plane is made, the back's track-2 slot reads empty.
  ASSERT_TRUE(AllocEmptyBlackPlane(back));
  EXPECT_TRUE(back[S::kTrack2].empty());
  // 687,924 bytes: a 20-byte header plus a 687,904-byte payload, the size a plane must have.
  ASSERT_EQ(back[S::kPlaneK].size(), 687'924u);
  EXPECT_EQ(spool::DecodeSpoolRecordHeader(std::span(back[S::kPlaneK]).first<20>()).payloadLength, 687'904u);
}

}  // namespace
}  // namespace zk::portmon::test
