// The answers a runtime session, a message server and the manager service
// read back from a pipe: input one byte choosing the reader (a session's
// send, a server's registration, the manager's relay of a server's answer),
// one byte of reply capacity, then the bytes the peer answers with. The
// peers are listeners of this process on the real pipes (the registration
// pipe, and the pipe the manager gave the registered server); each answers
// the first request of an input with those bytes and every later one as a
// proper peer would. Whatever arrives, a reader takes only a whole valid
// answer, hands back no more than its caller's capacity, relays a server's
// answer unchanged, and its next exchange sees that exchange's answer only.
#include "fuzz/fuzz_sysroot.h"
#include "platform/pipe/named_pipe.h"
#include "platform/sync/event.h"
#include "platform/sync/thread.h"
#include "platform/sysroot/sysroot.h"
#include "portmon/manager/manager_service.h"
#include "portmon/runtime/message_header.h"
#include "portmon/runtime/pipe_io.h"
#include "portmon/runtime/result_codes.h"
#include "portmon/runtime/rtou.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace zk::rt;

constexpr std::u16string_view kServerName = u"Fuzz";
constexpr std::u16string_view kUser = u"fuzz";
constexpr std::string_view kPing = "ping";
constexpr std::string_view kPong = "pong";
// The manager gives up on a server that does not answer after this long.
constexpr DWORD kRelayBoundMs = 5000;

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

// What the peers answer: the input's bytes to the first request, then
// proper answers.
struct Script {
  std::mutex lock;
  std::vector<BYTE> first;
  bool firstTaken = true;
};

Script& TheScript() {
  static Script script;
  return script;
}

// A proper answer: kOk, a pipe name for a registration, "pong" for a
// message that waits for one.
std::vector<BYTE> ProperAnswer(std::span<const BYTE> request) {
  Answer answer;
  std::vector<BYTE> bytes(kAnswerHeaderSize);
  if (RequestHeaderValid(request)) {
    const Request header = DecodeRequest(request.first<kRequestHeaderSize>());
    if (header.command == static_cast<DWORD>(Command::kRegister)) answer.pipeName = u"zk-fuzz-registered";
    if (header.command == static_cast<DWORD>(Command::kMessage) && header.posted == 0) {
      bytes.insert(bytes.end(), kPong.begin(), kPong.end());
    }
  }
  EncodeAnswer(answer, std::span<std::uint8_t, kAnswerHeaderSize>(bytes.data(), kAnswerHeaderSize));
  return bytes;
}

std::vector<BYTE> ProperAnswerToMessage() {
  Request request;
  request.command = static_cast<DWORD>(Command::kMessage);
  std::vector<BYTE> bytes(kRequestHeaderSize);
  EncodeRequest(request, std::span<std::uint8_t, kRequestHeaderSize>(bytes.data(), kRequestHeaderSize));
  return ProperAnswer(bytes);
}

int Peer(OU_PIPE_CLINENT_INFO_tag*, BYTE* request, DWORD requestLength, BYTE* reply, DWORD replyCapacity,
         DWORD* replyLength, void*, HANDLE) {
  std::vector<BYTE> answer;
  {
    std::lock_guard guard(TheScript().lock);
    if (!TheScript().firstTaken) {
      answer = TheScript().first;
      TheScript().firstTaken = true;
    } else {
      answer = ProperAnswer({request, requestLength});
    }
  }
  // Nothing to answer with ends the connection.
  if (answer.empty() || answer.size() > replyCapacity) return 0;
  std::memcpy(reply, answer.data(), answer.size());
  *replyLength = static_cast<DWORD>(answer.size());
  return 1;
}

