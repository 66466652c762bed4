// Jobs: documents on printer handles, their spool files and records, the
// faults a test can set, and job information level 1.
#include "platform/spooler/jobs.h"

#include "platform/clock/fake_clock.h"
#include "platform/posix/file_lock.h"
#include "platform/posix/unique_fd.h"
#include "platform/sysroot/sysroot.h"
#include "tests/platform/spooler/spooler_fixture.h"
#include "tests/support/printer_setup.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>

namespace zk::spooler::testing {
namespace {

// Each test starts with two printers, so a job can be checked against a printer it does not belong
// to.
class JobsTest : public SpoolerTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(zk::test::AddPrinterAndDriver(Printer(u"Card Printer")), ERROR_SUCCESS);
    ASSERT_EQ(zk::test::AddPrinterAndDriver(Printer(u"Other Printer")), ERROR_SUCCESS);
  }
  // Faults are cleared after every test, so one set here cannot reach the next test's printers.
  void TearDown() override { ClearJobFaults(); }

  // A null document or datatype is passed on as a null pointer, not as an empty string, because
  // the spooler treats the two differently.
  static DWORD Start(HANDLE printer, const char16_t* document, const char16_t* datatype = nullptr) {
    std::u16string name = document != nullptr ? document : u"";
    std::u16string type = datatype != nullptr ? datatype : u"";
    DOC_INFO_1W info{document != nullptr ? name.data() : nullptr, nullptr,
                     datatype != nullptr ? type.data() : nullptr};
    return StartDocPrinterW(printer, 1, reinterpret_cast<BYTE*>(&info));
  }

  static BOOL Write(HANDLE printer, std::string_view bytes, DWORD* written) {
    // WritePrinter takes a non-const buffer, hence the cast; the bytes are only read.
    return WritePrinter(printer, const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size()),
                        written);
  }

  static std::string SpoolBytes(DWORD job) {
    const auto path = JobSpoolFile(job);
    // A marker text that no spooled content in these tests equals, so a missing job never looks
    // like an empty one.
    if (!path) return "(no job)";
    std::ifstream in(*path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Level 1, asked for its size first.
  static std::optional<JOB_INFO_1W> Info(HANDLE printer, DWORD job, std::vector<BYTE>& storage) {
    DWORD needed = 0;
    // The size probe with no buffer must fail; success here would mean the needed size was never
    // asked for.
    if (GetJobW(printer, job, 1, nullptr, 0, &needed)) {
      ADD_FAILURE() << "no buffer, yet it succeeded";
      return std::nullopt;
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return std::nullopt;
    EXPECT_GE(needed, sizeof(JOB_INFO_1W));
    storage.assign(needed, 0);
    DWORD again = 0;
    // One byte short must fail too and report the same size, proving the size is exact rather than
    // a guess.
    EXPECT_FALSE(GetJobW(printer, job, 1, storage.data(), needed - 1, &again));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(again, needed);
    if (!GetJobW(printer, job, 1, storage.data(), needed, &needed)) return std::nullopt;
    // The struct is read from the start of storage; its text pointers point later into that same
    // buffer, so storage must outlive the result.
    return As<JOB_INFO_1W>(storage);
  }
};

TEST_F(JobsTest, ADocumentIsAJobWhoseSpoolFileHoldsTheWrittenBytes) {
  HANDLE printer = Open(u"Card Printer", PRINTER_ACCESS_USE);
  const DWORD job = Start(printer, u"Member card");
  // A fresh queue hands out id 1 first.
  ASSERT_EQ(job, 1u) << GetLastError();
  ASSERT_TRUE(StartPagePrinter(printer));
  DWORD written = 0;
  ASSERT_TRUE(Write(printer, "first ", &written));
  EXPECT_EQ(written, 6u);
  // Seven bytes that begin with a NUL: the write goes by length, not by text end, so the file ends
  // up 6 + 7 = 13 bytes.
  ASSERT_TRUE(Write(printer, std::string_view("\0second", 7), &written));
  // A null buffer with length zero is allowed and writes nothing.
  ASSERT_TRUE(WritePrinter(printer, nullptr, 0, &written));
  EXPECT_EQ(written, 0u);
  ASSERT_TRUE(EndPagePrinter(printer));

  std::vector<BYTE> storage;
  auto info = Info(printer, job, storage);
  ASSERT_TRUE(info.has_value()) << GetLastError();
  EXPECT_EQ(info->JobId, job);
  EXPECT_EQ(Text(info->pPrinterName), u"Card Printer");
  EXPECT_EQ(Text(info->pDocument), u"Member card");
  EXPECT_EQ(Text(info->pDatatype), u"RAW");  // the printer's default
  EXPECT_TRUE(Text(info->pUserName).has_value());
  EXPECT_EQ(Text(info->pMachineName)->substr(0, 2), u"\\\\");
  EXPECT_EQ(info->pStatus, nullptr);
  // Still spooling while the document is open; after EndDocPrinter the status drops to 0.
  EXPECT_EQ(info->Status, JOB_STATUS_SPOOLING);
  EXPECT_EQ(info->Priority, DEF_PRIORITY);
  EXPECT_EQ(info->Position, 1u);
  EXPECT_EQ(info->TotalPages, 1u);
  EXPECT_EQ(info->PagesPrinted, 0u);
  EXPECT_GE(info->Submitted.wYear, 2020);

  ASSERT_TRUE(EndDocPrinter(printer));
  EXPECT_EQ(SpoolBytes(job), std::string("first \0second", 13));
  info = Info(printer, job, storage);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->Status, 0u);

  // Another handle, another job, behind the first one in the queue.
  HANDLE second = Open(u"Card Printer", PRINTER_ACCESS_USE);
  // No document name at all, and a datatype other than the printer's default.
  const DWORD next = Start(second, nullptr, u"NT EMF 1.008");
  EXPECT_EQ(next, 2u);
  info = Info(printer, next, storage);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->pDocument, nullptr);
  EXPECT_EQ(Text(info->pDatatype), u"NT EMF 1.008");
  EXPECT_EQ(info->Position, 2u);
  // The printer name is matched without case, and jobs of both handles sit in one queue in start
  // order.
  EXPECT_EQ(PrinterJobs(u"card printer"), (std::vector<DWORD>{1, 2}));
  // A job belongs to its printer.
  HANDLE other = Open(u"Other Printer", PRINTER_ACCESS_USE);
  DWORD needed = 0;
  EXPECT_FALSE(GetJobW(other, job, 1, nullptr, 0, &needed));
  // Asking one printer's handle for another printer's job is refused.
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  for (HANDLE h : {printer, second, other}) ClosePrinter(h);
}

