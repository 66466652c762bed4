// zkcardapp [--printer NAME] [--cards N] [--jobs M] [--stripe-escape] [--setup]: a
// sample card application. It prints the member card, front and back, N times
// in one job (default once; a longer job is for profiling) on the printer
// (default: the model's name) through GDI, as a Windows card application does,
// then tells the job's id and the job's spool file; with --jobs, M such jobs
// one after another, as an office application printing a batch does. The magnetic stripe's data goes to
// the driver as track-1 text, or with --stripe-escape as JIS II data through
// the driver's escape. With --setup the printer driver's document sheet
// opens first on the card's settings (on the desktop when ZK_DESKTOP=1,
// served to another process with ZK_UI_DRIVER=NAME), and
// the card prints with what the user chose there; Cancel prints nothing.
// The sysroot is $ZK_ROOT.
// Exit codes: 0 printed (or the setup cancelled), 1 a call failed, 2 usage.
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>

#include "demo/cardapp/card_settings.h"
#include "demo/cardapp/gdi_calls.h"
#include "demo/cardapp/print_job.h"
#include "demo/cardapp/print_setup.h"
#include "demo/cardapp/sample_card.h"
#include "platform/desktop/ui_hosts.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/monitor_host.h"
#include "platform/text/utf.h"
#include "product/product_build.h"

namespace {

using namespace zk::cardapp;

constexpr int kPrinted = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

int Usage(const char* problem) {
  std::fprintf(stderr, "zkcardapp: %s\nusage: zkcardapp [--printer NAME] [--cards N] [--jobs M] [--stripe-escape] [--setup]\nThe sysroot is $ZK_ROOT.\n", problem);
  return kUsage;
}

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

  auto settings = ReadCardSettings(printer);
  if (!settings) return Failed("the printer \"" + printerText + "\" cannot be opened or its settings read");
  if (setup) {
    auto hosts = zk::desktop::StartUiHosts();
    const SetupOutcome outcome = ChoosePrintSettings(nullptr, printer, *settings);
    hosts = {};
    if (outcome == SetupOutcome::kCancelled) {
      std::printf("print setup cancelled: nothing printed\n");
      return std::fflush(stdout) == 0 ? kPrinted : kFailed;
    }
    if (outcome == SetupOutcome::kFailed) return Failed("the print setup of \"" + printerText + "\" cannot be shown");
  }
  try {
    for (int n = 0; n < jobs; ++n) {
      const DWORD job = PrintCards(printer, *settings, cards, stripe);
      const auto spoolFile = zk::spooler::JobSpoolFile(job);
      if (!spoolFile) return Failed("job " + std::to_string(job) + " has no spool file");
      std::printf("printed \"%s\" on %s: job %u\n", zk::text::Narrow(kDocumentName).c_str(), printerText.c_str(), job);
      std::printf("spool file: %s\n", spoolFile->c_str());
      // Each job is told as soon as it is spooled: a watcher learns it while
      // the next one is drawn.
      std::fflush(stdout);
    }
  } catch (const GdiFailure& failure) {
    return Failed(std::string(failure.what()) + " (printer \"" + printerText + "\")");
  }
  // The spooler runs in this process: the job reaches the printer only if
  // the process waits for its despooling before it ends.
  zk::spooler::WaitForDespool();
  return std::fflush(stdout) == 0 ? kPrinted : kFailed;
}
