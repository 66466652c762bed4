/*
 * Carries one command to the port manager. A ScsiCommand takes request and abort blocks from a
 * process-wide spare pool, fills the request block with the CDB, data address and event, and sends
 * it. It then waits on the event and turns the block's statuses into a result code. A timed-out
 * command is aborted before its event is closed, and ReleaseRequestBlocks aborts once more,
 * returning the blocks to the pool only when that abort shows the device layer let go.
 * AllocateRequestBlocks must come before ExecuteCommand; without blocks, execution fails with
 * kTransportAllocFailed.
 */
#include "printeraccess/usblib/scsi_command.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/sync/event.h"
#include "platform/sync/wait.h"
#include "platform/win32/errors.h"
#include "printeraccess/usblib/port_manager_binding.h"
#include "printeraccess/usblib/target_state.h"

namespace zk::usb {
namespace {

#if defined(ZK_X86_BUILD) && ZK_X86_BUILD
// Passed as below4GiB for the request and abort blocks; it is set only in x86 builds.
constexpr bool kLowAddresses = true;
#else
constexpr bool kLowAddresses = false;
#endif

std::uint64_t AddressOf(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// Request blocks and bounce buffers outlive their command: mapping and
// unmapping them on every call costs page faults and a TLB shoot-down across
// the process's threads. Each kind keeps a few spares.
enum class Spare : std::uint8_t { kRequest, kAbort, kBounce };

class SpareMemory {
 public:
  // Zero-filled, as LowMemory::Allocate gives it.
  LowMemory Take(Spare kind, std::size_t size, bool below4GiB) {
    {
      const std::lock_guard lock(mutex_);
      auto& spares = spares_[static_cast<std::size_t>(kind)];
      // The first spare that is large enough is taken, not the smallest. A larger spare is handed
      // out whole, with only its first `size` bytes zeroed. Spares are not checked for below4GiB,
      // since each kind is always taken with the same flag.
      const auto fits = std::find_if(spares.begin(), spares.end(), [&](const LowMemory& m) { return m.Size() >= size; });
      if (fits != spares.end()) {
        LowMemory memory = std::move(*fits);
        spares.erase(fits);
        std::memset(memory.Data(), 0, size);
        return memory;
      }
    }
    // A new allocation is made outside the lock.
    return LowMemory::Allocate(size, below4GiB);
  }

  void Give(Spare kind, LowMemory memory) {
    if (!memory) return;
    const std::lock_guard lock(mutex_);
    auto& spares = spares_[static_cast<std::size_t>(kind)];
    // Memory past kKept spares of a kind is not kept in the pool.
    if (spares.size() < kKept) spares.push_back(std::move(memory));
  }

 private:
  static constexpr std::size_t kKept = 8;
  std::mutex mutex_;
  std::array<std::vector<LowMemory>, 3> spares_;
};

SpareMemory& Spares() {
  static SpareMemory spares;
  return spares;
}

// Bytes 2, 12 and 13 of fixed-format sense data are the sense key, the additional sense code and
// its qualifier.
ResultCode SenseResult(const RequestBlockView& block) {
  const std::size_t sense = block.Layout().sense;
  return ResultFromSense(block.Byte(sense + 2), block.Byte(sense + 12), block.Byte(sense + 13));
}

}  // namespace

ScsiCommand::ScsiCommand(std::int32_t hostAdapter, std::int32_t target, TransportWaits waits)
    : hostAdapter_(hostAdapter), target_(target), waits_(waits) {}

ScsiCommand::~ScsiCommand() {
  if (request_) ReleaseRequestBlocks();
}

ResultCode ScsiCommand::AllocateRequestBlocks() {
  // When either block fails, both are dropped, including the one that was obtained, so the object
  // holds neither.
  request_ = Spares().Take(Spare::kRequest, kBuildLayout.size, kLowAddresses);
  abort_ = Spares().Take(Spare::kAbort, kBuildLayout.abortSize, kLowAddresses);
  if (!request_ || !abort_) {
    request_ = {};
    abort_ = {};
    return kTransportAllocFailed;
  }
  return kResultSuccess;
}

ResultCode ScsiCommand::ExecuteCommand(std::uint8_t directionFlags, CdbKind kind, std::span<const std::uint8_t> cdb,
                                       void* data, std::uint32_t dataLength, bool releaseBusyMark) {
  const ResultCode result = Execute(directionFlags, kind, cdb, data, dataLength);
  // The busy mark is released after the whole execution, whatever its result.
  if (releaseBusyMark) ReleaseTargetSlot(target_);
  return result;
}

ResultCode ScsiCommand::Execute(std::uint8_t directionFlags, CdbKind kind, std::span<const std::uint8_t> cdb,
                                void* data, std::uint32_t dataLength) {
  // The CDB is cut to the length the kind names, while the length byte still says the kind. For
  // example, k10 with 12 bytes sends 10.
  const std::size_t cdbLength = std::min<std::size_t>(static_cast<std::size_t>(kind), cdb.size());
  cdb = cdb.first(cdbLength);
  LogCommandStart(target_, cdb);
  const auto finish = [&](ResultCode result) {
    LogCommandEnd(target_, result);
    return result;
  };
  if (!request_ || !abort_) return finish(kTransportAllocFailed);

  // Fill the block.
  const RequestBlockView block = RequestBlock();
  const RequestBlockLayout& layout = block.Layout();
  // Zeroing first leaves every field not set below at 0.
  std::fill(block.Bytes().begin(), block.Bytes().end(), std::uint8_t{0});
  void* transferred = data;
  callerData_ = data;
  callerLength_ = data == nullptr ? 0 : dataLength;
  // When the data's address does not fit the block's field, the data goes through a bounce buffer
  // below 4 GiB. For data out it is filled from the caller here; for data in it is copied back
  // after completion.
  if (callerLength_ > 0 && !block.SetAddress(layout.dataPointer, AddressOf(data))) {
    bounce_ = Spares().Take(Spare::kBounce, callerLength_, true);
    if (!bounce_) return finish(kTransportAllocFailed);
    if ((directionFlags & kFlagDataOut) != 0) std::memcpy(bounce_.Data(), data, callerLength_);
    transferred = bounce_.Data();
    block.SetAddress(layout.dataPointer, AddressOf(transferred));
  }
  block.SetByte(kCommandOffset, kCommandExecute);
  block.SetByte(kHostAdapterOffset, static_cast<std::uint8_t>(hostAdapter_));
  // Only the data-out bit of directionFlags is kept, and event notification is always requested.
  block.SetByte(kFlagsOffset, static_cast<std::uint8_t>((directionFlags & kFlagDataOut) | kFlagEventNotify));
  block.SetByte(kTargetOffset, static_cast<std::uint8_t>(target_));
  block.SetWord(layout.dataLength, callerLength_);
  block.SetByte(layout.senseLength, kSenseRequested);
  block.SetByte(layout.cdbLength, static_cast<std::uint8_t>(kind));
  std::copy(cdb.begin(), cdb.end(), block.Bytes().begin() + static_cast<std::ptrdiff_t>(layout.cdb));
  // From here until EvaluateStatus or a failure return, the block counts as in use.
  requestHeld_ = true;

  UniqueHandle event(CreateEventW(TRUE, FALSE));
  if (!event) {
    requestHeld_ = false;
    return finish(kTransportEventFailed);
  }
  block.SetAddress(layout.postRoutine, AddressOf(event.Get()));
  ResetEvent(event.Get());
  const PortManager* manager = LoadedPortManager();
  if (manager == nullptr) {
    requestHeld_ = false;
    return finish(kTransportManagerNotReady);
  }
  // The return value of send is ignored.
  manager->send(request_.Data());  // the block's status tells the outcome

  // Only a block still pending is waited for. One that send already completed goes straight to
  // evaluation.
  if (block.Status() == kStatusPending && WaitForSingleObject(event.Get(), waits_.commandMs) != WAIT_OBJECT_0) {
    // The device layer lets go of the block, its data and the event before
    // the abort returns; only then do they go.
    AbortCommand();
    event.Reset();
    requestHeld_ = false;
    return finish(kTransportTimeout);
  }
  event.Reset();
  // The bounce buffer stays in bounce_ until ReleaseRequestBlocks.
  if (bounce_ && (directionFlags & kFlagDataOut) == 0) std::memcpy(callerData_, bounce_.Data(), callerLength_);
  const ResultCode result = EvaluateStatus();
  return finish(result);
}

// The checks run in order: the block status must be completed or completed-with-error, then the
// host status must be 0, then the target status decides. For example, completed-with-error with a
// good target yields the block-status error.
ResultCode EvaluateBlock(const RequestBlockView& block) {
  const RequestBlockLayout& layout = block.Layout();
  const std::uint8_t status = block.Status();
  if (status != kStatusCompleted && status != kStatusCompletedWithError) return TransportSrbStatusError(status);
  const std::uint8_t host = block.Byte(layout.hostStatus);
  const std::uint8_t targetStatus = block.Byte(layout.targetStatus);
  if (host != 0) return TransportHostStatusError(host);
  switch (targetStatus) {
    case kTargetGood:
      return status == kStatusCompleted ? kResultSuccess : TransportSrbStatusError(kStatusCompletedWithError);
    case kTargetBusy: return kResultBusy;
    case kTargetCheckCondition: return SenseResult(block);
    default: return TransportTargetStatusError(targetStatus);
  }
}

ResultCode ScsiCommand::EvaluateStatus() {
  // With no block held the result is 0, so a second evaluation of the same block reports success.
  if (!requestHeld_ || !request_) return kResultSuccess;
  const ResultCode result = EvaluateBlock(RequestBlock());
  requestHeld_ = false;
  return result;
}

bool ScsiCommand::AbortCommand() {
  // Without blocks or a port manager nothing can be outstanding, so this counts as let go.
  if (!request_ || !abort_) return true;
  const PortManager* manager = LoadedPortManager();
  if (manager == nullptr) return true;  // nothing was ever sent
  const RequestBlockView abort = AbortView(abort_.Data());
  std::fill(abort.Bytes().begin(), abort.Bytes().end(), std::uint8_t{0});
  abort.SetByte(kCommandOffset, kCommandAbort);
  abort.SetByte(kHostAdapterOffset, static_cast<std::uint8_t>(hostAdapter_));
  abort.SetAddress(abort.Layout().abortTarget, AddressOf(request_.Data()));
  // When the abort itself is not accepted as completed, false is returned, and
  // ReleaseRequestBlocks then keeps the blocks out of the pool.
  if (manager->send(abort_.Data()) != kStatusCompleted) return false;
  Clock& clock = CurrentClock();
  // The wait counts whole wall-clock seconds and polls every millisecond. Because the start is
  // truncated, it can end up to a second before abortSeconds.
  const std::int64_t start = clock.WallMs() / 1000;
  while (abort.Status() == kStatusPending && clock.WallMs() / 1000 - start < waits_.abortSeconds) clock.Sleep(1);
  return abort.Status() != kStatusPending;
}

void ScsiCommand::ReleaseRequestBlocks() {
  // The closing abort runs even for a command that already completed. When it cannot confirm the
  // let go, no block returns to the pool.
  const bool letGo = AbortCommand();
  requestHeld_ = false;
  if (letGo) {
    Spares().Give(Spare::kRequest, std::move(request_));
    Spares().Give(Spare::kAbort, std::move(abort_));
    Spares().Give(Spare::kBounce, std::move(bounce_));
  }
  request_ = {};
  abort_ = {};
  bounce_ = {};
}

}  // namespace zk::usb
