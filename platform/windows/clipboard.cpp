/*
 * Keeps one process-wide clipboard text with a change counter, both guarded by one mutex. Every
 * accessor takes the lock, so a reader always sees a text and a count that match, and
 * OfferClipboardText's compare-then-set cannot be split by another writer.
 */
#include "platform/windows/clipboard.h"

#include <mutex>

namespace zk::windows {
namespace {

struct Clipboard {
  std::mutex lock;
  std::optional<std::u16string> text;
  DWORD sequence = 0;
};

Clipboard& TheClipboard() {
  // Allocated once and never destroyed, so calls made during static destruction still find it.
  static auto& clipboard = *new Clipboard;
  return clipboard;
}

}  // namespace

std::optional<std::u16string> ClipboardText() {
  auto& clipboard = TheClipboard();
  std::lock_guard guard(clipboard.lock);
  return clipboard.text;
}

void SetClipboardText(std::u16string text) {
  auto& clipboard = TheClipboard();
  std::lock_guard guard(clipboard.lock);
  clipboard.text = std::move(text);
  ++clipboard.sequence;
}

DWORD ClipboardSequence() {
  auto& clipboard = TheClipboard();
  std::lock_guard guard(clipboard.lock);
  return clipboard.sequence;
}

bool OfferClipboardText(std::u16string text, DWORD sequence) {
  auto& clipboard = TheClipboard();
  std::lock_guard guard(clipboard.lock);
  // Any write made after the caller read the sequence wins, and this offer is dropped.
  if (clipboard.sequence != sequence) return false;
  clipboard.text = std::move(text);
  ++clipboard.sequence;
  return true;
}

}  // namespace zk::windows
