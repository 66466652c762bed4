// Incremental reader of the spool record stream. It is fed the stream in
// chunks of any size, split anywhere (a port monitor gets it in WritePort
// calls), and yields complete records. A record that lies whole inside the
// chunk is yielded in place; only a record split across chunks is gathered,
// into one buffer sized by its checked length.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "spoolstream/spool_record.h"

namespace zk::spool {

// One complete record. The payload points into the caller's chunk or into
// the reader; it stays valid until the next call to the reader or until the
// chunk is released, whichever comes first.
struct SpoolRecordView {
  SpoolRecordHeader header;
  std::span<const std::uint8_t> payload;
  std::uint64_t offset = 0;  // of the header within the stream

  const SpoolRecordTypeInfo& info() const { return *FindSpoolRecordType(header.type); }
};

enum class SpoolErrorKind {
  kFirstRecordNotJobHeader,  // the stream does not begin with REC_JOB_HEADER
  kUnknownType,              // the header's type is no record type
  kBadPayloadLength,         // the header's length is not allowed for its type
  kTruncated,                // the stream ended inside a record
};

struct SpoolError {
  SpoolErrorKind kind{};
  std::uint64_t offset = 0;           // of the offending record's header
  SpoolRecordType type{};             // when the type word was read
  std::uint32_t payloadLength = 0;    // when the header was read
  std::uint64_t bytesReceived = 0;    // kTruncated: bytes of the record that came

  friend bool operator==(const SpoolError&, const SpoolError&) = default;
};

// One line for people, naming the record and what is wrong with it.
std::string DescribeSpoolError(const SpoolError& error);

enum class FirstRecordRule {
  kRequireJobHeader,  // as a port monitor reads a job
  kAny,               // for tools that show whatever was written
};

class SpoolReader {
 public:
  explicit SpoolReader(FirstRecordRule rule = FirstRecordRule::kRequireJobHeader);

  // Takes bytes from the front of input and returns the next complete
  // record, or nullopt once input is used up (or the stream is broken: see
  // error()). Call again with the rest of input until it is empty.
  std::optional<SpoolRecordView> Next(std::span<const std::uint8_t>& input);

  // The end of the stream: reports kTruncated when it ends inside a record,
  // or the error that stopped the reader. nullopt for a sound stream.
  std::optional<SpoolError> Finish();

  // Set for good once the stream is found broken; Next() then takes nothing.
  const std::optional<SpoolError>& error() const { return error_; }

  // Bytes taken so far.
  std::uint64_t bytesConsumed() const { return consumed_; }

 private:
  bool CheckTypeWord();
  bool CheckHeader();
  std::span<const std::uint8_t> Take(std::span<const std::uint8_t>& input, std::size_t count);

  FirstRecordRule rule_;
  std::uint64_t consumed_ = 0;
  std::uint64_t recordOffset_ = 0;
  bool firstRecord_ = true;

  // The record in progress: header bytes gathered, then its checked header
  // and the payload gathered so far when it spans chunks.
  SpoolRecordHeaderBytes headerBytes_{};
  std::size_t headerFill_ = 0;
  std::optional<SpoolRecordHeader> header_;
  std::vector<std::uint8_t> payload_;
  bool gathering_ = false;

  std::optional<SpoolError> error_;
};

// Reads a whole stream held in memory, calling onRecord for each record in
// order; the error that ends it, or nullopt. The shape a fuzz target needs.
std::optional<SpoolError> ReadSpoolStream(
    std::span<const std::uint8_t> stream,
    const std::function<void(const SpoolRecordView&)>& onRecord,
    FirstRecordRule rule = FirstRecordRule::kRequireJobHeader);

}  // namespace zk::spool
