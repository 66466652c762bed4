// One USB command's trip: the per-call command object with its request
// blocks, the executor, the status evaluation and the abort.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/usbdev/low_memory.h"
#include "platform/usbdev/request_block.h"
#include "printeraccess/common/result_code.h"

namespace zk::usb {

enum class CdbKind : std::uint8_t { k6 = 6, k10 = 10, k12 = 12 };

// How long a command may take, and its abort; a test shortens them.
struct TransportWaits {
  std::uint32_t commandMs = 40000;
  std::uint32_t abortSeconds = 40;
};

// The result a completed request block stands for.
ResultCode EvaluateBlock(const RequestBlockView& block);

class ScsiCommand {
 public:
  ScsiCommand(std::int32_t hostAdapter, std::int32_t target, TransportWaits waits = {});
  ~ScsiCommand();  // ReleaseRequestBlocks when the blocks are still held
  ScsiCommand(const ScsiCommand&) = delete;
  ScsiCommand& operator=(const ScsiCommand&) = delete;

  // 0, or -0x02000001 when either block cannot be had.
  ResultCode AllocateRequestBlocks();

  // Sends one command and waits for it. `directionFlags` is 0 or 0x10 (data
  // out); `cdb` holds at least as many bytes as `kind` says. When
  // `releaseBusyMark` is set, the target's busy mark (taken by the caller)
  // is released on every return path.
  ResultCode ExecuteCommand(std::uint8_t directionFlags, CdbKind kind, std::span<const std::uint8_t> cdb,
                            void* data, std::uint32_t dataLength, bool releaseBusyMark = false);

  // The result of the completed request block; 0 when no block is held.
  ResultCode EvaluateStatus();
  // Sends the abort for this call's request block and waits for it; true
  // once the device layer has surely let go of the block.
  bool AbortCommand();
  // The closing abort, then both blocks go (kept for the next command once
  // the device layer has let go of them).
  void ReleaseRequestBlocks();

  // The request block, for tests that look at what was sent.
  RequestBlockView RequestBlock() const { return ExecuteView(request_.Data()); }

 private:
  ResultCode Execute(std::uint8_t directionFlags, CdbKind kind, std::span<const std::uint8_t> cdb, void* data,
                     std::uint32_t dataLength);

  std::int32_t hostAdapter_;
  std::int32_t target_;
  TransportWaits waits_;
  LowMemory request_;
  LowMemory abort_;
  LowMemory bounce_;  // the data, where its address does not fit the block
  void* callerData_ = nullptr;
  std::uint32_t callerLength_ = 0;
  bool requestHeld_ = false;  // the block's address is held: filled and not yet evaluated
};

}  // namespace zk::usb