TEST_F(JobsTest, AJobCancelledAfterNBytesTakesNoMore) {
  JobFaults faults;
  faults.cancelAfterBytes = 10;
  // The name is given in capitals; the fault still applies to "Card Printer".
  SetJobFaults(u"CARD PRINTER", faults);
  HANDLE printer = Open(u"Card Printer", PRINTER_ACCESS_USE);
  const DWORD job = Start(printer, u"Doomed");
  ASSERT_NE(job, 0u);
  DWORD written = 0;
  ASSERT_TRUE(Write(printer, "012345", &written));
  EXPECT_EQ(written, 6u);
  // Six bytes already went, so only 10 - 6 = 4 of these six fit under the limit.
  ASSERT_TRUE(Write(printer, "6789AB", &written));  // reaches the limit: a short write
  EXPECT_EQ(written, 4u);
  // A value the failed call must overwrite, so a zero count is known to come from the call.
  written = 99;
  EXPECT_FALSE(Write(printer, "AB", &written));
  EXPECT_EQ(GetLastError(), ERROR_PRINT_CANCELLED);
  EXPECT_EQ(written, 0u);
  EXPECT_FALSE(Write(printer, "AB", &written));
  EXPECT_EQ(GetLastError(), ERROR_PRINT_CANCELLED);
  EXPECT_FALSE(EndPagePrinter(printer));
  EXPECT_EQ(GetLastError(), ERROR_PRINT_CANCELLED);
  EXPECT_EQ(SpoolBytes(job), "0123456789");
  std::vector<BYTE> storage;
  const auto info = Info(printer, job, storage);
  ASSERT_TRUE(info.has_value());
  // The cancelled job stays visible as being deleted while its document is still open on the
  // handle.
  EXPECT_EQ(info->Status, JOB_STATUS_DELETING);

  // Its end deletes it; the next document starts clean of the fault's bytes.
  EXPECT_FALSE(EndDocPrinter(printer));
  EXPECT_EQ(GetLastError(), ERROR_PRINT_CANCELLED);
  EXPECT_FALSE(JobSpoolFile(job).has_value());
  // The limit counts per job: the next document takes all ten bytes in one write.
  const DWORD next = Start(printer, u"Next");
  ASSERT_TRUE(Write(printer, "0123456789", &written));
  EXPECT_EQ(written, 10u);
  EXPECT_TRUE(EndDocPrinter(printer));
  EXPECT_EQ(SpoolBytes(next), "0123456789");
  ClosePrinter(printer);
}

