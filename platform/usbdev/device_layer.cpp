#include "platform/usbdev/device_layer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "platform/posix/unique_fd.h"
#include "platform/sync/event.h"
#include "platform/sync/handle.h"
#include "platform/usbdev/request_block.h"
#include "platform/usbdev/usb_wire.h"
#include "platform/windows/device_change.h"
#include "product/other_product.h"
#include "product/product_build.h"

namespace zk::usb {
namespace {

#if defined(ZK_OTHER_PRODUCT) && ZK_OTHER_PRODUCT
constexpr std::string_view kInterfaceClass = product::kOtherProductUsbPortManager.names.deviceInterfaceClass;
#else
constexpr std::string_view kInterfaceClass = product::CurrentBuild().usbPortManager.deviceInterfaceClass;
#endif

// How long a call waits for the device to acknowledge a message: a bound for
// a hung device, never reached by a live one.
constexpr std::chrono::seconds kDeviceReplyLimit{10};

std::uint8_t* AddressToPointer(std::uint64_t address) {
  return reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(address));
}

struct Pending {
  RequestBlockView block;
  std::uint8_t* data = nullptr;
  std::uint32_t dataLength = 0;
  std::uint8_t senseLength = 0;
  UniqueHandle event;  // the layer's own handle to the caller's event
};

// One connection to the device and its I/O thread.
class DeviceLink {
 public:
  ~DeviceLink() { Disconnect(); }

  DWORD SupportInfo() {
    if (!EnsureConnected()) return 0;
    const auto reply = Request({.type = wire::Type::kSupportQuery});
    const std::uint8_t adapters = reply ? reply->adapters : 0;
    DropVanished(adapters);
    return adapters;
  }

  DWORD Execute(void* raw) {
    RequestBlockView block = ExecuteView(raw);
    wire::Message m{.type = wire::Type::kExecute};
    wire::Execute& e = m.execute;
    e.hostAdapter = block.Byte(kHostAdapterOffset);
    e.target = block.Byte(kTargetOffset);
    e.flags = block.Byte(kFlagsOffset);
    e.cdbLength = std::min<std::uint8_t>(block.Byte(block.Layout().cdbLength), kCdbCapacity);
    std::copy_n(block.Bytes().begin() + static_cast<std::ptrdiff_t>(block.Layout().cdb), kCdbCapacity,
                e.cdb.begin());
    Pending pending{block};
    pending.data = AddressToPointer(block.Address(block.Layout().dataPointer));
    pending.dataLength = block.Word(block.Layout().dataLength);
    if (pending.data == nullptr || pending.dataLength > wire::kMaxData) pending.dataLength = 0;
    pending.senseLength = static_cast<std::uint8_t>(
        std::min<std::size_t>(block.Byte(block.Layout().senseLength), block.Layout().senseCapacity));
    e.dataLength = pending.dataLength;
    e.senseLength = pending.senseLength;
    // Data out goes from the caller's buffer, which stays put until the
    // request completes, straight into the packets.
    const std::span<const std::uint8_t> dataOut =
        (e.flags & kFlagDataOut) != 0 ? std::span<const std::uint8_t>(pending.data, pending.dataLength)
                                      : std::span<const std::uint8_t>();
    const auto eventToken = block.Address(block.Layout().postRoutine);
    if ((e.flags & kFlagEventNotify) != 0 && eventToken != 0) {
      pending.event = UniqueHandle(sync::DuplicateObjectHandle(reinterpret_cast<HANDLE>(eventToken)));
    }

    if (!EnsureConnected()) return NoDevice(pending);
    std::uint32_t id = 0;
    {
      const std::lock_guard lock(mutex_);
      id = ++lastId_;
      pending_.emplace(id, std::move(pending));
      awaiting_[id];
      sending_.insert(id);
    }
    const bool sent = SendExecute({.type = wire::Type::kExecute, .id = id, .execute = e}, dataOut);
    {
      const std::lock_guard lock(mutex_);
      sending_.erase(id);
    }
    sent_.notify_all();
    if (!sent) {
      std::unique_lock lock(mutex_);
      awaiting_.erase(id);
      const auto found = pending_.find(id);
      if (found == pending_.end()) return block.Status();
      Pending lost = std::move(found->second);
      pending_.erase(found);
      lock.unlock();
      return NoDevice(lost);
    }
    std::unique_lock lock(mutex_);
    replied_.wait_for(lock, kDeviceReplyLimit, [&] { return awaiting_[id].has_value(); });
    awaiting_.erase(id);
    // Completed already (the status byte is set) or still pending (0).
    return pending_.contains(id) ? kStatusPending : block.Status();
  }

