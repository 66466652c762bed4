// zkcardapp [--printer NAME] [--cards N] [--stripe-escape] [--setup]: a sample card
// application. It prints the member card, front and back, N times in one job
// (default once; a longer job is for profiling) on the printer (default: the
// model's name) through GDI, as a Windows card application does, then tells
// the job's id and the job's spool file. The magnetic stripe's data goes to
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
  std::fprintf(stderr, "zkcardapp: %s\nusage: zkcardapp [--printer NAME] [--cards N] [--stripe-escape] [--setup]\nThe sysroot is $ZK_ROOT.\n", problem);
  return kUsage;
}

int Failed(const std::string& message) {
  std::fprintf(stderr, "zkcardapp: %s\n", message.c_str());
  return kFailed;
}

constexpr int kMostCards = 999;

}  // namespace

int main(int argc, char** argv) {
  std::u16string printer(zk::product::CurrentBuild().shown.model);
  int cards = 1;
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
    if (arg == "--cards") {
      if (i + 1 >= argc) return Usage("--cards takes a number");
      const std::string count = argv[++i];
      int value = 0;
      const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), value);
      if (error != std::errc() || end != count.data() + count.size() || value < 1 || value > kMostCards) {
        return Usage("--cards takes a number from 1 to 999");
      }
      cards = value;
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
    const DWORD job = PrintCards(printer, *settings, cards, stripe);
    const auto spoolFile = zk::spooler::JobSpoolFile(job);
    if (!spoolFile) return Failed("job " + std::to_string(job) + " has no spool file");
    std::printf("printed \"%s\" on %s: job %u\n", zk::text::Narrow(kDocumentName).c_str(), printerText.c_str(), job);
    std::printf("spool file: %s\n", spoolFile->c_str());
  } catch (const GdiFailure& failure) {
    return Failed(std::string(failure.what()) + " (printer \"" + printerText + "\")");
  }
  // The spooler runs in this process: the job reaches the printer only if
  // the process waits for its despooling before it ends.
  zk::spooler::WaitForDespool();
  return std::fflush(stdout) == 0 ? kPrinted : kFailed;
}