TEST_F(JobsTest, ShortWritesTakeAtMostKBytesAndSayHowMany) {
  JobFaults faults;
  faults.maxBytesPerWrite = 3;
  SetJobFaults(u"Card Printer", faults);
  HANDLE printer = Open(u"Card Printer", PRINTER_ACCESS_USE);
  const DWORD job = Start(printer, u"Trickle");
  std::string_view rest = "0123456789";
  std::vector<DWORD> counts;
  // Each round drops as many bytes as were reported written: 10 bytes go as 3, 3, 3 and 1.
  while (!rest.empty()) {
    DWORD written = 0;
    ASSERT_TRUE(Write(printer, rest, &written));
    counts.push_back(written);
    rest.remove_prefix(written);
  }
  EXPECT_EQ(counts, (std::vector<DWORD>{3, 3, 3, 1}));
  EXPECT_TRUE(EndDocPrinter(printer));
  EXPECT_EQ(SpoolBytes(job), "0123456789");

  // The other printer has no fault.
  HANDLE other = Open(u"Other Printer", PRINTER_ACCESS_USE);
  Start(other, u"Whole");
  DWORD written = 0;
  ASSERT_TRUE(Write(other, "0123456789", &written));
  EXPECT_EQ(written, 10u);
  // Its return is unchecked; this part only checks that the other printer takes whole writes.
  EndDocPrinter(other);
  ClosePrinter(printer);
  ClosePrinter(other);
}

TEST_F(JobsTest, AbortDeletesTheJobAndItsSpoolFile) {
  HANDLE printer = Open(u"Card Printer", PRINTER_ACCESS_USE);
  const DWORD job = Start(printer, u"Aborted");
  DWORD written = 0;
  ASSERT_TRUE(Write(printer, "data", &written));
  const auto file = JobSpoolFile(job);
  ASSERT_TRUE(file.has_value());
  ASSERT_TRUE(std::filesystem::exists(*file));
  ASSERT_TRUE(AbortPrinter(printer));
  EXPECT_FALSE(std::filesystem::exists(*file));
  EXPECT_FALSE(JobSpoolFile(job).has_value());
  // Out of the queue, its fate still told.
  EXPECT_TRUE(PrinterJobs(u"Card Printer").empty());
  std::vector<BYTE> storage;
  const auto info = Info(printer, job, storage);
  // The job is gone from the queue, yet GetJobW still reports it as deleted with position 0.
  ASSERT_TRUE(info);
  EXPECT_EQ(info->Status, JOB_STATUS_DELETED);
  EXPECT_EQ(info->Position, 0u);
  // Aborting ends the document, so the handle is back to having none started.
  EXPECT_FALSE(Write(printer, "more", &written));
  EXPECT_EQ(GetLastError(), ERROR_SPL_NO_STARTDOC);
  ClosePrinter(printer);
}

// The ended jobs' folder is every user's: a link another user left at the
// name an ended job's record would be written through is never followed,
// and the job's fate is kept all the same.
TEST_F(JobsTest, AnEndedJobsRecordIsNeverWrittenThroughALinkLeftInItsFolder) {
  namespace fs = std::filesystem;
  HANDLE printer = Open(u"Card Printer", PRINTER_ACCESS_USE);
  const DWORD job = Start(printer, u"Aborted");
  ASSERT_NE(job, 0u) << GetLastError();
  // Ended jobs' records live in this shared folder, named by the plain job id with ".SHD".
  const fs::path ended = sysroot::StateDirectory("spooler") / "ended";
  const fs::path victim = sysroot::StateDirectory("spooler") / "someone-elses-file";
  std::ofstream(victim) << "theirs";
  // The names a writer that picks its own temporary name would use.
  const std::string record = std::to_string(job) + ".SHD";
  // Both a per-process temporary name and a fixed one are planted, e.g. for job 1 "1.SHD.tmp"
  // followed by the pid, and "1.SHD.tmp".
  for (const std::string& name : {record + ".tmp" + std::to_string(::getpid()), record + ".tmp"}) {
    fs::create_symlink(victim, ended / name);
  }
  ASSERT_TRUE(AbortPrinter(printer));
  std::ifstream in(victim);
  // The victim file keeps its content, so neither link was written through.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "theirs");
  std::vector<BYTE> storage;
  const auto info = Info(printer, job, storage);
  ASSERT_TRUE(info);
  // The record was still written somewhere, since the deleted state is reported.
  EXPECT_EQ(info->Status, JOB_STATUS_DELETED);
  ClosePrinter(printer);
}