  DWORD Abort(void* raw) {
    RequestBlockView abort = AbortView(raw);
    std::uint8_t* target = AddressToPointer(abort.Address(abort.Layout().abortTarget));
    std::optional<std::uint32_t> id;
    {
      std::unique_lock lock(mutex_);
      for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        if (it->second.block.Bytes().data() == target) {
          // From here the I/O thread can no longer reach the block.
          id = it->first;
          it->second.block.PublishStatus(kStatusAborted);
          pending_.erase(it);
          break;
        }
      }
      // Its data may still be going out from the caller's buffer.
      if (id) AwaitSent(lock, *id);
    }
    if (id) {
      // The device drops the request; its answer only orders the exchange.
      if (Connected()) Request({.type = wire::Type::kAbort, .id = *id});
    }
    abort.PublishStatus(kStatusCompleted);
    return kStatusCompleted;
  }

 private:
  bool Connected() {
    const std::lock_guard lock(mutex_);
    return socket_ && connected_;
  }

  bool EnsureConnected() {
    const std::lock_guard connectLock(connectMutex_);
    // A device that closed its end (stopped, or replaced on the same socket)
    // is seen here at once, not only once the I/O thread has read the end.
    const bool hungUp = socket_ && HungUp(socket_.Get());
    {
      const std::lock_guard lock(mutex_);
      if (socket_ && connected_ && !hungUp && path_ == wire::SocketPath()) return true;
    }
    // Its I/O thread ends by itself after what is left, failing what is pending.
    if (hungUp && thread_.joinable()) thread_.join();
    Disconnect();
    posix::UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    if (!fd) return false;
    // A hung device fails a send in time instead of holding the caller.
    const timeval sendLimit{.tv_sec = kDeviceReplyLimit.count(), .tv_usec = 0};
    ::setsockopt(fd.Get(), SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);
    const std::string path = wire::SocketPath().string();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (::connect(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return false;
    posix::UniqueFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake) return false;
    {
      const std::lock_guard lock(mutex_);
      socket_ = std::move(fd);
      wake_ = std::move(wake);
      path_ = path;
      connected_ = true;
    }
    thread_ = std::thread([this] { Run(); });
    return true;
  }

  static bool HungUp(int fd) {
    pollfd p{fd, 0, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR)) != 0;
  }

  void Disconnect() {
    if (thread_.joinable()) {
      const std::uint64_t one = 1;
      [[maybe_unused]] const ssize_t written = ::write(wake_.Get(), &one, sizeof one);
      thread_.join();
    }
    const std::lock_guard lock(mutex_);
    socket_.Reset();
    wake_.Reset();
    connected_ = false;
  }