// A listener of this process on `pipeName`, until the process ends: then
// its stop event ends the loop and the workers, and the listener is freed,
// so no worker is left running with an exchange in hand.
class Listener {
 public:
  explicit Listener(const std::u16string& pipeName) {
    const std::u16string path = u"\\\\.\\pipe\\" + pipeName;
    listener_ = CouPipeListenerInit(path.c_str(), static_cast<DWORD>(kMaxRequest), 2, 4, 10000, stop_.Handle(), &Peer,
                                    nullptr);
    if (listener_ == nullptr) __builtin_trap();
    loop_.emplace([listener = listener_] { return static_cast<DWORD>(CouPipeListenerWaitProc(listener)); });
  }
  ~Listener() {
    stop_.Set();
    loop_.reset();  // waits for the loop
    CouPipeListenerDestroy(listener_, INFINITE);
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

 private:
  zk::Event stop_{zk::ResetMode::Manual};
  OU_PIPE_LISTENER_INFO_tag* listener_ = nullptr;
  std::optional<zk::Thread> loop_;
};

// The listeners go before the manager whose server they stand for.
struct Machine {
  std::unique_ptr<zk::manager::ManagerService> manager;
  std::unique_ptr<Listener> registration;
  std::unique_ptr<Listener> server;
};

Machine& TheMachine() {
  static Machine machine = [] {
    zk::fuzz::UseFuzzSysroot("rt-answer");
    Machine made{std::make_unique<zk::manager::ManagerService>(kRelayBoundMs), nullptr, nullptr};
    made.registration = std::make_unique<Listener>(RegistrationPipe());
    made.server = std::make_unique<Listener>(made.manager->Table().Register(kServerName, ::getpid(), kUser, ::getuid()));
    return made;
  }();
  return machine;
}

bool WholeValidAnswer(std::span<const BYTE> answer) {
  return AnswerHeaderValid(answer) &&
         DecodeAnswer(answer.first<kAnswerHeaderSize>()).result == kOk;
}

// A session's send, then another on the same session.
void Send(std::span<const BYTE> answer, DWORD capacity) {
  HANDLE session = RtouOpenSessionByAddrW(std::u16string(kServerName).c_str(), 1, nullptr, nullptr);
  Require(session != nullptr);
  const auto reply = std::make_unique<BYTE[]>(capacity);
  DWORD length = 0;
  const BOOL ok = RtouSendMessage(session, kPing.data(), kPing.size(), reply.get(), capacity, &length);
  const bool valid = WholeValidAnswer(answer) && answer.size() - kAnswerHeaderSize <= capacity;
  Require((ok != FALSE) == valid);
  if (ok) {
    Require(length == answer.size() - kAnswerHeaderSize);
    Require(std::equal(reply.get(), reply.get() + length, answer.begin() + kAnswerHeaderSize));
  }
  Require(RtouSendMessage(session, kPing.data(), kPing.size(), reply.get(), capacity, &length));
  Require(std::string_view(reinterpret_cast<const char*>(reply.get()), length) == kPong);
  RtouCloseSession(session);
}

// A server's registration: taken only from a whole valid answer.
void Register(std::span<const BYTE> answer) {
  HANDLE server = RtouInitServerW(std::u16string(kServerName).c_str());
  if (server == nullptr) return;
  Require(answer.size() == kAnswerHeaderSize && WholeValidAnswer(answer));
  RtouCloseServer(server);
}

// The manager's relay of the registered server's answer, twice.
void Relay(std::span<const BYTE> answer, DWORD capacity) {
  Request header;
  header.command = static_cast<DWORD>(Command::kMessage);
  header.processId = static_cast<DWORD>(::getpid());
  header.serverName = kServerName;
  header.userName = kUser;
  header.replyCapacity = capacity;
  std::vector<BYTE> request(kRequestHeaderSize);
  EncodeRequest(header, std::span<std::uint8_t, kRequestHeaderSize>(request.data(), kRequestHeaderSize));
  request.insert(request.end(), kPing.begin(), kPing.end());
  const zk::manager::Caller caller{::getpid(), ::getuid(), std::u16string(kUser)};
  std::vector<BYTE> reply(kAnswerHeaderSize + kMaxPayload);
  auto& manager = *TheMachine().manager;

  const auto length = manager.Handle(caller, request, reply);
  Require(length && *length <= kAnswerHeaderSize + capacity && AnswerHeaderValid({reply.data(), *length}));
  if (answer.size() <= kAnswerHeaderSize + capacity && AnswerHeaderValid(answer)) {
    Require(*length == answer.size() && std::equal(answer.begin(), answer.end(), reply.begin()));
  } else {
    Require(*length == kAnswerHeaderSize &&
            DecodeAnswer(std::span<const BYTE, kAnswerHeaderSize>(reply.data(), kAnswerHeaderSize)).result ==
                kNotDelivered);
  }
  const auto again = manager.Handle(caller, request, reply);
  const std::vector<BYTE> proper = ProperAnswerToMessage();
  Require(again && *again == proper.size() && std::equal(proper.begin(), proper.end(), reply.begin()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  TheMachine();
  const std::uint8_t reader = data[0] % 3;
  const DWORD capacity = static_cast<DWORD>(kPong.size()) + data[1] % 128;
  const std::span<const BYTE> answer(data + 2, std::min<std::size_t>(size - 2, kMaxRequest));
  {
    std::lock_guard guard(TheScript().lock);
    TheScript().first.assign(answer.begin(), answer.end());
    TheScript().firstTaken = false;
  }
  switch (reader) {
    case 0: Send(answer, capacity); break;
    case 1: Register(answer); break;
    default: Relay(answer, capacity); break;
  }
  std::lock_guard guard(TheScript().lock);
  TheScript().firstTaken = true;
  return 0;
}
