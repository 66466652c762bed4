// zkcardapp [--printer NAME] [--cards N] [--jobs M] [--stripe-escape] [--setup]: a
// sample card application. It prints the member card, front and back, N times
// in one job (default once; a longer job is for profiling) on the printer
// (default: the model's name) through GDI, as a Windows card application does,
// tells the job's id and the job's spool file as soon as it is spooled; with
// --jobs, M such jobs one after another, as an office application printing a
// batch does. Then it watches each job until it is printed (its monitor
// reported it sent), deleted or in error, and tells what became of it. The magnetic stripe's data goes to
// the driver as track-1 text, or with --stripe-escape as JIS II data through
// the driver's escape. With --setup the printer driver's document sheet
// opens first on the card's settings (on the desktop when ZK_DESKTOP=1,
// served to another process with ZK_UI_DRIVER=NAME), and
// the card prints with what the user chose there; Cancel prints nothing.
// The sysroot is $ZK_ROOT.
// Exit codes: 0 printed (or the setup cancelled), 1 a call failed, 2 usage,
// 3 a job was not printed (deleted, in error, or still queued when the
// watch ended).
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "demo/cardapp/card_settings.h"
#include "demo/cardapp/gdi_calls.h"
#include "demo/cardapp/job_fate.h"
#include "demo/cardapp/print_job.h"
#include "demo/cardapp/print_setup.h"
#include "demo/cardapp/sample_card.h"
#include "platform/desktop/ui_hosts.h"
#include "platform/process/program_usage.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/monitor_host.h"
#include "platform/text/utf.h"
#include "product/product_build.h"

namespace {

using namespace zk::cardapp;

constexpr int kPrinted = 0;
constexpr int kFailed = 1;
constexpr int kNotPrinted = 3;

constexpr zk::process::ProgramUsage kProgramUsage{
    "zkcardapp",
    "usage: zkcardapp [--printer NAME] [--cards N] [--jobs M] [--stripe-escape] [--setup]\n"
    "Prints the sample member card on both sides through the printer's driver (default printer: the\n"
    "model's name) and tells what became of each job. --cards N cards in one job, --jobs M jobs,\n"
    "--stripe-escape the stripe's data through the driver's escape, --setup the driver's document\n"
    "sheet first. The sysroot is $ZK_ROOT.\n"
    "Exit status 0 printed (or the setup cancelled), 1 a call failed, 2 bad usage, 3 a job not printed.\n"};

int Usage(const char* problem) { return zk::process::RefuseArguments(kProgramUsage, problem); }

int Failed(const std::string& message) {
  std::fprintf(stderr, "zkcardapp: %s\n", message.c_str());
  return kFailed;
}

constexpr int kMostCards = 999;

// A count of cards or jobs: 1 to 999.
std::optional<int> Count(const std::string& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > kMostCards) return std::nullopt;
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  std::u16string printer(zk::product::CurrentBuild().shown.model);
  int cards = 1;
  int jobs = 1;
  StripeData stripe = StripeData::kText;
  bool setup = false;
  if (zk::process::AsksForHelp(zk::process::Arguments(argc, argv))) return zk::process::ShowUsage(kProgramUsage);
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--setup") {
      setup = true;
      continue;
    }
    if (arg == "--stripe-escape") {
      stripe = StripeData::kEscape;
      continue;
    }
    if (arg == "--cards" || arg == "--jobs") {
      const std::optional<int> value = i + 1 < argc ? Count(argv[++i]) : std::nullopt;
      if (!value) return Usage(arg == "--cards" ? "--cards takes a number from 1 to 999" : "--jobs takes a number from 1 to 999");
      (arg == "--cards" ? cards : jobs) = *value;
      continue;
    }
    if (arg != "--printer") return Usage("unknown argument");
    if (i + 1 >= argc) return Usage("--printer takes a printer name");
    const auto name = zk::text::Utf8ToUtf16(argv[++i]);
    if (!name || name->empty()) return Usage("the printer name is empty or not UTF-8");
    printer = *name;
  }
  const std::string printerText = zk::text::Narrow(printer);

  // The sheet's hosts first: asked for the desktop on no display, the
  // program says so before it does anything.
  std::optional<zk::desktop::UiHosts> hosts;
  if (setup && !(hosts = zk::desktop::StartUiHosts())) return kFailed;
  auto settings = ReadCardSettings(printer);
  if (!settings) return Failed("the printer \"" + printerText + "\" cannot be opened or its settings read");
  if (setup) {
    const SetupOutcome outcome = ChoosePrintSettings(nullptr, printer, *settings);
    hosts = {};
    if (outcome == SetupOutcome::kCancelled) {
      std::printf("print setup cancelled: nothing printed\n");
      return std::fflush(stdout) == 0 ? kPrinted : kFailed;
    }
    if (outcome == SetupOutcome::kFailed) return Failed("the print setup of \"" + printerText + "\" cannot be shown");
  }
  const std::string document = zk::text::Narrow(kDocumentName);
  std::vector<DWORD> spooled;
  try {
    for (int n = 0; n < jobs; ++n) {
      const DWORD job = PrintCards(printer, *settings, cards, stripe);
      const auto spoolFile = zk::spooler::JobSpoolFile(job);
      if (!spoolFile) return Failed("job " + std::to_string(job) + " has no spool file");
      spooled.push_back(job);
      std::printf("spooled \"%s\" on %s: job %u\n", document.c_str(), printerText.c_str(), job);
      std::printf("spool file: %s\n", spoolFile->c_str());
      // Each job is told as soon as it is spooled: a watcher learns it while
      // the next one is drawn.
      std::fflush(stdout);
    }
  } catch (const GdiFailure& failure) {
    return Failed(std::string(failure.what()) + " (printer \"" + printerText + "\")");
  }
  // The spooler runs in this process: a job reaches the printer only while
  // the process waits for it; each is told as it ended.
  int result = kPrinted;
  bool waiting = false;
  for (const DWORD job : spooled) {
    const JobFate fate = AwaitJobFate(printer, job);
    if (fate == JobFate::kPrinted) {
      std::printf("printed \"%s\" on %s: job %u\n", document.c_str(), printerText.c_str(), job);
    } else {
      std::printf("not printed \"%s\" on %s: job %u %s\n", document.c_str(), printerText.c_str(), job,
                  FateWords(fate));
      result = kNotPrinted;
      waiting = waiting || fate == JobFate::kWaiting;
    }
    std::fflush(stdout);
  }
  if (std::fflush(stdout) != 0) return kFailed;
  // A job still at its port past the watch is not waited for any longer.
  if (waiting && std::any_of(spooled.begin(), spooled.end(), zk::spooler::Despools)) std::_Exit(result);
  zk::spooler::WaitForDespool();
  return result;
}