  bool Send(const std::vector<std::uint8_t>& packet) {
    int fd = -1;
    {
      const std::lock_guard lock(mutex_);
      if (!connected_) return false;
      fd = socket_.Get();
    }
    return ::send(fd, packet.data(), packet.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(packet.size());
  }

  bool SendExecute(const wire::Message& execute, std::span<const std::uint8_t> dataOut) {
    int fd = -1;
    {
      const std::lock_guard lock(mutex_);
      if (!connected_) return false;
      fd = socket_.Get();
    }
    return wire::SendExecute(fd, execute, dataOut);
  }

  // Sends and waits for the device's answer to this id.
  std::optional<wire::Message> Request(wire::Message message) {
    std::uint32_t id = message.id;
    {
      const std::lock_guard lock(mutex_);
      if (id == 0) id = message.id = ++lastId_;
      awaiting_[id];
    }
    const bool sent = Send(wire::Encode(message));
    std::unique_lock lock(mutex_);
    if (sent) replied_.wait_for(lock, kDeviceReplyLimit, [&] { return awaiting_[id].has_value(); });
    auto reply = awaiting_[id];
    awaiting_.erase(id);
    return reply;
  }

  // Completes a request that never reached a device.
  static DWORD NoDevice(Pending& pending) {
    pending.block.SetByte(pending.block.Layout().hostStatus, kHostSelectionTimeout);
    pending.block.SetByte(pending.block.Layout().targetStatus, 0);
    pending.block.PublishStatus(kStatusCompletedWithError);
    if (pending.event) SetEvent(pending.event.Get());
    return kStatusCompletedWithError;
  }

  // Requests on adapters that are gone fail now: a caller that learns the
  // smaller count has its aborts for them refused by the port manager, so
  // the layer must have let go of them before that count is known.
  void DropVanished(std::uint8_t adapters) {
    std::unique_lock lock(mutex_);
    for (;;) {
      const auto it = std::find_if(pending_.begin(), pending_.end(), [&](const auto& entry) {
        return entry.second.block.Byte(kHostAdapterOffset) >= adapters;
      });
      if (it == pending_.end()) return;
      if (sending_.contains(it->first)) {
        AwaitSent(lock, it->first);
        continue;  // the map may have changed meanwhile
      }
      NoDevice(it->second);
      pending_.erase(it);
    }
  }

  // Data out goes from the caller's buffer while its request is pending:
  // the layer lets go of a request only once that is over. A live device
  // takes it, a dead one fails the send, a hung one meets the send time-out.
  void AwaitSent(std::unique_lock<std::mutex>& lock, std::uint32_t id) {
    sent_.wait(lock, [&] { return !sending_.contains(id); });
  }

  // `dataIn` is the completion's data in, still in the received packet.
  static void Complete(Pending& pending, const wire::Done& done, std::span<const std::uint8_t> dataIn) {
    const RequestBlockLayout& layout = pending.block.Layout();
    const std::size_t in = std::min<std::size_t>(dataIn.size(), pending.dataLength);
    if (in > 0) std::memcpy(pending.data, dataIn.data(), in);
    pending.block.SetByte(layout.hostStatus, done.hostStatus);
    pending.block.SetByte(layout.targetStatus, done.targetStatus);
    const std::size_t sense = std::min<std::size_t>(done.sense.size(), pending.senseLength);
    std::copy_n(done.sense.begin(), sense, pending.block.Bytes().begin() + static_cast<std::ptrdiff_t>(layout.sense));
    pending.block.PublishStatus(done.status == kStatusPending ? kStatusCompletedWithError : done.status);
    if (pending.event) SetEvent(pending.event.Get());
  }

  void Run() {
    std::vector<std::uint8_t> packet(wire::kMaxMessage);
    for (;;) {
      pollfd fds[2] = {{wake_.Get(), POLLIN, 0}, {socket_.Get(), POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      if (fds[0].revents != 0) return;
      const ssize_t got = ::recv(socket_.Get(), packet.data(), packet.size(), 0);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      std::span<const std::uint8_t> data;
      const auto message = wire::DecodeHead(std::span(packet).first(static_cast<std::size_t>(got)), data);
      if (message) Handle(*message, data);
    }
    // The device is gone: nothing pending will ever complete.
    std::unique_lock lock(mutex_);
    connected_ = false;
    sent_.wait(lock, [&] { return sending_.empty(); });
    for (auto& [id, pending] : pending_) NoDevice(pending);
    pending_.clear();
    for (auto& [id, reply] : awaiting_) {
      if (!reply) reply = wire::Message{.type = wire::Type::kAbortDone, .id = id};
    }
    lock.unlock();
    replied_.notify_all();
  }

  void Handle(const wire::Message& message, std::span<const std::uint8_t> data) {
    if (message.type == wire::Type::kDeviceChange) {
      DropVanished(message.adapters);
      windows::PostDeviceChange(kInterfaceClass, message.flag ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE);
      return;
    }
    {
      std::unique_lock lock(mutex_);
      if (message.type == wire::Type::kDone) {
        AwaitSent(lock, message.id);
        const auto found = pending_.find(message.id);
        if (found != pending_.end()) {
          Complete(found->second, message.done, data);
          pending_.erase(found);
        }
      }
      const auto waiter = awaiting_.find(message.id);
      if (waiter != awaiting_.end()) waiter->second = message;
    }
    replied_.notify_all();
  }

  std::mutex connectMutex_;  // one connect or disconnect at a time
  std::mutex mutex_;         // everything below, and every write into a pending block
  std::condition_variable replied_;
  std::condition_variable sent_;  // a request's data out has gone
  posix::UniqueFd socket_;
  posix::UniqueFd wake_;
  std::string path_;
  bool connected_ = false;
  std::uint32_t lastId_ = 0;
  std::map<std::uint32_t, Pending> pending_;
  std::map<std::uint32_t, std::optional<wire::Message>> awaiting_;
  std::set<std::uint32_t> sending_;  // requests whose packets are being sent
  std::thread thread_;
};

DeviceLink& Link() {
  static DeviceLink link;
  return link;
}

}  // namespace
}  // namespace zk::usb

extern "C" DWORD GetUsbSupportInfo(void) {
  try {
    return zk::usb::Link().SupportInfo();
  } catch (...) {
    return 0;
  }
}

extern "C" DWORD SendUsbCommand(void* requestBlock) {
  using namespace zk::usb;
  if (requestBlock == nullptr) return kStatusInvalidCommand;
  try {
    const RequestBlockView header = HeaderView(requestBlock);
    switch (header.Byte(kCommandOffset)) {
      case kCommandHostAdapterInquiry:
        header.PublishStatus(kStatusCompleted);
        return kStatusCompleted;
      case kCommandExecute: return Link().Execute(requestBlock);
      case kCommandAbort: return Link().Abort(requestBlock);
      default:
        header.PublishStatus(kStatusInvalidCommand);
        return kStatusInvalidCommand;
    }
  } catch (...) {
    return kStatusInvalidCommand;
  }
}
