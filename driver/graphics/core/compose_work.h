// What panel composition keeps from page to page of a document: the block
// of the page's planes, allocated at the first page that needs it, and
// whether the security pattern file was found missing, so that later pages
// neither allocate the block again nor look for the file again. Released
// when the document starts and ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zk::graphics {

class ComposeWork {
 public:
  // A block of at least `bytes`, kept for the next page; null when it cannot
  // be had. Its content is what the last page left in it.
  std::uint8_t* Block(std::size_t bytes);

  bool PatternMissing() const { return patternMissing_; }
  void NotePatternMissing() { patternMissing_ = true; }

  void Release();

 private:
  std::unique_ptr<std::uint8_t[]> block_;
  std::size_t size_ = 0;
  bool patternMissing_ = false;
};

}  // namespace zk::graphics
