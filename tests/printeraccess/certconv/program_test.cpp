// How the converter starts its program, judges its end and keeps its work
// files, with stand-in programs where the real one cannot show a case.
#include "tests/printeraccess/certconv/certconv_fixture.h"

#include "platform/clock/fake_clock.h"
#include "platform/process/process_identity.h"
#include "product/product_build.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <future>
#include <sstream>

namespace zk::certconv::test {
namespace {

using ProgramTest = CertConvTest;

constexpr std::string_view kPassword("secret\0", 7);

// Every argument the exports refuse, with a program that shows whether it
// was started.
struct ArgumentCase {
  const char* what;
  std::int32_t inputLength = 10;
  std::int32_t passwordLength = 7;
  bool noInput = false;
  bool noPassword = false;
  bool noCertificate = false;
  bool noKey = false;
};

TEST_F(ProgramTest, ArgumentsOutOfRangeGiveThreeWithoutStartingTheProgram) {
  UseProgram(LoudProgram());
  const Bytes input(kMaxInput + 1, 0x30);
  const Bytes password(kMaxPassword + 1, 'p');
  Bytes output(kOutputBufferSize);
  Bytes key(kOutputBufferSize);
  const ArgumentCase cases[] = {
      {.what = "input of 8191 bytes", .inputLength = kMaxInput + 1},
      {.what = "empty input", .inputLength = 0},
      {.what = "negative input length", .inputLength = -1},
      {.what = "no input", .noInput = true},
      {.what = "password of 257 bytes", .passwordLength = kMaxPassword + 1},
      {.what = "negative password length", .passwordLength = -1},
      {.what = "a password length without a password", .noPassword = true},
      {.what = "no certificate buffer", .noCertificate = true},
      {.what = "no key buffer", .noKey = true},
  };
  for (const ArgumentCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::uint8_t* in = c.noInput ? nullptr : input.data();
    std::int32_t certificateLength = -1;
    std::int32_t keyLength = -1;
    EXPECT_EQ(pkcs12_(in, c.inputLength, c.noPassword ? nullptr : password.data(), c.passwordLength,
                      c.noCertificate ? nullptr : output.data(), &certificateLength,
                      c.noKey ? nullptr : key.data(), &keyLength),
              kArgumentOrFileError);
    EXPECT_EQ(certificateLength, 0);
    EXPECT_EQ(keyLength, 0);
    if (c.passwordLength != 7 || c.noPassword || c.noKey) continue;  // no such argument
    std::int32_t pemLength = -1;
    EXPECT_EQ(derToPem_(in, c.inputLength, c.noCertificate ? nullptr : output.data(), &pemLength),
              kArgumentOrFileError);
    EXPECT_EQ(pemLength, 0);
  }
  // A missing length pointer; the other length is still cleared.
  std::int32_t length = -1;
  EXPECT_EQ(pkcs12_(input.data(), 10, nullptr, 0, output.data(), nullptr, key.data(), &length),
            kArgumentOrFileError);
  EXPECT_EQ(length, 0);
  length = -1;
  EXPECT_EQ(pkcs12_(input.data(), 10, nullptr, 0, output.data(), &length, key.data(), nullptr),
            kArgumentOrFileError);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(derToPem_(input.data(), 10, output.data(), nullptr), kArgumentOrFileError);
  EXPECT_FALSE(LoudProgramStarted());

  // The largest input and password do reach the program.
  EXPECT_EQ(Pkcs12(Bytes(kMaxInput, 0x30), password.data(), kMaxPassword).result, kConversionFailed);
  EXPECT_TRUE(LoudProgramStarted());
}

struct EndCase {
  const char* what;
  std::string body;
  std::int32_t pkcs12;
  std::int32_t derToPem;
};

// Results judged from the exit code and the first line of the error output.
TEST_F(ProgramTest, ResultFollowsTheExitCodeAndTheFirstErrorLine) {
  const EndCase cases[] = {
      {"exit 1 without error text", "exit 1", kConversionFailed, kConversionFailed},
      {"wrong-password line", "printf 'Mac verify error: invalid password?\\n' >&2; exit 1",
       kWrongPassword, kWrongPassword},
      {"wrong-password line ended by CR LF",
       "printf 'Mac verify error: invalid password?\\r\\n' >&2; exit 1", kWrongPassword,
       kWrongPassword},
      {"wrong-password line without a line end",
       "printf 'Mac verify error: invalid password?' >&2; exit 1", kConversionFailed,
       kConversionFailed},
      {"wrong-password line second",
       "printf 'Warning\\nMac verify error: invalid password?\\n' >&2; exit 1", kConversionFailed,
       kConversionFailed},
      {"killed by a signal", "kill -9 $$", kConversionFailed, kConversionFailed},
      // Ends before the password is written: the write fails quietly and
      // this process lives on.
      {"ends without reading its input", "exec 0<&-; exit 3", kConversionFailed,
       kConversionFailed},
      // Success without the outputs is no conversion.
      {"exit 0 writing nothing", "exit 0", kConversionFailed, kConversionFailed},
      {"exit 0 writing the certificate only",
       "case \"$*\" in *GMN12CE1.tmp*) echo CERTIFICATE > GMN12CE1.tmp ;; esac; exit 0",
       kConversionFailed, kConverted},
  };
  int index = 0;
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.what);
    UseProgram(Script("end" + std::to_string(index++) + ".sh", c.body));
    EXPECT_EQ(Pkcs12(ToBytes("pkcs12"), kPassword).result, c.pkcs12);
    Bytes pem;
    EXPECT_EQ(DerToPem(ToBytes("der"), pem), c.derToPem);
  }
}