// Another process deletes a job that spools here by removing its files:
// the job's later record updates must not bring its record back without its
// spool file; the job counts as cancelled.
TEST_F(JobsTest, AJobDeletedElsewhereWhileItSpoolsStaysDeleted) {
  HANDLE printer = Open(u"Card Printer", PRINTER_ACCESS_USE);
  const DWORD job = Start(printer, u"Deleted elsewhere");
  DWORD written = 0;
  ASSERT_TRUE(Write(printer, "data", &written));
  const auto spool = JobSpoolFile(job);
  ASSERT_TRUE(spool.has_value());
  // The spool file and its record with the same stem are both removed, as the other process would
  // do.
  std::filesystem::remove(*spool);
  std::filesystem::remove(std::filesystem::path(*spool).replace_extension(".SHD"));

  // The next update finds the files gone and treats the job as cancelled instead of writing a new
  // record.
  EXPECT_FALSE(EndPagePrinter(printer));
  EXPECT_EQ(GetLastError(), ERROR_PRINT_CANCELLED);
  EXPECT_FALSE(EndDocPrinter(printer));
  EXPECT_EQ(GetLastError(), ERROR_PRINT_CANCELLED);
  EXPECT_FALSE(JobSpoolFile(job).has_value());
  EXPECT_TRUE(PrinterJobs(u"Card Printer").empty());
  // Nothing is left in the spool folder: no record came back after the removal.
  EXPECT_TRUE(std::filesystem::is_empty(spool->parent_path()));
  ClosePrinter(printer);
}

TEST_F(JobsTest, ClosingTheHandleEndsItsDocument) {
  HANDLE printer = Open(u"Card Printer", PRINTER_ACCESS_USE);
  const DWORD job = Start(printer, u"Left open");
  DWORD written = 0;
  ASSERT_TRUE(Write(printer, "kept", &written));
  // Closing with the document still open ends it like EndDocPrinter: status 0 and the written
  // bytes kept.
  ASSERT_TRUE(ClosePrinter(printer));
  HANDLE reader = Open(u"Card Printer", PRINTER_ACCESS_USE);
  std::vector<BYTE> storage;
  const auto info = Info(reader, job, storage);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->Status, 0u);
  EXPECT_EQ(SpoolBytes(job), "kept");
  ClosePrinter(reader);
}

