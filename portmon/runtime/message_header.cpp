/*
 * Encodes and decodes the fixed request and answer headers by storing each field little-endian at
 * a set offset in a zero-filled buffer, with texts written as UTF-16 units. The encoders write the
 * magic words and size themselves, but the decoders skip them, so a caller runs RequestHeaderValid
 * or AnswerHeaderValid first. SetRequestSender and SetAnswerResult patch single fields of an
 * already encoded header in place and leave every other byte as it was.
 */
#include "portmon/runtime/message_header.h"

#include "platform/codec/little_endian.h"

#include <algorithm>

namespace zk::rt {
namespace {

// Request header offsets.
constexpr std::size_t kReqMagic1 = 0, kReqSize = 4, kReqCommand = 8, kReqProcess = 12, kReqPosted = 16,
                      kReqServer = 20, kReqUser = 150, kReqTimeout = 672, kReqFlags = 676, kReqCapacity = 680,
                      kReqArgument = 684, kReqMagic2 = 688;
// Answer header offsets.
constexpr std::size_t kAnsMagic1 = 0, kAnsSize = 4, kAnsResult = 8, kAnsPipe = 12, kAnsMagic2 = 532;

// Writes at most maxChars units and no terminator; the zero fill the encoders do first leaves the
// slot after them at zero. For example, a 64-unit server name fills bytes 20 to 147, and bytes 148
// and 149 stay 0.
void PutText(std::span<std::uint8_t> out, std::size_t offset, std::size_t maxChars, std::u16string_view text) {
  const std::size_t n = std::min(text.size(), maxChars);
  for (std::size_t i = 0; i < n; ++i) le::Store<std::uint16_t>(out, offset + 2 * i, text[i]);
}

// Reads until a zero unit or maxChars units, whichever comes first. The decoders pass the field
// length plus one, so a server field with no zero unit yields 65 units (bytes 20 to 149) and stops
// just before the user name at 150.
std::u16string GetText(std::span<const std::uint8_t> in, std::size_t offset, std::size_t maxChars) {
  std::u16string text;
  for (std::size_t i = 0; i < maxChars; ++i) {
    const auto unit = le::Load<std::uint16_t>(in, offset + 2 * i);
    if (unit == 0) break;
    text.push_back(static_cast<char16_t>(unit));
  }
  return text;
}

}  // namespace

void EncodeRequest(const Request& r, std::span<std::uint8_t, kRequestHeaderSize> out) {
  // Zeroing first supplies the text terminators and the padding bytes. For example, bytes 670 and
  // 671 lie between the user name, which ends at 669, and the timeout at 672.
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  le::Store<DWORD>(out, kReqMagic1, kRequestMagic1);
  le::Store<DWORD>(out, kReqSize, kRequestHeaderSize);
  le::Store<DWORD>(out, kReqCommand, r.command);
  le::Store<DWORD>(out, kReqProcess, r.processId);
  le::Store<DWORD>(out, kReqPosted, r.posted);
  PutText(out, kReqServer, kServerNameChars, r.serverName);
  PutText(out, kReqUser, kUserNameChars, r.userName);
  le::Store<DWORD>(out, kReqTimeout, r.timeout);
  le::Store<DWORD>(out, kReqFlags, r.sessionFlags);
  le::Store<DWORD>(out, kReqCapacity, r.replyCapacity);
  le::Store<DWORD>(out, kReqArgument, r.argument);
  le::Store<DWORD>(out, kReqMagic2, kRequestMagic2);
}

void EncodeAnswer(const Answer& a, std::span<std::uint8_t, kAnswerHeaderSize> out) {
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  le::Store<DWORD>(out, kAnsMagic1, kAnswerMagic1);
  le::Store<DWORD>(out, kAnsSize, kAnswerHeaderSize);
  le::Store<DWORD>(out, kAnsResult, a.result);
  PutText(out, kAnsPipe, kPipeNameChars, a.pipeName);
  le::Store<DWORD>(out, kAnsMagic2, kAnswerMagic2);
}

Request DecodeRequest(std::span<const std::uint8_t, kRequestHeaderSize> in) {
  Request r;
  r.command = le::Load<DWORD>(in, kReqCommand);
  r.processId = le::Load<DWORD>(in, kReqProcess);
  r.posted = le::Load<DWORD>(in, kReqPosted);
  r.serverName = GetText(in, kReqServer, kServerNameChars + 1);
  r.userName = GetText(in, kReqUser, kUserNameChars + 1);
  r.timeout = le::Load<DWORD>(in, kReqTimeout);
  r.sessionFlags = le::Load<DWORD>(in, kReqFlags);
  r.replyCapacity = le::Load<DWORD>(in, kReqCapacity);
  r.argument = le::Load<DWORD>(in, kReqArgument);
  return r;
}

Answer DecodeAnswer(std::span<const std::uint8_t, kAnswerHeaderSize> in) {
  return {le::Load<DWORD>(in, kAnsResult), GetText(in, kAnsPipe, kPipeNameChars + 1)};
}

bool RequestHeaderValid(std::span<const std::uint8_t> in) {
  // The size test comes first, so a short buffer returns false before any Load reaches past its
  // end.
  return in.size() >= kRequestHeaderSize && le::Load<DWORD>(in, kReqMagic1) == kRequestMagic1 &&
         le::Load<DWORD>(in, kReqSize) == kRequestHeaderSize && le::Load<DWORD>(in, kReqMagic2) == kRequestMagic2;
}

bool AnswerHeaderValid(std::span<const std::uint8_t> in) {
  return in.size() >= kAnswerHeaderSize && le::Load<DWORD>(in, kAnsMagic1) == kAnswerMagic1 &&
         le::Load<DWORD>(in, kAnsSize) == kAnswerHeaderSize && le::Load<DWORD>(in, kAnsMagic2) == kAnswerMagic2;
}

void SetRequestSender(std::span<std::uint8_t, kRequestHeaderSize> out, DWORD processId, DWORD userId) {
  le::Store<DWORD>(out, kReqProcess, processId);
  le::Store<DWORD>(out, kReqArgument, userId);
}

void SetAnswerResult(std::span<std::uint8_t, kAnswerHeaderSize> out, DWORD result) {
  le::Store<DWORD>(out, kAnsResult, result);
}

}  // namespace zk::rt
