// The buffer in front of WritePrinter. Small records are gathered and
// written in one call; anything larger than the buffer (a plane) goes to the
// spooler directly after the buffer was flushed. After one failed write
// nothing more reaches the spooler until the document ends: later bytes are
// accepted and dropped. Outside a document nothing is buffered and a failed
// write is the failure of that write alone, so the next document starts
// clean.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>

#include "platform/win32/types.h"

namespace zk::graphics {

inline constexpr std::size_t kOutputBufferSize = 0xF800;  // 63,488 bytes

class OutputBuffer {
 public:
  // One WritePrinter call: the bytes, the count it wrote.
  using PrinterWrite = std::function<BOOL(std::span<const std::uint8_t> bytes, DWORD* written)>;

  OutputBuffer() = default;
  explicit OutputBuffer(PrinterWrite write) : write_(std::move(write)) {}

  void SetWriter(PrinterWrite write) { write_ = std::move(write); }

  // The buffer's storage (its size is the capacity); empty: no buffering,
  // every write goes to the spooler at once. Drops what was buffered.
  void Attach(std::span<std::uint8_t> storage);

  // BufferedWrite: true unless the bytes went to the spooler directly and
  // the document's output has failed. Outside a document: true when the
  // spooler took every byte.
  bool Write(std::span<const std::uint8_t> bytes);
  // Writes what is buffered; false when the output has failed.
  bool Flush();

  // DrvStartDoc: the document's output starts with no failure and nothing
  // written.
  void StartDocument();
  // The document ended: the failure and written states start afresh.
  void EndDocument();
  bool InDocument() const { return inDocument_; }

  bool Written() const { return written_; }
  bool Failed() const { return failed_; }
  std::size_t Capacity() const { return storage_.size(); }
  std::size_t Fill() const { return fill_; }

  // A reset device continues the document's output state.
  void ContinueFrom(const OutputBuffer& other);

 private:
  void WriteThrough(std::span<const std::uint8_t> bytes);
  bool Send(std::span<const std::uint8_t> bytes);

  PrinterWrite write_;
  std::span<std::uint8_t> storage_;
  std::size_t fill_ = 0;
  bool written_ = false;
  bool failed_ = false;
  bool inDocument_ = false;
};

}  // namespace zk::graphics
