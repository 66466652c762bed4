// zkspooldump [--show-data] FILE: shows a spool record stream one record per
// line. Card data records show their digest unless --show-data is given.
// Exit status 0 for a sound stream, 1 for an unreadable file or a broken
// stream (after the lines of the records before the fault), 2 for bad usage.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/process/program_usage.h"
#include "spoolstream/spool_reader.h"
#include "tools/zkspooldump/record_line.h"

namespace {

using zk::spool::SpoolReader;

// Read in modest chunks, as a port monitor receives the stream: a file of
// many planes never has to fit in memory at once.
constexpr std::size_t kChunkBytes = 64 * 1024;

constexpr zk::process::ProgramUsage kUsage{
    "zkspooldump",
    "usage: zkspooldump [--show-data] FILE\n"
    "Shows the spool record stream in FILE one record per line: its offset, type and fields.\n"
    "Card data records show their digest unless --show-data is given.\n"
    "Exit status 0 a sound stream, 1 an unreadable file or a broken stream, 2 bad usage.\n"};

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

int Fail(const std::string& file, const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "zkspooldump: %s: %s\n", file.c_str(), message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  auto data = zk::spooldump::DataDisplay::kDigest;
  const auto arguments = zk::process::Arguments(argc, argv);
  if (zk::process::AsksForHelp(arguments)) return zk::process::ShowUsage(kUsage);
  std::vector<std::string> files;
  for (const std::string argument : arguments) {
    if (argument == "--show-data") {
      data = zk::spooldump::DataDisplay::kBytes;
    } else if (zk::process::LooksLikeOption(argument)) {
      return zk::process::RefuseOption(kUsage, argument);
    } else {
      files.push_back(argument);
    }
  }
  if (files.size() != 1) return zk::process::RefuseArguments(kUsage, "takes one file");
  const std::string& file = files.front();
  std::unique_ptr<std::FILE, FileCloser> in(std::fopen(file.c_str(), "rb"));
  if (!in) return Fail(file, "cannot open the file");

  // Streams a port monitor would refuse are still shown; the note says so.
  SpoolReader reader(zk::spool::FirstRecordRule::kAny);
  bool first = true;
  std::vector<std::uint8_t> chunk(kChunkBytes);
  for (;;) {
    const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), in.get());
    if (got == 0) {
      if (std::ferror(in.get())) return Fail(file, "read error");
      break;
    }
    std::span<const std::uint8_t> input(chunk.data(), got);
    while (auto record = reader.Next(input)) {
      if (first && record->header.type != zk::spool::SpoolRecordType::REC_JOB_HEADER) {
        std::fprintf(stderr,
                     "zkspooldump: %s: note: the stream does not begin with REC_JOB_HEADER; "
                     "a port monitor refuses it\n",
                     file.c_str());
      }
      first = false;
      const auto line = zk::spooldump::FormatRecord(*record, data);
      if (!line) {
        return Fail(file, "at offset " + std::to_string(record->offset) + ": malformed " +
                              std::string(record->info().name) + " payload");
      }
      std::fputs(line->c_str(), stdout);
      std::fputc('\n', stdout);
    }
    if (reader.error()) break;
  }
  if (const auto error = reader.Finish()) return Fail(file, zk::spool::DescribeSpoolError(*error));
  return std::fflush(stdout) == 0 ? 0 : 1;
}