TEST_F(ProgramTest, AProgramThatCannotBeStartedGivesThree) {
  const std::filesystem::path notExecutable = Folder() / "plain.txt";
  WriteBytes(notExecutable, ToBytes("text"));
  for (const std::filesystem::path& program :
       {Folder() / "missing", notExecutable, std::filesystem::path("openssl")}) {
    SCOPED_TRACE(program.string());
    UseProgram(program);  // "openssl": no search path, a relative setting is refused
    EXPECT_EQ(Pkcs12(ToBytes("pkcs12"), kPassword).result, kArgumentOrFileError);
    Bytes pem;
    EXPECT_EQ(DerToPem(ToBytes("der"), pem), kArgumentOrFileError);
  }
}

// A program that never ends is ended at the time limit, which a fake clock
// reaches at once.
TEST_F(ProgramTest, ARunThatOutlivesTheTimeLimitIsEndedAndGivesTwo) {
  UseProgram(Script("hang.sh", "exec sleep infinity"));
  FakeClock clock;
  clock.ExpireWaitsAtOnce(true);
  ScopedClock useClock(clock);
  EXPECT_EQ(Pkcs12(ToBytes("pkcs12"), kPassword).result, kConversionFailed);
  Bytes pem;
  EXPECT_EQ(DerToPem(ToBytes("der"), pem), kConversionFailed);
}

