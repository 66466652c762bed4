/*
 * Keeps the process-wide monitor root behind its own mutex and looks up port records in it. Root,
 * PublishRoot and TakeRoot guard only the pointer. PortOf and FindPort then take the root's lock
 * for the walk over ports.
 */
#include "portmon/monitor/port_record.h"

#include "platform/text/case_fold.h"

#include <unistd.h>

namespace zk::portmon {
namespace {

std::mutex gRootLock;
std::unique_ptr<MonitorRoot> gRoot;

}  // namespace

PortRecord::~PortRecord() {
  // The record owns its output descriptor and closes it when it is destroyed.
  if (outputFd >= 0) ::close(outputFd);
}

PortRecord* MonitorRoot::FindPortLocked(std::u16string_view name) {
  for (const auto& port : ports) {
    if (text::EqualsNoCase(port->name, name)) return port.get();
  }
  return nullptr;
}

PortRecord* MonitorRoot::LivePortLocked(const void* handle) {
  for (const auto& port : ports) {
    // A handle counts only if its address is still in the list and its magic matches.
    if (port.get() == handle && port->magic == kPortRecordMagic) return port.get();
  }
  return nullptr;
}

MonitorRoot* Root() {
  std::lock_guard lock(gRootLock);
  return gRoot.get();
}

void PublishRoot(std::unique_ptr<MonitorRoot> root) {
  std::lock_guard lock(gRootLock);
  gRoot = std::move(root);
}

std::unique_ptr<MonitorRoot> TakeRoot() {
  std::lock_guard lock(gRootLock);
  // Leaves the global pointer null, so later Root calls see no root.
  return std::move(gRoot);
}

PortRecord* PortOf(HANDLE handle) {
  MonitorRoot* root = Root();
  if (root == nullptr || handle == nullptr) return nullptr;
  std::lock_guard lock(root->lock);
  return root->LivePortLocked(handle);
}

PortRecord* FindPort(std::u16string_view name) {
  MonitorRoot* root = Root();
  if (root == nullptr) return nullptr;
  std::lock_guard lock(root->lock);
  return root->FindPortLocked(name);
}

}  // namespace zk::portmon
