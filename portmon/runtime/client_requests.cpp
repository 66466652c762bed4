// COUPM_PrinterManager::ProcessClientMsg: the four client requests.
#include "portmon/runtime/client_messages.h"
#include "portmon/runtime/printer_manager_record.h"
#include "portmon/runtime/result_codes.h"

#include "platform/codec/little_endian.h"

#include <cstring>
#include <span>
#include <string>

namespace {

namespace msg = zk::rt::client;

// A text field of `chars` characters at `offset`, ending at its first NUL or
// at the end of the field or of the request.
std::u16string TextField(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t chars) {
  // Reads two bytes per character and stops at the first NUL, after `chars` characters, or when
  // the next character would pass the end of the request. For example, a 10-byte request read from
  // offset 4 yields at most 3 characters.
  std::u16string text;
  for (std::size_t i = 0; i < chars && offset + 2 * i + 2 <= bytes.size(); ++i) {
    const auto c = static_cast<char16_t>(zk::le::Load<std::uint16_t>(bytes, offset + 2 * i));
    if (c == u'\0') break;
    text.push_back(c);
  }
  return text;
}

}  // namespace

// Returns FALSE for null pointers, a missing record, a request under 4 bytes, an unknown type, a
// wrong size, a reply buffer that is too small, or any exception. Otherwise it returns TRUE with
// *replyLength set.
BOOL COUPM_PrinterManager::ProcessClientMsg(void* request, DWORD requestLength, void* reply, DWORD replyCapacity,
                                            DWORD* replyLength) {
  if (!record_ || request == nullptr || reply == nullptr || replyLength == nullptr ||
      requestLength < msg::kMinRequest) {
    return FALSE;
  }
  try {
    const std::span<const std::uint8_t> in(static_cast<const std::uint8_t*>(request), requestLength);
    const std::span<std::uint8_t> out(static_cast<std::uint8_t*>(reply), replyCapacity);
    switch (zk::le::Load<std::uint32_t>(in, msg::kTypeOffset)) {
      case msg::kGetPrinterId: {
        if (replyCapacity < msg::kIdReplySize) return FALSE;
        // Passing requestLength as the character count lets the name run to its NUL or to the end
        // of the request, since TextField stops at the buffer's end.
        const std::u16string name = TextField(in, msg::kIdRequestName, requestLength);
        const DWORD id = GetPrinterId(name.c_str());
        // An id of 0 means not found; the id field is still written, as 0.
        zk::le::Store<std::uint32_t>(out, 0, id != 0 ? zk::rt::kOk : zk::rt::kPrinterNotFound);
        zk::le::Store<std::uint32_t>(out, 4, id);
        *replyLength = msg::kIdReplySize;
        return TRUE;
      }
      case msg::kRegisterWatch: {
        // Types 2, 3 and 4 need an exact request size; type 1 only needs the 4-byte minimum.
        if (requestLength != msg::kRegisterSize || replyCapacity < msg::kResultReplySize) return FALSE;
        const auto first = TextField(in, msg::kRegisterFirst, msg::kRegisterFirstChars);
        const auto second = TextField(in, msg::kRegisterSecond, msg::kRegisterSecondChars);
        RegisterWatchClient(first.c_str(), second.c_str(), zk::le::Load<std::uint32_t>(in, msg::kRegisterMask));
        // The reply says kOk whatever RegisterWatchClient did, since its outcome is not looked at.
        zk::le::Store<std::uint32_t>(out, 0, zk::rt::kOk);
        *replyLength = msg::kResultReplySize;
        return TRUE;
      }
      case msg::kUnregisterWatch: {
        if (requestLength != msg::kUnregisterSize || replyCapacity < msg::kResultReplySize) return FALSE;
        const auto first = TextField(in, msg::kUnregisterFirst, msg::kUnregisterChars);
        const auto second = TextField(in, msg::kUnregisterSecond, msg::kUnregisterChars);
        UnregisterWatchClient(first.c_str(), second.c_str());
        zk::le::Store<std::uint32_t>(out, 0, zk::rt::kOk);
        *replyLength = msg::kResultReplySize;
        return TRUE;
      }
      case msg::kGetPrinterName: {
        if (requestLength != msg::kNameRequestSize || replyCapacity < msg::kNameReplySize) return FALSE;
        WCHAR name[msg::kNameReplyChars] = {};
        const bool found = GetPrinterName(zk::le::Load<std::uint32_t>(in, msg::kNameRequestId), name, msg::kNameReplyChars);
        if (!found) name[0] = u'\0';
        // The whole 524-byte reply is zeroed first, so the name is padded with NULs and no stale
        // bytes go back.
        std::memset(out.data(), 0, msg::kNameReplySize);
        zk::le::Store<std::uint32_t>(out, 0, found ? zk::rt::kOk : zk::rt::kPrinterNotFound);
        // Copies stop at the first NUL or after 260 characters.
        for (std::size_t i = 0; i < msg::kNameReplyChars && name[i] != u'\0'; ++i) {
          zk::le::Store<std::uint16_t>(out, msg::kNameReplyName + 2 * i, name[i]);
        }
        *replyLength = msg::kNameReplySize;
        return TRUE;
      }
      default:
        return FALSE;
    }
  } catch (...) {
    return FALSE;
  }
}
