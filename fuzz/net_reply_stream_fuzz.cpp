// A reply stream cut at fuzzer-chosen points and written piece by piece into
// a session's socket: every reply call answers within its set of results,
// reports lengths within the message it read, and never reads past what was
// received (the sanitizers watch the buffers).
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "printeraccess/netlib/reply.h"
#include "printeraccess/netlib/session.h"
#include "printeraccess/netlib/stream_framer.h"

namespace {

using namespace zk;
using namespace zk::net;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// Takes every reply that has arrived; false once the peer's close was seen.
bool Drain(PrinterConnection& connection) {
  for (;;) {
    std::vector<std::uint8_t> body(kMaxReplyBody);
    std::int32_t errorWord = 0, kind = -1, length = -1;
    std::uint32_t requestId = 0;
    const zk::NetResult result =
        CheckReply(&connection, &errorWord, &requestId, &kind, body.data(), &length, 0);
    switch (result) {
      case kNetTimeout: return true;
      case kNetConnectionClosed: return false;
      case kNetMalformedReply: continue;
      case kNetSuccess:
      case kNetReplyStatusSet:
      case kNetPrinterError:
        Check(kind >= 0 && kind <= 7);
        Check(length >= 0 && static_cast<std::size_t>(length) <= kMaxReplyBody);
        Check(kind != 0 || length == 0);
        continue;
      default: Check(false);
    }
  }
}

// The same pieces through the framer alone, each message classified from a
// copy of exactly its own length, so a read past it is caught.
void FrameAndClassify(StreamFramer& framer, std::span<const std::uint8_t> piece) {
  framer.Append(piece);
  for (;;) {
    const auto next = framer.Peek(kMaxReplySize);
    if (next.status == StreamFramer::Status::kNeedMore) return;
    if (next.status == StreamFramer::Status::kTooLong) {
      Check(next.length > kMaxReplySize);
      framer.Skip(next.length);
      continue;
    }
    const auto length = static_cast<std::size_t>(next.length);
    const std::vector<std::uint8_t> message(framer.Front(length).begin(), framer.Front(length).end());
    framer.Consume(length);
    std::vector<std::uint8_t> body(kMaxReplyBody);
    const ClassifiedReply reply = ClassifyReply(message, body);
    Check(reply.bodyLength <= length && (reply.bodyLength == 0 || reply.bodyLength == length - kHeaderSize));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // Byte 0: how many cuts; the next bytes: where (as steps within the rest).
  const std::size_t cuts = data[0] % 8;
  if (size < 1 + cuts) return 0;
  const std::uint8_t* steps = data + 1;
  const std::uint8_t* stream = data + 1 + cuts;
  const std::size_t length = size - 1 - cuts;
  if (length > 32 * 1024) return 0;  // stays within one socket buffer

  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0) return 0;
  PrinterConnection connection;
  connection.mode = kModeSession;
  connection.socket = Socket(zk::posix::UniqueFd(pair[0]));
  zk::posix::UniqueFd writer(pair[1]);

  StreamFramer framer;
  std::size_t at = 0;
  for (std::size_t c = 0; c <= cuts && at <= length; ++c) {
    const std::size_t piece = c == cuts ? length - at : std::min<std::size_t>(steps[c], length - at);
    if (piece > 0 && ::write(writer.Get(), stream + at, piece) != static_cast<ssize_t>(piece)) break;
    FrameAndClassify(framer, std::span(stream + at, piece));
    at += piece;
    if (!Drain(connection)) return 0;
  }
  writer.Reset();
  Check(!Drain(connection));  // the close is always seen once the bytes are taken
  return 0;
}
