// Another printing process for the job queue tests, in the sysroot that
// ZK_ROOT names:
//   spool_peer PRINTER TEXT [--pause-spooling] [--pause-printing] [--pause-waiting]
// Spools TEXT as one job on PRINTER and despools it, saying on its standard
// output "job ID" once the job exists, "waiting ID" each time the job is
// about to wait for its turn at the port, "printing ID" at its first write
// to the port and "done ID" when its despooling has ended. --pause-spooling
// stops before the job's document is written, --pause-printing at the first
// write, --pause-waiting at the first wait, until a line comes on the
// standard input. Exits 1 when the job cannot be spooled.
#include "platform/spooler/jobs.h"
#include "platform/spooler/monitor_host.h"
#include "platform/spooler/spooler.h"
#include "platform/text/utf.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void Say(const char* what, DWORD job) {
  std::printf("%s %u\n", what, static_cast<unsigned>(job));
  std::fflush(stdout);
}

void AwaitLine() {
  char byte = 0;
  while (::read(STDIN_FILENO, &byte, 1) == 1 && byte != '\n') {
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  bool pauseSpooling = false;
  bool pausePrinting = false;
  bool pauseWaiting = false;
  for (int i = 3; i < argc; ++i) {
    pauseSpooling = pauseSpooling || std::strcmp(argv[i], "--pause-spooling") == 0;
    pausePrinting = pausePrinting || std::strcmp(argv[i], "--pause-printing") == 0;
    pauseWaiting = pauseWaiting || std::strcmp(argv[i], "--pause-waiting") == 0;
  }
  zk::spooler::SetDespoolOptions({
      .beforeWrite =
          [pausePrinting](DWORD job, std::uint64_t offset) {
            if (offset != 0) return;
            Say("printing", job);
            if (pausePrinting) AwaitLine();
          },
      .beforeQueueWait =
          [pauseWaiting, first = true](DWORD job) mutable {
            Say("waiting", job);
            if (pauseWaiting && first) AwaitLine();
            first = false;
          },
  });

  std::u16string printerName = zk::text::Widen(argv[1]);
  HANDLE printer = nullptr;
  if (!OpenPrinterW(printerName.data(), &printer, nullptr)) return 1;
  std::u16string document = u"Peer";
  DOC_INFO_1W info{document.data(), nullptr, nullptr};
  const DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<BYTE*>(&info));
  if (job == 0) return 1;
  Say("job", job);
  if (pauseSpooling) AwaitLine();
  std::string text = argv[2];
  DWORD written = 0;
  if (!WritePrinter(printer, text.data(), static_cast<DWORD>(text.size()), &written) || !EndDocPrinter(printer)) {
    return 1;
  }
  ClosePrinter(printer);
  zk::spooler::WaitForDespool();
  Say("done", job);
  return 0;
}
