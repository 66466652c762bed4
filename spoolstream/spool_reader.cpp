/*
 * Splits the spool stream into records as chunks arrive, and turns a reader error into a readable
 * line. Next first gathers the 20 header bytes, possibly across calls. It judges the type word
 * once its 4 bytes are in and the whole header once all 20 are in. It then yields the payload
 * either as a view into the caller's chunk or, when the payload spans chunks, from the reader's
 * own buffer. Finish is called once the input ends and reports a record left incomplete. After the
 * first error every later call returns that error and takes no bytes. ReadSpoolStream drives Next
 * and then Finish over one span.
 */
#include "spoolstream/spool_reader.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace zk::spool {

namespace {

// Uses the table's name when the type is known, otherwise the raw value in hex. "0x" plus 8 digits
// plus NUL fits in the 16-byte buffer.
std::string TypeText(SpoolRecordType type) {
  const std::string_view name = SpoolRecordTypeName(type);
  if (!name.empty()) return std::string(name);
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(type));
  return "type " + std::string(hex);
}

// Example: a data record's rule gives "0 to 687904". A rule with min equal to max gives "exactly
// N", and a step is named only when it exceeds 1.
std::string AllowedText(const PayloadRule& rule) {
  if (rule.min == rule.max) return "exactly " + std::to_string(rule.min);
  std::string text = std::to_string(rule.min) + " to " + std::to_string(rule.max);
  if (rule.step > 1) text += " in steps of " + std::to_string(rule.step);
  return text;
}

}  // namespace

std::string DescribeSpoolError(const SpoolError& error) {
  const std::string at = "at offset " + std::to_string(error.offset) + ": ";
  switch (error.kind) {
    case SpoolErrorKind::kFirstRecordNotJobHeader:
      return at + "the stream begins with " + TypeText(error.type) + ", not REC_JOB_HEADER";
    case SpoolErrorKind::kUnknownType:
      return at + "unknown record " + TypeText(error.type);
    case SpoolErrorKind::kBadPayloadLength: {
      // A reader only reports this kind for a known type, but the info may be null for a
      // hand-built error, hence the "none" fallback.
      const auto* info = FindSpoolRecordType(error.type);
      return at + TypeText(error.type) + " with payload length " + std::to_string(error.payloadLength) +
             " (allowed: " + (info ? AllowedText(info->payload) : std::string("none")) + ")";
    }
    case SpoolErrorKind::kTruncated:
      // bytesReceived counts from the header's first byte. Below 20 the record ended inside its
      // header; otherwise the excess is payload. Example: 30 bytes of a plane record reads "10 of
      // 687904 payload bytes".
      if (error.bytesReceived < kSpoolRecordHeaderSize) {
        return at + "the stream ends inside a record header (" + std::to_string(error.bytesReceived) +
               " of " + std::to_string(kSpoolRecordHeaderSize) + " bytes)";
      }
      return at + "the stream ends inside " + TypeText(error.type) + " (" +
             std::to_string(error.bytesReceived - kSpoolRecordHeaderSize) + " of " +
             std::to_string(error.payloadLength) + " payload bytes)";
  }
  // Reached only for a kind value outside the enum.
  return at + "broken stream";
}

SpoolReader::SpoolReader(FirstRecordRule rule) : rule_(rule) {}

// count must not exceed input.size(); every caller clamps it with std::min. consumed_ advances in
// step so that record offsets stay absolute within the stream.
std::span<const std::uint8_t> SpoolReader::Take(std::span<const std::uint8_t>& input,
                                                 std::size_t count) {
  const auto taken = input.first(count);
  input = input.subspan(count);
  consumed_ += count;
  return taken;
}

bool SpoolReader::CheckTypeWord() {
  // headerBytes_ already holds at least 4 bytes here. StartsWithJobHeader therefore compares the
  // whole word, and value_or(false) is never taken.
  const auto type = static_cast<SpoolRecordType>(le::Load<std::uint32_t>(headerBytes_, SpoolRecordHeader::kTypeOffset));
  // The port monitor's first-record rule, given the whole type word so that
  // the verdict never depends on how the stream was cut into chunks.
  if (firstRecord_ && rule_ == FirstRecordRule::kRequireJobHeader &&
      !StartsWithJobHeader(std::span<const std::uint8_t>(headerBytes_).first(4)).value_or(false)) {
    error_ = SpoolError{.kind = SpoolErrorKind::kFirstRecordNotJobHeader, .offset = recordOffset_, .type = type};
    return false;
  }
  // Checked after the first-record rule, so an unknown type in the first record is reported as
  // kFirstRecordNotJobHeader.
  if (FindSpoolRecordType(type) == nullptr) {
    error_ = SpoolError{.kind = SpoolErrorKind::kUnknownType, .offset = recordOffset_, .type = type};
    return false;
  }
  return true;
}

