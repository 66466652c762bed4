/*
 * Keeps the model's change counter as one process-wide atomic, read with acquire and bumped with
 * acquire-release ordering.
 */
#include "platform/windows/model_revision.h"

#include <atomic>

namespace zk::windows {
namespace {

std::atomic<std::uint64_t> revision{0};

}  // namespace

std::uint64_t ModelRevision() { return revision.load(std::memory_order_acquire); }

void NoteModelChange() { revision.fetch_add(1, std::memory_order_acq_rel); }

}  // namespace zk::windows
