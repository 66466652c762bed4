// Users of one machine share the queue and do not trust each other: one
// user (kHarmful) locks, plants and deletes what it can in the queue's
// folders, as real processes of its own uid; another user's jobs (kOther,
// spool_peer) and root's print all the same, are told their true fate, and
// are listed and deleted as their own.
#include "tests/portmon/monitor/monitor_fixture.h"

#include "platform/posix/unique_fd.h"
#include "platform/spooler/job_record.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/monitor_calls.h"
#include "platform/sysroot/sysroot.h"
#include "tests/portmon/monitor/spool_peer_process.h"
#include "tests/support/child_process.h"
#include "tests/support/other_users.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zk::portmon::test {
namespace {

namespace fs = std::filesystem;

// Host users without an account: one who means harm, one who prints.
constexpr uid_t kHarmful = 64001;
constexpr uid_t kOther = 64002;
// A printer without a port: its jobs stay queued.
constexpr char16_t kQueue[] = u"Queue Printer";
// Well past the spooler's waits for a lock (posix::kFileLockWaitMs): a run
// that takes this long was held up.
constexpr auto kUndelayed = std::chrono::seconds(8);

class OtherUsersQueueTest : public MonitorTest {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
    if (!fs::exists(kSetpriv)) GTEST_SKIP() << "setpriv is missing";
    if (!zk::test::RunnableByOthers(ZK_SPOOL_PEER) || !zk::test::RunnableByOthers(ZK_SPOOL_LOCKER) ||
        !zk::test::RunnableByOthers(ZK_SPOOL_TOOL)) {
      GTEST_SKIP() << "the build folder is closed to other users";
    }
    MonitorTest::SetUp();
    out_ = *sysroot::HostPath(u"C:\\Out");
    fs::create_directories(out_);
    fs::permissions(out_, fs::perms::all | fs::perms::sticky_bit);
    ASSERT_EQ(AddPort(u"ZKFILE1", FilePortProperty(u"C:\\Out")), ERROR_SUCCESS);
    AddPrinterOn(u"ZKFILE1");
    spooler::PrinterSetup queue;
    queue.name = kQueue;
    ASSERT_EQ(spooler::AddPrinter(queue), ERROR_SUCCESS);
    staging_ = sysroot_.Path() / "staging";
    fs::create_directories(staging_);
    zk::test::OpenToEveryUser(sysroot_.Path());
  }

  static std::optional<zk::test::ChildResult> RunAs(uid_t user, const std::string& program,
                                                    std::vector<std::string> arguments) {
    const auto [path, line] = AsUser(user, program, std::move(arguments));
    return zk::test::RunChild(path, line);
  }

  // A record as a job's would be, naming `user`.
  static std::vector<std::uint8_t> Record(DWORD id, spooler::JobState state, std::u16string printer,
                                          std::u16string user) {
    spooler::JobRecord record;
    record.id = id;
    record.state = state;
    record.printer = std::move(printer);
    record.document = u"planted";
    record.datatype = u"RAW";
    record.user = std::move(user);
    record.machine = u"\\\\elsewhere";
    return spooler::EncodeJobRecord(record);
  }

  // Files made by the harmful user (cp, as that user) at `target`: each of
  // `files` (name, bytes) goes to target/name. False when cp failed.
  bool Plant(const fs::path& target, const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& files) {
    const fs::path from = staging_ / std::to_string(++batches_);
    fs::create_directories(from);
    for (const auto& [name, bytes] : files) {
      std::ofstream(from / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                          static_cast<std::streamsize>(bytes.size()));
    }
    zk::test::OpenToEveryUser(staging_);
    for (const auto& entry : fs::directory_iterator(from)) {
      fs::permissions(entry.path(), fs::perms::others_read, fs::perm_options::add);
    }
    const auto copied = RunAs(kHarmful, "/bin/cp", {"-r", (from / ".").string(), target.string() + "/"});
    return copied && copied->exitCode == 0;
  }

  static fs::path SpoolFolder() { return *sysroot::HostPath(sysroot::SpoolDirectory()); }
  static fs::path EndedFolder() { return sysroot::StateDirectory("spooler") / "ended"; }

  // The jobs EnumJobsW lists on `printer`: id, user and document of each.
  static std::vector<std::string> Listed(const char16_t* printer) {
    HANDLE handle = nullptr;
    if (!OpenPrinterW(printer, &handle, nullptr)) return {"(cannot open)"};
    std::vector<BYTE> jobs(16384);
    DWORD needed = 0;
    DWORD returned = 0;
    std::vector<std::string> listed;
    if (EnumJobsW(handle, 0, 100, 1, jobs.data(), static_cast<DWORD>(jobs.size()), &needed, &returned)) {
      for (DWORD i = 0; i < returned; ++i) {
        const auto& job = reinterpret_cast<const JOB_INFO_1W*>(jobs.data())[i];
        listed.push_back(std::to_string(job.JobId) + " " + text::Narrow(job.pUserName) + " " +
                         text::Narrow(job.pDocument));
      }
    }
    ClosePrinter(handle);
    return listed;
  }

