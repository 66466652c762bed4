// ParseSpoolData over a two-sided card in 63,488-byte chunks with the card
// sequence stubbed, against raw writes of the same chunks to files of the
// same folder. Each iteration times both; the ratio holds on a noisy machine.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sysroot/sysroot.h"
#include "portmon/monitor/spool_parser.h"
#include "portmon/monitor/temp_files.h"
#include "spoolstream/spool_writer.h"

namespace {

using namespace zk;
using Clock = std::chrono::steady_clock;
using spool::SpoolRecordType;

// The stream is fed to the parser in pieces of at most 63,488 bytes. The raw baseline writes the
// same pieces.
constexpr std::size_t kChunk = 63'488;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Every card is reported as printed and nothing else is done, so the timing covers parsing and the
// parser's own work, not printing.
class StubSequence final : public portmon::CardSequence {
 public:
  bool PrintCard(portmon::JobState&) override { return true; }
};

// The static initialiser runs once per process, so repeated calls of the benchmark reuse one root.
void UseBenchSysroot() {
  static const bool done = [] {
    const auto root = std::filesystem::temp_directory_path() / ("zk-parser-bench-" + std::to_string(::getpid()));
    sysroot::UseRoot(root);
    return true;
  }();
  (void)done;
}

// Front: settings, Y, M, C, K, overlay, mask; back: K; with magnetic data.
std::vector<std::uint8_t> TwoSidedCard() {
  std::vector<std::uint8_t> stream;
  // The writer's callback appends each piece to the stream and always reports success.
  spool::SpoolWriter writer([&](std::span<const std::uint8_t> b) {
    stream.insert(stream.end(), b.begin(), b.end());
    return true;
  });
  spool::JobParameters job;
  job.copies = 1;
  job.sideMode = spool::kSideModeBothSides;
  writer.WriteJobHeader(job);
  const std::uint8_t track[] = {'1', '2', '3'};
  writer.WriteRecord(SpoolRecordType::REC_MAG_TRACK2, track);
  const spool::PrinterSettingItem items[] = {{70, 1}};
  writer.WritePrinterSettings(items);
  const std::vector<std::uint8_t> plane(spool::kPlaneBytes, 0x55);
  for (const auto type : {SpoolRecordType::REC_PLANE_Y, SpoolRecordType::REC_PLANE_M, SpoolRecordType::REC_PLANE_C,
                          SpoolRecordType::REC_PLANE_K, SpoolRecordType::REC_PLANE_OVERLAY,
                          SpoolRecordType::REC_PLANE_MASK}) {
    writer.WriteRecord(type, plane, type == SpoolRecordType::REC_PLANE_OVERLAY ? 0x0101 : 0);
  }
  writer.WriteEndOfSide();
  writer.WriteRecord(SpoolRecordType::REC_PLANE_K, plane);
  writer.WriteEndOfSide();
  writer.WriteEndOfJob();
  return stream;
}

void BM_ParseTwoSidedCard(benchmark::State& state) {
  UseBenchSysroot();
  const auto stream = TwoSidedCard();
  const auto folder = portmon::TempFolder();
  if (!folder) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const auto host = *sysroot::HostPath(*folder);
  StubSequence sequence;
  double parseSeconds = 0, rawSeconds = 0;
  std::int64_t n = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    portmon::JobState job;
    portmon::StartParserJob(job);
    // The loop advances by what the parser took, not by the piece size. If it takes 40,000 bytes
    // of the first 63,488, the next piece starts at 40,000. A result of zero counts as a refusal,
    // since otherwise the loop would never move.
    for (std::size_t at = 0; at < stream.size();) {
      DWORD written = 0;
      const auto piece = std::span(stream).subspan(at, std::min(kChunk, stream.size() - at));
      if (!portmon::ParseSpoolData(job, sequence, piece, written) || written == 0) {
        state.SkipWithError("the parser refused the stream");
        return;
      }
      at += written;
    }
    portmon::EndParserJob(job);
    const auto t1 = Clock::now();
    // Baseline: the same chunks written raw into a new file of the folder.
    const auto raw = host / "raw.bin";
    // The raw file goes into the same host folder the parser works in, so both paths write to the
    // same file system.
    const int fd = ::open(raw.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    for (std::size_t at = 0; at < stream.size(); at += kChunk) {
      const std::size_t size = std::min(kChunk, stream.size() - at);
      if (::write(fd, stream.data() + at, size) != static_cast<ssize_t>(size)) state.SkipWithError("raw write");
    }
    ::close(fd);
    ::unlink(raw.c_str());
    const auto t2 = Clock::now();
    parseSeconds += Seconds(t1 - t0);
    rawSeconds += Seconds(t2 - t1);
    state.SetIterationTime(Seconds(t1 - t0));
    // n counts completed iterations, and the per-run means below are divided by it.
    ++n;
  }
  state.SetBytesProcessed(n * static_cast<std::int64_t>(stream.size()));
  state.counters["parse_ms"] = parseSeconds / static_cast<double>(n) * 1e3;
  state.counters["raw_write_ms"] = rawSeconds / static_cast<double>(n) * 1e3;
  state.counters["ratio_to_raw_writes"] = rawSeconds > 0 ? parseSeconds / rawSeconds : 0;
}

BENCHMARK(BM_ParseTwoSidedCard)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
