#include "printeraccess/certconv/conversion.h"

#include "printeraccess/certconv/certconv_exports.h"
#include "printeraccess/certconv/conversion_program.h"
#include "printeraccess/certconv/error_file.h"
#include "printeraccess/certconv/work_folder.h"

#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

namespace zk::certconv {

namespace {

// The result of one run: kConverted when it exited with 0.
std::int32_t Run(const std::string& program, const std::vector<std::string>& arguments,
                 const WorkFolder& folder, std::optional<std::span<const std::uint8_t>> password) {
  const RunOutcome outcome = RunProgram(program, arguments, folder, password);
  switch (outcome.kind) {
    case RunOutcome::Kind::kNotStarted: return kArgumentOrFileError;
    case RunOutcome::Kind::kTimedOut:
    case RunOutcome::Kind::kLost: return kConversionFailed;
    case RunOutcome::Kind::kExited: break;
  }
  return outcome.exitCode == 0 ? kConverted : EvaluateErrorFile(folder);
}

// Reads an output file; one of kOutputBufferSize bytes or more is refused,
// and so is an empty one: the outputs are made empty before the program
// runs, so a program that ended with 0 without writing one left it so.
std::int32_t ReadOutput(const WorkFolder& folder, const char* name, SecretBytes& output) {
  const FileRead read = folder.ReadFile(name, output.Capacity());
  if (read.failure != FileRead::Failure::kNone || read.size == 0 ||
      read.size >= static_cast<std::size_t>(kOutputBufferSize)) {
    return kConversionFailed;
  }
  output.SetSize(read.size);
  return kConverted;
}

// Sets the folder up with the input and the empty outputs, so that every
// file the call leaves there is made by this process with mode 0600.
bool Prepare(const WorkFolder& folder, std::span<const std::uint8_t> input,
             std::initializer_list<const char*> outputs) {
  if (!folder.Ok() || !folder.WriteFile(kInputFile, input)) return false;
  for (const char* output : outputs) {
    posix::UniqueFd file = folder.Create(output);
    if (!file || ::close(file.Release()) != 0) return false;
  }
  return true;
}

}  // namespace

std::int32_t SplitPkcs12(std::span<const std::uint8_t> pkcs12, std::span<const std::uint8_t> password,
                         SecretBytes& certificate, SecretBytes& key) {
  const std::optional<std::string> program = ProgramPath();
  if (!program) return kArgumentOrFileError;
  const WorkFolder folder;
  if (!Prepare(folder, pkcs12, {kCertificateFile, kKeyFile})) return kArgumentOrFileError;

  // The password never appears in an argument: an empty one is named as
  // such, any other is read from the standard input.
  const bool empty = password.empty();
  const std::string passwordSource = empty ? "pass:" : "stdin";
  const std::optional<std::span<const std::uint8_t>> sent =
      empty ? std::nullopt : std::optional(password);

  std::int32_t result = Run(*program,
                            {"pkcs12", "-nokeys", "-in", kInputFile, "-out", kCertificateFile,
                             "-passin", passwordSource},
                            folder, sent);
  if (result != kConverted) return result;
  result = Run(*program,
               {"pkcs12", "-nocerts", "-nodes", "-in", kInputFile, "-out", kKeyFile, "-passin",
                passwordSource},
               folder, sent);
  if (result != kConverted) return result;
  result = ReadOutput(folder, kCertificateFile, certificate);
  if (result != kConverted) return result;
  return ReadOutput(folder, kKeyFile, key);
}

std::int32_t ConvertDerToPem(std::span<const std::uint8_t> der, SecretBytes& pem) {
  const std::optional<std::string> program = ProgramPath();
  if (!program) return kArgumentOrFileError;
  const WorkFolder folder;
  if (!Prepare(folder, der, {kCertificateFile})) return kArgumentOrFileError;
  const std::int32_t result = Run(
      *program, {"x509", "-inform", "DER", "-in", kInputFile, "-out", kCertificateFile}, folder,
      std::nullopt);
  if (result != kConverted) return result;
  return ReadOutput(folder, kCertificateFile, pem);
}

}  // namespace zk::certconv