// What the program sees: its work folder, the files' modes, its arguments and
// its descriptors, logged by a stand-in that then runs the real program.
TEST_F(ProgramTest, ProgramWorksInAPrivateFolderAndReadsThePasswordFromItsInput) {
  MakeCertificate("printer");
  const Bytes file = MakePkcs12("printer", "secret");
  const std::filesystem::path log = Folder() / "seen.log";
  // A descriptor of this process that an exec would pass on.
  const int inheritable = ::open((Folder() / "inherited.txt").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(inheritable, 0);
  UseProgram(Script("spy.sh", "log='" + log.string() + "'\n"
                              "pwd >> \"$log\"\n"
                              "stat -c '%a %n' . * >> \"$log\"\n"
                              "echo \"args: $*\" >> \"$log\"\n"
                              "ls -l /proc/$$/fd >> \"$log\"\n"
                              "exec /usr/bin/openssl \"$@\""));
  const Pkcs12Outcome out = Pkcs12(file, kPassword);
  ASSERT_EQ(out.result, kConverted);
  const std::string seen = ToText(ReadBytes(log));
  const std::string folder = seen.substr(0, seen.find('\n'));
  EXPECT_EQ(std::filesystem::path(folder).parent_path(), Runtime()) << seen;
  for (const char* entry : {"700 .", "600 GMN12CE0.tmp", "600 GMN12CE1.tmp", "600 GMN12CE2.tmp",
                            "600 GMN12SSL.err"}) {
    EXPECT_NE(seen.find(std::string(entry) + "\n"), std::string::npos) << entry << "\n" << seen;
  }
  EXPECT_NE(seen.find("args: pkcs12 -nokeys -in GMN12CE0.tmp -out GMN12CE1.tmp -passin stdin\n"),
            std::string::npos)
      << seen;
  EXPECT_NE(seen.find("args: pkcs12 -nocerts -nodes -in GMN12CE0.tmp -out GMN12CE2.tmp -passin stdin\n"),
            std::string::npos)
      << seen;
  EXPECT_EQ(seen.find("secret"), std::string::npos);
  EXPECT_EQ(seen.find("inherited.txt"), std::string::npos) << seen;
  ::close(inheritable);
}

// Two calls at once: the stand-in holds each first run until both have
// reported their folder, so the calls overlap for certain.
TEST_F(ProgramTest, TwoConversionsAtOnceWorkInSeparateFolders) {
  MakeCertificate("first");
  MakeCertificate("second");
  const Bytes firstFile = MakePkcs12("first", "one");
  const Bytes secondFile = MakePkcs12("second", "two");
  const std::filesystem::path ready = Folder() / "ready";
  const std::filesystem::path gate = Folder() / "gate";
  ASSERT_EQ(::mkfifo(ready.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
  // Both ends open read-write here, so neither open nor read sees an end.
  const int readyFd = ::open(ready.c_str(), O_RDWR | O_CLOEXEC);
  const int gateFd = ::open(gate.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(readyFd, 0);
  ASSERT_GE(gateFd, 0);
  UseProgram(Script("gated.sh", "case \"$*\" in *-nokeys*)\n"
                                "  pwd > '" + ready.string() + "'\n"
                                "  read go < '" + gate.string() + "' ;;\n"
                                "esac\n"
                                "exec /usr/bin/openssl \"$@\""));

  auto first = std::async(std::launch::async,
                          [&] { return Pkcs12(firstFile, std::string_view("one\0", 4)); });
  auto second = std::async(std::launch::async,
                           [&] { return Pkcs12(secondFile, std::string_view("two\0", 4)); });

  std::string folders;
  while (std::count(folders.begin(), folders.end(), '\n') < 2) {
    pollfd wait{readyFd, POLLIN, 0};
    ASSERT_EQ(::poll(&wait, 1, 30000), 1) << "a broken test, not a delay";
    char buffer[512];
    const ssize_t got = ::read(readyFd, buffer, sizeof buffer);
    ASSERT_GT(got, 0);
    folders.append(buffer, static_cast<std::size_t>(got));
  }
  ASSERT_EQ(::write(gateFd, "go\ngo\n", 6), 6);
  const Pkcs12Outcome firstOut = first.get();
  const Pkcs12Outcome secondOut = second.get();
  ::close(readyFd);
  ::close(gateFd);

  std::istringstream lines(folders);
  std::string a;
  std::string b;
  std::getline(lines, a);
  std::getline(lines, b);
  EXPECT_NE(a, b);
  ASSERT_EQ(firstOut.result, kConverted);
  ASSERT_EQ(secondOut.result, kConverted);
  WriteBytes(Folder() / "a.pem", firstOut.certificate);
  WriteBytes(Folder() / "b.pem", secondOut.certificate);
  EXPECT_EQ(Openssl({"x509", "-in", "a.pem", "-noout", "-subject"}), "subject=CN = first\n");
  EXPECT_EQ(Openssl({"x509", "-in", "b.pem", "-noout", "-subject"}), "subject=CN = second\n");
}

// A caller killed while its program runs leaves its work folder, the
// unencrypted key in it; the next conversion, in another process, removes
// it. Here the program kills its caller once it has written the key.
TEST_F(ProgramTest, AKilledCallersWorkFilesAreRemovedByTheNextConversion) {
  UseProgram(Script("killer.sh", "case \"$*\" in *-nocerts*)\n"
                                 "  echo KEY > GMN12CE2.tmp; kill -9 $PPID ;;\n"
                                 "esac\n"
                                 "echo CERTIFICATE > GMN12CE1.tmp"));
  const pid_t caller = ::fork();
  ASSERT_GE(caller, 0);
  if (caller == 0) {
    Pkcs12(ToBytes("pkcs12"), kPassword);
    ::_exit(0);  // not reached: the program ends this process first
  }
  int status = 0;
  ASSERT_EQ(::waitpid(caller, &status, 0), caller);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  const std::vector<std::string> left = RuntimeEntries();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(ToText(ReadBytes(Runtime() / left[0] / "GMN12CE2.tmp")), "KEY\n");

  // A folder of a caller still running, this process, stays; one whose
  // name tells no caller is not the converter's to judge.
  const std::u16string_view converter = product::CurrentBuild().files.certificateConverter;
  const std::string prefix = std::string(converter.begin(), converter.end()) + "-";
  const auto self = process::CurrentProcessIdentity();
  const std::string live = prefix + std::to_string(self.pid) + "-" + std::to_string(self.startTime) + "-abcdef";
  const std::string unknown = prefix + "abcdef";
  for (const std::string& name : {live, unknown}) {
    std::filesystem::create_directory(Runtime() / name);
    WriteBytes(Runtime() / name / "GMN12CE2.tmp", ToBytes("KEY\n"));
  }

  UseProgram(Script("converts.sh", "echo PEM > GMN12CE1.tmp; echo PEM > GMN12CE2.tmp"));
  EXPECT_EQ(Pkcs12(ToBytes("pkcs12"), kPassword).result, kConverted);
  std::vector<std::string> after = RuntimeEntries();
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, (std::vector<std::string>{live, unknown}));  // digits sort first
  for (const std::string& name : after) std::filesystem::remove_all(Runtime() / name);
}

}  // namespace
}  // namespace zk::certconv::test
