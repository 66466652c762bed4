// The header helpers callers use on their own buffers.
#include "portmon/runtime/result_codes.h"
#include "portmon/runtime/rtou.h"

using namespace zk::rt;

// Writes an encoded default Request into the caller's header bytes; a null header is ignored.
void CouInitMsgHeader(OU_MSG_HEADER_tag* header) {
  if (header != nullptr) EncodeRequest({}, std::span<std::uint8_t, kRequestHeaderSize>(header->bytes));
}

void CouInitMsgResponseHeader(OU_SERVER_REGISTER_RESPONSE_tag* header) {
  if (header != nullptr) EncodeAnswer({}, std::span<std::uint8_t, kAnswerHeaderSize>(header->bytes));
}

// A failed check sets kBadHeader, but a passing one leaves the thread's code as it was.
BOOL CouCheckMsgHeader(OU_MSG_HEADER_tag* header) {
  if (header != nullptr && RequestHeaderValid(header->bytes)) return TRUE;
  CouSetLastError(kBadHeader);
  return FALSE;
}

BOOL CouCheckMsgResponseHeader(OU_SERVER_REGISTER_RESPONSE_tag* header) {
  if (header != nullptr && AnswerHeaderValid(header->bytes)) return TRUE;
  CouSetLastError(kBadHeader);
  return FALSE;
}