  fs::path out_;
  fs::path staging_;
  int batches_ = 0;
};

// The harmful user holds every lock it can take on every file of the
// queue's folders: the other user's job and root's still print, at once and
// in the order they came, and the queue is listed without a wait.
TEST_F(OtherUsersQueueTest, AUsersLocksOnTheQueuesFilesHoldNobodyElsesJob) {
  // Root's job first, so that every file the queue shares is there; and a
  // job of the other user's waiting on the printer without a port.
  ASSERT_NE(PrintJob("first"), 0u);
  Peer queued(kQueue, "queued", {}, kOther);
  ASSERT_TRUE(queued.Line().starts_with("job "));
  ASSERT_FALSE(queued.Rest().empty());
  int input[2];
  ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
  const auto [program, line] =
      AsUser(kHarmful, ZK_SPOOL_LOCKER,
             {sysroot::RunDirectory().string(), (sysroot_.Path() / "state").string(), SpoolFolder().string()});
  auto locker = zk::test::ChildProcess::Start(program, line, {.standardInput = input[0]});
  ::close(input[0]);
  ASSERT_TRUE(locker);
  const auto held = locker->ReadLine();
  ASSERT_TRUE(held && held->starts_with("held ") && *held != "held 0") << held.value_or("");

  const auto start = std::chrono::steady_clock::now();
  Peer other(kPrinter, "second", {}, kOther);
  const std::string otherJob = other.Line();
  ASSERT_TRUE(otherJob.starts_with("job ")) << "the other user's document did not start";
  Peer root(kPrinter, "third");
  const std::string rootJob = root.Line();
  ASSERT_TRUE(rootJob.starts_with("job ")) << "root's document did not start";
  EXPECT_EQ(other.Rest(), "printing " + otherJob.substr(4) + "\ndone " + otherJob.substr(4) + "\n");
  EXPECT_EQ(root.Rest(), "printing " + rootJob.substr(4) + "\ndone " + rootJob.substr(4) + "\n");
  const auto tool = zk::test::RunChild(ZK_SPOOL_TOOL, {"jobs", text::Narrow(kQueue)});
  ASSERT_TRUE(tool);
  EXPECT_EQ(tool->exitCode, 0);
  EXPECT_NE(tool->output.find("\tPeer\t"), std::string::npos) << tool->output;
  EXPECT_LT(std::chrono::steady_clock::now() - start, kUndelayed);
  ::close(input[1]);
  locker->Wait();
  EXPECT_EQ(Outputs(out_), (std::vector<std::string>{"first", "second", "third"}));
}

// Records and data the harmful user planted at the next ids: the other
// user's job passes over them, and they are never listed as jobs, however
// they name their owner.
TEST_F(OtherUsersQueueTest, PlantedJobFilesAreNeitherListedNorInTheWay) {
  const std::u16string other = text::Widen(std::to_string(kOther));
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
  for (DWORD id = 1; id <= 4; ++id) {
    char name[16];
    std::snprintf(name, sizeof name, "%05u", static_cast<unsigned>(id));
    if (id != 2) files.emplace_back(std::string(name) + ".SPL", std::vector<std::uint8_t>{'x'});
    if (id != 1) files.emplace_back(std::string(name) + ".SHD", Record(id, spooler::JobState::kSpooled, kQueue, id == 3 ? u"root" : other));
  }
  ASSERT_TRUE(Plant(SpoolFolder(), files));
  Peer job(kQueue, "real", {}, kOther);
  const std::string said = job.Line();
  ASSERT_TRUE(said.starts_with("job ")) << "the other user's document did not start";
  EXPECT_GT(std::stoul(said.substr(4)), 4u);
  EXPECT_FALSE(job.Rest().empty());
  const auto listed = Listed(kQueue);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_TRUE(listed[0].starts_with(said.substr(4) + " ")) << listed[0];
  EXPECT_TRUE(listed[0].ends_with(" Peer")) << listed[0];
}