bool SpoolReader::CheckHeader() {
  const auto header = DecodeSpoolRecordHeader(headerBytes_);
  // The lookup cannot be null: CheckTypeWord already passed on the same type bytes, and those
  // bytes do not change once filled.
  if (!FindSpoolRecordType(header.type)->payload.Allows(header.payloadLength)) {
    error_ = SpoolError{.kind = SpoolErrorKind::kBadPayloadLength,
                        .offset = recordOffset_,
                        .type = header.type,
                        .payloadLength = header.payloadLength};
    return false;
  }
  header_ = header;
  // Cleared only after a whole header passes, so the first-record rule applies until the first
  // record's header is accepted.
  firstRecord_ = false;
  return true;
}

std::optional<SpoolRecordView> SpoolReader::Next(std::span<const std::uint8_t>& input) {
  if (error_) return std::nullopt;

  if (!header_) {
    // Marks the start of a new record. headerFill_ stays at 20 while a payload is gathered, so
    // this runs only between records.
    if (headerFill_ == 0) recordOffset_ = consumed_;
    // The type word is judged as soon as it is in, so a stream refused by
    // its first bytes fails at once, as a port monitor fails it.
    const std::size_t before = headerFill_;
    const auto part = Take(input, std::min(kSpoolRecordHeaderSize - headerFill_, input.size()));
    std::copy(part.begin(), part.end(), headerBytes_.begin() + headerFill_);
    headerFill_ += part.size();
    // The before/after test runs the type check exactly once, whatever the chunking. Example:
    // chunks of 3 and 17 bytes leave fill 3 after the first call, and the second call moves it
    // from 3 to 20, triggering the check and then CheckHeader.
    if (before < 4 && headerFill_ >= 4 && !CheckTypeWord()) return std::nullopt;
    if (headerFill_ < kSpoolRecordHeaderSize) return std::nullopt;
    if (!CheckHeader()) return std::nullopt;
  }

  const std::size_t length = header_->payloadLength;
  std::span<const std::uint8_t> payload;
  // A zero-length payload, as in the end records, always takes this path and yields an empty span.
  // Once gathering has begun it must continue, since part of the payload already sits in payload_.
  if (!gathering_ && input.size() >= length) {
    payload = Take(input, length);  // whole in the chunk: no copy
  } else {
    if (!gathering_) {
      // length has passed its type's rule, so this stays within one plane.
      payload_.clear();
      payload_.reserve(length);
      gathering_ = true;
    }
    const auto part = Take(input, std::min(length - payload_.size(), input.size()));
    payload_.insert(payload_.end(), part.begin(), part.end());
    if (payload_.size() < length) return std::nullopt;
    // This view points into payload_, which the next record's gathering clears.
    payload = payload_;
    gathering_ = false;
  }

  SpoolRecordView record{*header_, payload, recordOffset_};
  // Resets for the next record. A header that was accepted but whose payload is incomplete stays
  // in header_, so the next call skips straight to the payload.
  header_.reset();
  headerFill_ = 0;
  return record;
}

std::optional<SpoolError> SpoolReader::Finish() {
  if (error_) return error_;
  // headerFill_ is zero only between records, so a stream ending exactly after a record is sound.
  if (headerFill_ == 0) return std::nullopt;
  SpoolError truncated{.kind = SpoolErrorKind::kTruncated,
                       .offset = recordOffset_,
                       .bytesReceived = consumed_ - recordOffset_};
  if (header_) {
    truncated.type = header_->type;
    truncated.payloadLength = header_->payloadLength;
  } else if (headerFill_ >= 4) {
    // With at least 4 header bytes the type word is known even though the header was never
    // accepted.
    truncated.type = static_cast<SpoolRecordType>(le::Load<std::uint32_t>(headerBytes_, SpoolRecordHeader::kTypeOffset));
  }
  // Stored so that later calls to Next take nothing and a repeated Finish returns the same error.
  error_ = truncated;
  return error_;
}

std::optional<SpoolError> ReadSpoolStream(std::span<const std::uint8_t> stream,
                                          const std::function<void(const SpoolRecordView&)>& onRecord,
                                          FirstRecordRule rule) {
  SpoolReader reader(rule);
  while (auto record = reader.Next(stream)) onRecord(*record);
  return reader.Finish();
}

}  // namespace zk::spool
