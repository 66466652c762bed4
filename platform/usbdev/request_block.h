// The ASPI-style request blocks that cross the USB library, the port manager
// and the USB device layer. Each build has its own layout: the x64 builds
// use the natural 64-bit one, the x86 builds the published 32-bit offsets
// with 32-bit handle tokens and 32-bit addresses (their blocks and data
// buffers live in the low 4 GiB, see low_memory.h). Fields are read and
// written at their offsets; the status byte alone is touched atomically,
// because it is the one field two threads hand over with.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "platform/codec/little_endian.h"

namespace zk::usb {

// Command bytes (offset 0).
inline constexpr std::uint8_t kCommandHostAdapterInquiry = 0;
inline constexpr std::uint8_t kCommandExecute = 2;
inline constexpr std::uint8_t kCommandAbort = 3;

// Status bytes (offset 1).
inline constexpr std::uint8_t kStatusPending = 0;
inline constexpr std::uint8_t kStatusCompleted = 1;
inline constexpr std::uint8_t kStatusAborted = 2;
inline constexpr std::uint8_t kStatusCompletedWithError = 4;
inline constexpr std::uint8_t kStatusInvalidCommand = 0x80;
inline constexpr std::uint8_t kStatusInvalidHostAdapter = 0x82;

// Flags (offset 3).
inline constexpr std::uint8_t kFlagDataOut = 0x10;
inline constexpr std::uint8_t kFlagEventNotify = 0x40;

// Target statuses.
inline constexpr std::uint8_t kTargetGood = 0;
inline constexpr std::uint8_t kTargetCheckCondition = 2;
inline constexpr std::uint8_t kTargetBusy = 8;

// The host status of a request to a target where no device answers.
inline constexpr std::uint8_t kHostSelectionTimeout = 0x11;

inline constexpr std::size_t kCdbCapacity = 16;
inline constexpr std::size_t kSenseRequested = 20;

struct RequestBlockLayout {
  std::size_t size;
  std::size_t addressWidth;  // data pointer, post routine and abort target
  std::size_t dataLength;
  std::size_t dataPointer;
  std::size_t senseLength;
  std::size_t cdbLength;
  std::size_t hostStatus;
  std::size_t targetStatus;
  std::size_t postRoutine;
  std::size_t cdb;
  std::size_t sense;
  std::size_t senseCapacity;
  std::size_t abortSize;
  std::size_t abortTarget;
  // Byte 8 of a host adapter inquiry: the adapter count.
  std::size_t adapterCount;
};

inline constexpr RequestBlockLayout kX64Layout{
    .size = 116, .addressWidth = 8, .dataLength = 12, .dataPointer = 16, .senseLength = 24, .cdbLength = 25,
    .hostStatus = 26, .targetStatus = 27, .postRoutine = 32, .cdb = 64, .sense = 80, .senseCapacity = 36,
    .abortSize = 16, .abortTarget = 8, .adapterCount = 8};

// The x86 block is the execute block of the published interface with room
// for the 20 sense bytes the library asks for.
inline constexpr RequestBlockLayout kX86Layout{
    .size = 84, .addressWidth = 4, .dataLength = 12, .dataPointer = 16, .senseLength = 20, .cdbLength = 21,
    .hostStatus = 22, .targetStatus = 23, .postRoutine = 24, .cdb = 48, .sense = 64, .senseCapacity = 20,
    .abortSize = 16, .abortTarget = 8, .adapterCount = 8};

static_assert(kX64Layout.sense + kX64Layout.senseCapacity == kX64Layout.size);
static_assert(kX86Layout.sense + kX86Layout.senseCapacity == kX86Layout.size);
static_assert(kX64Layout.cdb + kCdbCapacity == kX64Layout.sense);
static_assert(kX86Layout.cdb + kCdbCapacity == kX86Layout.sense);

// The layout of the running build.
#if defined(ZK_X86_BUILD) && ZK_X86_BUILD
inline constexpr const RequestBlockLayout& kBuildLayout = kX86Layout;
#else
inline constexpr const RequestBlockLayout& kBuildLayout = kX64Layout;
#endif

// The common header every block starts with.
inline constexpr std::size_t kCommandOffset = 0;
inline constexpr std::size_t kStatusOffset = 1;
inline constexpr std::size_t kHostAdapterOffset = 2;
inline constexpr std::size_t kFlagsOffset = 3;
inline constexpr std::size_t kTargetOffset = 8;
inline constexpr std::size_t kLunOffset = 9;

// A block in memory seen through its layout. It does not own the bytes.
class RequestBlockView {
 public:
  RequestBlockView(void* block, const RequestBlockLayout& layout, std::size_t size)
      : bytes_(static_cast<std::uint8_t*>(block), size), layout_(&layout) {}

  std::span<std::uint8_t> Bytes() const { return bytes_; }
  const RequestBlockLayout& Layout() const { return *layout_; }

  std::uint8_t Byte(std::size_t offset) const { return bytes_[offset]; }
  void SetByte(std::size_t offset, std::uint8_t value) const { bytes_[offset] = value; }

  std::uint32_t Word(std::size_t offset) const { return le::Load<std::uint32_t>(bytes_, offset); }
  void SetWord(std::size_t offset, std::uint32_t value) const { le::Store(bytes_, offset, value); }

  // A pointer-sized field (8 bytes or, in the x86 layout, 4).
  std::uint64_t Address(std::size_t offset) const {
    return layout_->addressWidth == 8 ? le::Load<std::uint64_t>(bytes_, offset)
                                      : le::Load<std::uint32_t>(bytes_, offset);
  }
  // False when the value does not fit the field.
  bool SetAddress(std::size_t offset, std::uint64_t value) const {
    if (layout_->addressWidth == 8) {
      le::Store(bytes_, offset, value);
      return true;
    }
    if (value > 0xFFFFFFFFull) return false;
    le::Store(bytes_, offset, static_cast<std::uint32_t>(value));
    return true;
  }

  // The hand-over byte: written last with release by whoever completes the
  // block, read with acquire by whoever waits for it.
  std::uint8_t Status() const {
    return std::atomic_ref<std::uint8_t>(bytes_[kStatusOffset]).load(std::memory_order_acquire);
  }
  void PublishStatus(std::uint8_t status) const {
    std::atomic_ref<std::uint8_t>(bytes_[kStatusOffset]).store(status, std::memory_order_release);
  }

 private:
  std::span<std::uint8_t> bytes_;
  const RequestBlockLayout* layout_;
};

inline RequestBlockView ExecuteView(void* block, const RequestBlockLayout& layout = kBuildLayout) {
  return {block, layout, layout.size};
}
inline RequestBlockView AbortView(void* block, const RequestBlockLayout& layout = kBuildLayout) {
  return {block, layout, layout.abortSize};
}
// Only the common header (the first 16 bytes) is read before the command
// byte says which block it is.
inline constexpr std::size_t kHeaderSize = 16;
inline RequestBlockView HeaderView(void* block, const RequestBlockLayout& layout = kBuildLayout) {
  return {block, layout, kHeaderSize};
}

}  // namespace zk::usb
