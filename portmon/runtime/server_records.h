// The records behind server and message handles.
#pragma once

#include "platform/pipe/named_pipe.h"
#include "portmon/runtime/live_records.h"
#include "portmon/runtime/rtou.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zk::rt {

enum class CallbackKind : DWORD { kNone = 0, kMessage = 1, kWindow = 2 };

struct MessageRecord;

// A delivery thread and the message it delivers (gone once both the thread
// and the handler have let it go).
struct Delivery {
  HANDLE thread = nullptr;
  std::weak_ptr<MessageRecord> message;
};

// OU_SERVER_INFO
struct ServerRecord {
  static constexpr DWORD kMagic1 = 0x12341001, kMagic2 = 0x12341002;
  DWORD magic1 = kMagic1;
  DWORD size = sizeof(ServerRecord);
  std::u16string name;
  CallbackKind kind = CallbackKind::kNone;
  RtouMessageCallback callback = nullptr;
  void* userData = nullptr;
  UINT windowMessage = 0;
  HWND window = nullptr;
  std::u16string pipeName;
  // The manager service the server registered with: the only peer whose
  // requests it takes, since only that one vouches for their senders.
  std::optional<zk::pipe::Peer> manager;
  OU_PIPE_LISTENER_INFO_tag* listener = nullptr;
  HANDLE stopEvent = nullptr;
  HANDLE listenerThread = nullptr;
  std::mutex lock;  // one sent message at a time
  // Under `lock`. A delivery thread runs this library's code until it ends,
  // also after its handler closed the message, so closing the server waits
  // for those: a caller may unload the library right after.
  std::vector<Delivery> deliveries;
  DWORD magic2 = kMagic2;

  bool Intact() const { return magic1 == kMagic1 && size == sizeof(ServerRecord) && magic2 == kMagic2; }
};

// OU_MESSAGE_INFO. The payload and the reply area are the message's own
// until it is closed, so a handler that answers or reads late never touches
// the buffers of a later exchange on the same connection.
struct MessageRecord {
  static constexpr DWORD kMagic1 = 0x12341003, kMagic2 = 0x12341004;
  DWORD magic1 = kMagic1;
  DWORD size = sizeof(MessageRecord);
  void* server = nullptr;
  void* userData = nullptr;
  std::vector<BYTE> payload;
  // The sender as the manager service relayed it from the kernel.
  DWORD senderProcess = 0;
  DWORD senderUser = 0;
  bool expectsReply = false;
  DWORD replyCapacity = 0;
  std::vector<BYTE> reply;
  bool answered = false;
  bool closed = false;
  std::mutex lock;
  HANDLE answeredEvent = nullptr;
  DWORD magic2 = kMagic2;

  ~MessageRecord() {
    if (answeredEvent != nullptr) CloseHandle(answeredEvent);
  }
  bool Intact() const { return magic1 == kMagic1 && size == sizeof(MessageRecord) && magic2 == kMagic2; }
};

// The message the calling thread delivers, if it is a delivery thread.
const MessageRecord* DeliveredHere();

LiveRecords<ServerRecord>& Servers();
LiveRecords<MessageRecord>& Messages();

// The listener callback of every server: a connection whose peer is not
// the server's manager service is ended unanswered.
int Dispatch(OU_PIPE_CLINENT_INFO_tag* connection, BYTE* request, DWORD requestLength, BYTE* reply,
             DWORD replyCapacity, DWORD* replyLength, void* context, HANDLE stopEvent);
// One request of a connection found to be the manager's.
int DispatchFromManager(BYTE* request, DWORD requestLength, BYTE* reply, DWORD replyCapacity, DWORD* replyLength,
                        void* context, HANDLE stopEvent);

}  // namespace zk::rt
