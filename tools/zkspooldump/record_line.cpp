/*
 * Builds the one-line text for a spool record: its offset, type name, payload length and the
 * header's three parameter words in hex, then fields chosen by the record's kind. FormatRecord
 * switches on the kind from the record's info and hands the same string to a helper that appends
 * to it. Byte and UTF-16 text are quoted with escapes, and card data shows as an FNV-1a 64-bit
 * digest unless its bytes are asked for. In this code only a printer-settings payload can fail to
 * decode, which gives nullopt.
 */
#include "tools/zkspooldump/record_line.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "platform/digest/fnv1a.h"

namespace zk::spooldump {

namespace {

using spool::RecordKind;
using spool::SpoolRecordView;

// Upper-case digits after "0x", so 255 gives "0xFF"; 24 bytes hold the prefix, at most 16 digits
// and the terminator.
std::string Hex(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

// Printable ASCII as is, the quote and backslash escaped, anything else as a
// hexadecimal escape, so that no byte of the stream reaches the terminal raw.
void AppendQuoted(std::string& out, std::span<const std::uint8_t> bytes) {
  out += '"';
  for (const std::uint8_t b : bytes) {
    if (b == '"' || b == '\\') {
      out += '\\';
      out += static_cast<char>(b);
    } else if (b >= 0x20 && b < 0x7F) {
      out += static_cast<char>(b);
    } else {
      char esc[8];
      // Eight bytes fit "\x" with two digits and the terminator, so byte 10 becomes \x0A.
      std::snprintf(esc, sizeof esc, "\\x%02X", b);
      out += esc;
    }
  }
  out += '"';
}

void AppendQuoted(std::string& out, std::u16string_view text) {
  out += '"';
  for (const char16_t u : text) {
    if (u == u'"' || u == u'\\') {
      out += '\\';
      out += static_cast<char>(u);
    } else if (u >= 0x20 && u < 0x7F) {
      out += static_cast<char>(u);
    } else {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04X", static_cast<unsigned>(u));
      out += esc;
    }
  }
  out += '"';
}

void AppendJob(std::string& out, std::span<const std::uint8_t> payload) {
  // The fixed-extent first<> requires the payload to hold at least kJobParametersSize bytes, and
  // any bytes past them are not shown.
  const auto job = spool::DecodeJobParameters(payload.first<spool::kJobParametersSize>());
  out += " copies=" + std::to_string(job.copies);
  out += " sideMode=" + std::to_string(job.sideMode);
  out += " jobHeaderByte=" + std::to_string(job.jobHeaderByte);
  out += " magneticOption=" + std::to_string(job.magneticOption);
  out += " icOption=" + std::to_string(job.icOption);
  out += " flags=" + Hex(job.flags);
  out += " reserved1=" + Hex(job.reserved1);
  out += " reserved2=" + Hex(job.reserved2);
}

void AppendDigest(std::string& out, std::span<const std::uint8_t> payload) {
  char digest[40];
  // Unlike Hex, these are 16 lower-case digits padded with zeros and have no "0x".
  std::snprintf(digest, sizeof digest, "%016llx",
                static_cast<unsigned long long>(digest::Fnv1a64(payload)));
  out += " fnv1a64=";
  out += digest;
}

void AppendPlane(std::string& out, const SpoolRecordView& record) {
  if (record.header.type == spool::SpoolRecordType::REC_PLANE_OVERLAY) {
    const auto overlay = spool::DecodeOverlayParameter(record.header.parameter);
    out += " filmPanelMode=" + std::to_string(overlay.filmPanelMode);
    out += " positionCode=" + std::to_string(overlay.positionCode);
  }
  // Counts non-zero bytes, so an all-zero plane shows inked=0.
  const auto inked = std::count_if(record.payload.begin(), record.payload.end(),
                                   [](std::uint8_t b) { return b != 0; });
  out += " inked=" + std::to_string(inked);
  AppendDigest(out, record.payload);
}

bool AppendSettings(std::string& out, std::span<const std::uint8_t> payload) {
  const auto items = spool::DecodePrinterSettings(payload);
  if (!items) return false;
  out += " items=";
  for (std::size_t i = 0; i < items->size(); ++i) {
    if (i > 0) out += ',';
    out += std::to_string((*items)[i].itemNumber) + ':' + std::to_string((*items)[i].value);
  }
  return true;
}

void AppendFileError(std::string& out, std::span<const std::uint8_t> payload) {
  const auto report = spool::DecodeFileErrorReport(payload.first<spool::kFileErrorReportSize>());
  const std::string_view name = spool::FileErrorCodeName(report.errorCode);
  out += " code=";
  // An empty name from the table prints as "unknown", and the raw code still follows in hex, as in
  // code=unknown(0x7).
  out += name.empty() ? "unknown" : name;
  out += '(' + Hex(static_cast<std::uint32_t>(report.errorCode)) + ')';
  out += " path=";
  AppendQuoted(out, report.path);
}

}  // namespace

std::optional<std::string> FormatRecord(const SpoolRecordView& record, DataDisplay data) {
  const auto& info = record.info();
  // An example of the prefix is "[128] NAME length=40 params=0x0,0x0,0x3".
  std::string line = '[' + std::to_string(record.offset) + "] ";
  line += info.name;
  line += " length=" + std::to_string(record.header.payloadLength);
  line += " params=" + Hex(record.header.reserved1) + ',' + Hex(record.header.reserved2) + ',' +
          Hex(record.header.parameter);

  switch (info.kind) {
    case RecordKind::kJobHeader:
      AppendJob(line, record.payload);
      break;
    case RecordKind::kData:
      if (data == DataDisplay::kBytes) {
        line += " data=";
        AppendQuoted(line, record.payload);
      } else {
        AppendDigest(line, record.payload);
      }
      break;
    case RecordKind::kPlane:
      AppendPlane(line, record);
      break;
    case RecordKind::kPrinterSettings:
      // A malformed settings payload drops the whole line, prefix included, so main reports the
      // record's offset instead.
      if (!AppendSettings(line, record.payload)) return std::nullopt;
      break;
    case RecordKind::kFileError:
      AppendFileError(line, record.payload);
      break;
    // An end record shows only the common prefix.
    case RecordKind::kEnd:
      break;
  }
  return line;
}

}  // namespace zk::spooldump
