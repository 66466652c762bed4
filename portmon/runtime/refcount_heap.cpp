// Blocks shared between threads, freed when their last reference goes.
#include "portmon/runtime/rtou.h"

#include <cstdlib>
#include <list>
#include <mutex>

// Heap record: a mutex-guarded list of live blocks and their counts. Every lookup is a linear
// scan, so its cost grows with the number of live blocks.
struct OU_REFCOUNT_ALLOC_tag {
  struct Node {
    void* block;
    std::int32_t count;
  };
  std::mutex lock;
  DWORD initialised = 0;
  std::list<Node> nodes;  // newest first

  // Returns nodes.end() for a block this heap never handed out or has already freed, which AddRef
  // and Free report as FALSE.
  std::list<Node>::iterator Find(void* block) {
    for (auto it = nodes.begin(); it != nodes.end(); ++it) {
      if (it->block == block) return it;
    }
    return nodes.end();
  }
};

OU_REFCOUNT_ALLOC_tag* CouRefCountHeapInit() {
  auto* heap = new (std::nothrow) OU_REFCOUNT_ALLOC_tag;
  if (heap != nullptr) heap->initialised = 1;
  return heap;
}

void* CouRefCountHeapAlloc(OU_REFCOUNT_ALLOC_tag* heap, DWORD size) {
  if (heap == nullptr) return nullptr;
  std::lock_guard guard(heap->lock);
  // A zero size still gets one byte, so each success is a distinct non-null address that Find can
  // match.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) return nullptr;
  try {
    // push_front can throw, so the block is freed before returning null and nothing is left
    // behind.
    heap->nodes.push_front({block, 1});
  } catch (...) {
    std::free(block);
    return nullptr;
  }
  return block;
}

BOOL CouRefCountHeapAddRef(OU_REFCOUNT_ALLOC_tag* heap, void* block) {
  if (heap == nullptr || block == nullptr) return TRUE;
  std::lock_guard guard(heap->lock);
  auto it = heap->Find(block);
  if (it == heap->nodes.end()) return FALSE;
  ++it->count;
  return TRUE;
}

BOOL CouRefCountHeapFree(OU_REFCOUNT_ALLOC_tag* heap, void* block) {
  if (heap == nullptr || block == nullptr) return TRUE;
  std::lock_guard guard(heap->lock);
  auto it = heap->Find(block);
  if (it == heap->nodes.end()) return FALSE;
  // Alloc starts the count at 1. For example, Alloc then AddRef gives 2; the first Free drops it
  // to 1 and keeps the block, and the second frees and unlinks it.
  if (--it->count <= 0) {
    std::free(it->block);
    heap->nodes.erase(it);
  }
  return TRUE;
}

BOOL CouRefCountHeapDestroy(OU_REFCOUNT_ALLOC_tag* heap) {
  if (heap == nullptr) return TRUE;
  {
    std::lock_guard guard(heap->lock);
    // Every remaining block is freed whatever its count.
    for (auto& node : heap->nodes) std::free(node.block);
    heap->nodes.clear();
  }
  delete heap;
  return TRUE;
}