// Ended records the harmful user planted tell no job's fate: neither one at
// the other user's job id, made while it prints, nor 1,100 at high ids,
// which prune nobody's records but the planter's.
TEST_F(OtherUsersQueueTest, PlantedEndedRecordsNeitherTellAFateNorPruneRealOnes) {
  const std::u16string other = text::Widen(std::to_string(kOther));
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> high;
  for (DWORD id = 100000; id < 101100; ++id) {
    high.emplace_back(std::to_string(id) + ".SHD", Record(id, spooler::JobState::kDeleted, kPrinter, u"root"));
  }
  ASSERT_TRUE(Plant(EndedFolder(), high));
  const DWORD first = PrintJob("first");
  ASSERT_NE(first, 0u);

  Peer job(kPrinter, "second", {"--pause-spooling"}, kOther);
  const std::string said = job.Line();
  ASSERT_TRUE(said.starts_with("job ")) << "the other user's document did not start";
  const DWORD id = static_cast<DWORD>(std::stoul(said.substr(4)));
  // Refused where the job's own name is there already; it must not matter.
  Plant(EndedFolder(), {{std::to_string(id) + ".SHD", Record(id, spooler::JobState::kDeleted, kPrinter, other)}});
  job.Go();
  EXPECT_EQ(job.Rest(), "printing " + std::to_string(id) + "\ndone " + std::to_string(id) + "\n");
  EXPECT_EQ(JobStatus(id), JOB_STATUS_PRINTED);
  EXPECT_EQ(JobStatus(first), JOB_STATUS_PRINTED);
  EXPECT_EQ(Outputs(out_), (std::vector<std::string>{"first", "second"}));
}

// A user deletes only its own jobs: another user's, root's included, is
// refused as access denied and stays queued; root deletes any.
TEST_F(OtherUsersQueueTest, AnotherUsersJobIsNotDeletedButAccessDenied) {
  Peer harmful(kQueue, "harmful", {}, kHarmful);
  const std::string harmfulJob = harmful.Line().substr(4);
  ASSERT_FALSE(harmful.Rest().empty());
  Peer root(kQueue, "root's");
  const std::string rootJob = root.Line().substr(4);
  ASSERT_FALSE(root.Rest().empty());
  // Refused, and said so in the system's words.
  const fs::path said = staging_ / "said";
  for (const std::string& job : {harmfulJob, rootJob}) {
    const posix::UniqueFd error(::open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    ASSERT_TRUE(error);
    const auto [path, line] = AsUser(kOther, ZK_SPOOL_TOOL, {"delete-job", text::Narrow(kQueue), job});
    const auto refused = zk::test::RunChild(path, line, {.standardError = error.Get()});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->exitCode, 1) << job;
    std::ifstream in(said);
    const std::string words{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(words.find("error 5"), std::string::npos) << words;
  }
  EXPECT_EQ(Listed(kQueue).size(), 2u);
  const auto own = RunAs(kHarmful, ZK_SPOOL_TOOL, {"delete-job", text::Narrow(kQueue), harmfulJob});
  ASSERT_TRUE(own);
  EXPECT_EQ(own->exitCode, 0);
  const auto byRoot = zk::test::RunChild(ZK_SPOOL_TOOL, {"delete-job", text::Narrow(kQueue), rootJob});
  ASSERT_TRUE(byRoot);
  EXPECT_EQ(byRoot->exitCode, 0);
  EXPECT_TRUE(Listed(kQueue).empty());
}

// A printer is held only by a job in its queue: the harmful user's job that
// stops at its port keeps the other user's waiting, listed for everyone to
// see, until root deletes it; then the other prints.
TEST_F(OtherUsersQueueTest, APrinterIsHeldOnlyByAJobInItsQueueWhichRootMayDelete) {
  Peer harmful(kPrinter, "held", {"--pause-printing"}, kHarmful);
  const std::string held = harmful.Line().substr(4);
  ASSERT_EQ(harmful.Line(), "printing " + held);
  Peer other(kPrinter, "after", {}, kOther);
  const std::string after = other.Line().substr(4);
  ASSERT_EQ(other.Line(), "waiting " + after);
  const auto listed = Listed(kPrinter);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0], held + " " + std::to_string(kHarmful) + " Peer");
  EXPECT_EQ(JobStatus(static_cast<DWORD>(std::stoul(held))), JOB_STATUS_PRINTING);

  const auto deleted = zk::test::RunChild(ZK_SPOOL_TOOL, {"delete-job", text::Narrow(kPrinter), held});
  ASSERT_TRUE(deleted);
  EXPECT_EQ(deleted->exitCode, 0);
  EXPECT_EQ(other.Rest(), "printing " + after + "\ndone " + after + "\n");
  harmful.Go();
  harmful.Rest();
  EXPECT_EQ(JobStatus(static_cast<DWORD>(std::stoul(held))), JOB_STATUS_DELETED);
  const auto outputs = Outputs(out_);
  EXPECT_EQ(std::ranges::count(outputs, "after"), 1);
  EXPECT_EQ(std::ranges::count(outputs, "held"), 0);
}

}  // namespace
}  // namespace zk::portmon::test