TEST_F(JobsTest, CallsOutOfOrderOrWithoutRightsFail) {
  HANDLE printer = Open(u"Card Printer", PRINTER_ACCESS_USE);
  DWORD written = 0;
  // Each call needs a started document; with none, each must fail the same way.
  const std::pair<const char*, std::function<BOOL()>> withoutDocument[] = {
      {"StartPagePrinter", [&] { return StartPagePrinter(printer); }},
      {"EndPagePrinter", [&] { return EndPagePrinter(printer); }},
      {"EndDocPrinter", [&] { return EndDocPrinter(printer); }},
      {"AbortPrinter", [&] { return AbortPrinter(printer); }},
      {"WritePrinter", [&] { return Write(printer, "x", &written); }},
  };
  for (const auto& [name, call] : withoutDocument) {
    // The error is reset first so a stale code from an earlier call cannot satisfy the check.
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(call()) << name;
    EXPECT_EQ(GetLastError(), ERROR_SPL_NO_STARTDOC) << name;
  }
  // A null written count is refused even though the check runs without a document.
  EXPECT_FALSE(Write(printer, "x", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  DOC_INFO_1W info{nullptr, nullptr, nullptr};
  EXPECT_EQ(StartDocPrinterW(printer, 2, reinterpret_cast<BYTE*>(&info)), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
  EXPECT_EQ(StartDocPrinterW(printer, 1, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  const DWORD job = Start(printer, u"One");
  ASSERT_NE(job, 0u);
  // A handle holds at most one document; a second start while one is open is refused.
  EXPECT_EQ(Start(printer, u"Two"), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_STATE);
  DWORD needed = 0;
  EXPECT_FALSE(GetJobW(printer, job, 3, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
  // Job id 0 names no job.
  EXPECT_FALSE(GetJobW(printer, 0, 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(EndDocPrinter(printer));
  ClosePrinter(printer);

  // Administering without using is not enough to print.
  HANDLE admin = Open(u"Card Printer", PRINTER_ACCESS_ADMINISTER);
  EXPECT_EQ(Start(admin, u"Denied"), 0u);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  ClosePrinter(admin);
  // The handle was closed above, so this start must fail on the handle itself.
  EXPECT_EQ(Start(printer, u"Closed"), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// Folders beside the sysroot, removed at the end, and the current folder
// moved into one of them for the test's length.
class OutsideFolders {
 public:
  // Members are initialized in declaration order, so former_ takes the working folder before the
  // body changes it.
  explicit OutsideFolders(const std::filesystem::path& root)
      : outside_(root.string() + "-outside"), current_(root.string() + "-current"),
        former_(std::filesystem::current_path()) {
    std::filesystem::create_directories(outside_);
    std::filesystem::create_directories(current_);
    std::filesystem::current_path(current_);
  }
  // The error_code overloads keep the destructor from throwing; the working folder is put back
  // before current_ is removed.
  ~OutsideFolders() {
    std::error_code error;
    std::filesystem::current_path(former_, error);
    std::filesystem::remove_all(outside_, error);
    std::filesystem::remove_all(current_, error);
  }
  // Copies are deleted so only one object restores the working folder and removes the folders.
  OutsideFolders(const OutsideFolders&) = delete;
  OutsideFolders& operator=(const OutsideFolders&) = delete;

  const std::filesystem::path& Outside() const { return outside_; }
  const std::filesystem::path& Current() const { return current_; }

 private:
  std::filesystem::path outside_;
  std::filesystem::path current_;
  std::filesystem::path former_;
};

TEST_F(JobsTest, ASpoolFolderLinkedOutOfTheSysrootTouchesNoFileOutsideIt) {
  namespace fs = std::filesystem;
  // The test's working folder becomes the one beside the sysroot, so relative paths would land
  // where the test can see them.
  OutsideFolders folders(sysroot_.Path());
  HANDLE printer = Open(u"Card Printer", PRINTER_ACCESS_USE);
  const DWORD job = Start(printer, u"Stranded");
  ASSERT_NE(job, 0u) << GetLastError();
  DWORD written = 0;
  ASSERT_TRUE(Write(printer, "data", &written));

  // The spool folder becomes a link that leads out of the sysroot; files of
  // the job's names wait in the current folder and behind the link.
  const auto spool = sysroot::HostPath(sysroot::SpoolDirectory());
  ASSERT_TRUE(spool.has_value());
  // The real spool folder is moved aside and its name now links out of the sysroot.
  fs::rename(*spool, spool->string() + ".moved");
  fs::create_directory_symlink(folders.Outside(), *spool);
  for (const fs::path& folder : {folders.Outside(), folders.Current()}) {
    // Decoys with the names job 1's files have in a fresh queue, in the five-digit form also seen
    // for job 2 below.
    std::ofstream(folder / "00001.SPL") << "keep";
    std::ofstream(folder / "00001.SHD") << "keep";
  }

  EXPECT_FALSE(EndPagePrinter(printer));
  // Writing the record through the link is refused, and the job is dropped.
  EXPECT_EQ(GetLastError(), ERROR_CANTWRITE);
  EXPECT_FALSE(JobSpoolFile(job).has_value());
  EXPECT_FALSE(AbortPrinter(printer));
  // Aborting fails too, since the job's folder is no longer reachable within the sysroot.
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  const DWORD next = Start(printer, u"Next");
  // A new job cannot start while the spool folder leads outside.
  EXPECT_EQ(next, 0u);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  for (const fs::path& folder : {folders.Outside(), folders.Current()}) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      names.push_back(entry.path().filename().string());
    }
    std::ranges::sort(names);
    // Both folders still hold just the two decoys, so nothing was created, changed or removed
    // outside.
    EXPECT_EQ(names, (std::vector<std::string>{"00001.SHD", "00001.SPL"})) << folder;
  }
  ClosePrinter(printer);
}

// No lock decides for a job: locks held elsewhere, as a stopped process or
// another user would hold them, on every file the queue's folders hold
// delay neither a new job nor the listing by a single wait.
TEST_F(JobsTest, LocksHeldOnTheQueuesFilesDelayNoJob) {
  namespace fs = std::filesystem;
  FakeClock clock;
  // The queue reads time through this clock; the tick count must match after the second job, so no
  // wait on it happened.
  ScopedClock scoped(clock);
  HANDLE printer = Open(u"Card Printer", PRINTER_ACCESS_USE);
  const DWORD first = Start(printer, u"First");
  ASSERT_NE(first, 0u) << GetLastError();
  // The first job's files now exist, giving the loop below files to lock.
  ASSERT_TRUE(EndDocPrinter(printer));
  std::vector<posix::UniqueFd> held;
  for (const fs::path& folder : {sysroot::RunDirectory(), sysroot::StateDirectory("spooler"),
                                 *sysroot::HostPath(sysroot::SpoolDirectory())}) {
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      posix::UniqueFd fd(::open(entry.path().c_str(), O_RDWR | O_CLOEXEC));
      ASSERT_TRUE(fd) << entry.path();
      // Zero length from SEEK_SET covers the whole file.
      struct flock whole {};
      whole.l_type = F_WRLCK;
      whole.l_whence = SEEK_SET;
      // An exclusive flock that must be granted on every file, so this process holds each lock
      // while the job starts.
      ASSERT_EQ(::flock(fd.Get(), LOCK_EX | LOCK_NB), 0) << entry.path();
      ::fcntl(fd.Get(), F_OFD_SETLK, &whole);  // not on a claim, which its job holds
      // The descriptors stay open until the test ends, keeping the locks held.
      held.push_back(std::move(fd));
    }
  }
  // At least one file was locked, so the test checks something.
  ASSERT_FALSE(held.empty());
  const auto start = clock.TickMs();
  // The second job must start and end while every lock is still held.
  const DWORD second = Start(printer, u"Second");
  EXPECT_NE(second, 0u) << GetLastError();
  EXPECT_TRUE(EndDocPrinter(printer));
  EXPECT_EQ(PrinterJobs(u"Card Printer"), (std::vector<DWORD>{first, second}));
  EXPECT_EQ(clock.TickMs(), start);
  ClosePrinter(printer);
}

// Every user spools into the one folder: a job's data is read by its own
// user alone, its record by all, and an id whose file is there already
// (left by another user) is passed over rather than written into.
TEST_F(JobsTest, AJobsDataIsItsUsersOwnAndATakenIdIsPassedOver) {
  namespace fs = std::filesystem;
  const fs::path folder = *sysroot::HostPath(sysroot::SpoolDirectory());
  // Mode 1777: anyone may create files, but the sticky bit keeps users from removing each other's.
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::mask, fs::perms::all | fs::perms::sticky_bit);
  // A file left at job 1's name takes that id.
  std::ofstream(folder / "00001.SPL") << "another user's job";
  HANDLE printer = Open(u"Card Printer", PRINTER_ACCESS_USE);
  const DWORD job = Start(printer, u"Member card");
  // The taken id 1 is skipped and the job gets 2.
  EXPECT_EQ(job, 2u) << GetLastError();
  DWORD written = 0;
  ASSERT_TRUE(Write(printer, "card", &written));
  EXPECT_TRUE(EndDocPrinter(printer));
  std::ifstream in(folder / "00001.SPL");
  // The other user's file is left untouched.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "another user's job");
  EXPECT_EQ(SpoolBytes(job), "card");
  // The data is readable by its owner alone (0600).
  EXPECT_EQ(fs::status(folder / "00002.SPL").permissions() & fs::perms::mask,
            fs::perms::owner_read | fs::perms::owner_write);
  // The record is readable by every user (0644), so others can list the job.
  EXPECT_EQ(fs::status(folder / "00002.SHD").permissions() & fs::perms::mask,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  ClosePrinter(printer);
}

}  // namespace
}  // namespace zk::spooler::testing
