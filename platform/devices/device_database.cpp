/*
 * Keeps device nodes as registry keys under the Enum key, one value per field, and tracks whether
 * each node is present through an open-file-description write lock on a per-node file. Nodes walks
 * three levels of subkeys and reads each node. Store writes each field and deletes the value of an
 * empty one. BindDriver numbers a new driver key by counting the bound nodes of the same class.
 * DevicePresence::Arrive writes a node not known so far, takes its lock and binds a staged driver,
 * and the lock is held through the returned object's descriptor.
 */
#include "platform/devices/device_database.h"

#include "platform/devices/plug_and_play.h"
#include "platform/posix/shared_files.h"
#include "platform/posix/unique_fd.h"
#include "platform/registry/reg_key.h"
#include "platform/registry/typed_value.h"
#include "platform/sysroot/sysroot.h"
#include "platform/text/case_fold.h"
#include "platform/text/utf.h"
#include "platform/win32/errors.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>
#include <system_error>

namespace zk::devices {

namespace {

namespace fs = std::filesystem;

namespace value {
constexpr std::u16string_view kDeviceDesc = u"DeviceDesc";
constexpr std::u16string_view kHardwareId = u"HardwareID";
constexpr std::u16string_view kCompatibleIds = u"CompatibleIDs";
constexpr std::u16string_view kClassGuid = u"ClassGUID";
constexpr std::u16string_view kClass = u"Class";
constexpr std::u16string_view kMfg = u"Mfg";
constexpr std::u16string_view kService = u"Service";
constexpr std::u16string_view kDriver = u"Driver";
constexpr std::u16string_view kInfPath = u"InfPath";
}  // namespace value

// Splits at every backslash and keeps empty pieces: A, two backslashes, B gives A, an empty part
// and B. An id without a backslash, even an empty one, yields one part, so the count of three in
// ValidInstanceId also refuses doubled or trailing separators.
std::vector<std::u16string_view> Components(std::u16string_view id) {
  std::vector<std::u16string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const auto slash = id.find(u'\\', start);
    parts.push_back(id.substr(start, slash == id.npos ? id.npos : slash - start));
    if (slash == id.npos) return parts;
    start = slash + 1;
  }
}

// The id's three components become three nested subkeys below the Enum root.
std::u16string KeyPath(std::u16string_view instanceId) {
  std::u16string path(kEnumKey);
  path += u'\\';
  path += instanceId;
  return path;
}

// The status from GetString is dropped; the text starts empty, so the field holds only what that
// call wrote into it.
std::u16string ReadString(HKEY key, std::u16string_view name) {
  std::u16string text;
  registry::GetString(key, name, text);
  return text;
}

std::vector<std::u16string> ReadList(HKEY key, std::u16string_view name) {
  std::vector<std::u16string> list;
  registry::GetMultiString(key, name, list);
  return list;
}

// An empty field is kept as no value: one that is not there already counts
// as removed.
LONG RemoveValue(HKEY key, std::u16string_view name) {
  // Not found counts as success, so that Store can clear an empty field on a key just created,
  // where the value never existed.
  const LONG status = RegDeleteValueW(key, std::u16string(name).c_str());
  return status == static_cast<LONG>(ERROR_FILE_NOT_FOUND) ? ERROR_SUCCESS : status;
}

LONG WriteString(HKEY key, std::u16string_view name, std::u16string_view text) {
  return text.empty() ? RemoveValue(key, name) : registry::SetString(key, name, text);
}

LONG WriteList(HKEY key, std::u16string_view name, const std::vector<std::u16string>& list) {
  return list.empty() ? RemoveValue(key, name) : registry::SetMultiString(key, name, list);
}

// The presence is a write lock on the first byte of the node's presence
// file. Asking only probes for it (F_OFD_GETLK takes nothing), so a question
// never stands in the way of a device arriving.
struct flock PresenceLock(short type) {
  // The whole struct is zeroed because OFD lock calls need l_pid to be 0; the lock covers byte 0
  // only, counted from the start of the file.
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 1;
  return lock;
}

bool IsPresent(std::u16string_view instanceId) {
  // A presence file that cannot be opened means the node is absent, and no probe is made.
  const posix::UniqueFd probe = posix::OpenSharedFileToRead(PresenceFile(instanceId));
  if (!probe) return false;
  struct flock lock = PresenceLock(F_WRLCK);
  // F_OFD_GETLK sets l_type to F_UNLCK when the write lock could be placed; any other type means
  // another open file description, in this process or another, holds it. A failing fcntl also
  // reads as absent.
  return ::fcntl(probe.Get(), F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

std::optional<DeviceNode> ReadNode(std::u16string instanceId) {
  registry::RegKey key;
  // A node exists only if its key opens for reading; after that, each value is read on its own and
  // a missing one just leaves its field empty.
  if (key.Open(HKEY_LOCAL_MACHINE, KeyPath(instanceId), KEY_READ) != ERROR_SUCCESS) return std::nullopt;
  DeviceNode node;
  node.description = ReadString(key.Get(), value::kDeviceDesc);
  node.hardwareIds = ReadList(key.Get(), value::kHardwareId);
  node.compatibleIds = ReadList(key.Get(), value::kCompatibleIds);
  node.classGuid = ReadString(key.Get(), value::kClassGuid);
  node.className = ReadString(key.Get(), value::kClass);
  node.manufacturer = ReadString(key.Get(), value::kMfg);
  node.service = ReadString(key.Get(), value::kService);
  node.driver = ReadString(key.Get(), value::kDriver);
  node.infPath = ReadString(key.Get(), value::kInfPath);
  // Presence is probed before instanceId is moved into the node, because the move leaves the
  // parameter in an unspecified state.
  node.present = IsPresent(instanceId);
  node.instanceId = std::move(instanceId);
  return node;
}

std::vector<std::u16string> SubKeys(const std::u16string& path) {
  registry::RegKey key;
  // A key that cannot be opened gives no children, so Nodes skips a branch it cannot read instead
  // of failing.
  if (key.Open(HKEY_LOCAL_MACHINE, path, KEY_READ) != ERROR_SUCCESS) return {};
  return registry::SubKeyNames(key.Get());
}

}  // namespace

bool ValidInstanceId(std::u16string_view instanceId) {
  const auto parts = Components(instanceId);
  if (parts.size() != 3) return false;
  for (const auto part : parts) {
    // Each part becomes a registry key name, so empty, dot and dot-dot parts and those longer than
    // REG_MAX_KEY_NAME are refused.
    if (part.empty() || part == u"." || part == u".." || part.size() > REG_MAX_KEY_NAME) return false;
    for (const char16_t c : part) {
      // Control characters, NUL among them, and '/' are refused in any part.
      if (c == u'/' || c == u'\0' || c < 0x20) return false;
    }
  }
  return true;
}

std::u16string_view EnumeratorOf(std::u16string_view instanceId) {
  // When there is no backslash, find gives npos and substr returns the whole id;
  // USB\VID_7A10&PID_0710\1 gives USB.
  return instanceId.substr(0, instanceId.find(u'\\'));
}

fs::path PresenceFile(std::u16string_view instanceId) {
  // One file name per id, whatever its case: '\' becomes '#', letters fold.
  std::u16string name = text::FoldCase(instanceId);
  // For example, USB\VID_7A10&PID_0710\1 becomes the case-folded form of USB#VID_7A10&PID_0710#1
  // with .present appended.
  std::replace(name.begin(), name.end(), u'\\', u'#');
  std::replace(name.begin(), name.end(), u'/', u'#');
  const fs::path folder = sysroot::RunDirectory() / "devices";
  std::error_code error;
  // The folder is made on every call and its error is ignored; if it cannot be made, the file in
  // it fails to open, so IsPresent answers false and Arrive gives nullopt.
  fs::create_directories(folder, error);
  return folder / (text::Narrow(name) + ".present");
}

// Walks three levels, enumerator, device and instance, to match the three-component ids; an
// instance key that cannot be opened is dropped by ReadNode.
std::vector<DeviceNode> Nodes() {
  std::vector<DeviceNode> nodes;
  const std::u16string root(kEnumKey);
  for (const auto& enumerator : SubKeys(root)) {
    for (const auto& device : SubKeys(root + u'\\' + enumerator)) {
      for (const auto& instance : SubKeys(root + u'\\' + enumerator + u'\\' + device)) {
        if (auto node = ReadNode(enumerator + u'\\' + device + u'\\' + instance)) nodes.push_back(std::move(*node));
      }
    }
  }
  // The sort is stable, so ids that differ only in case keep the order in which the registry
  // listed them.
  std::stable_sort(nodes.begin(), nodes.end(), [](const DeviceNode& a, const DeviceNode& b) {
    return text::FoldCase(a.instanceId) < text::FoldCase(b.instanceId);
  });
  return nodes;
}

std::optional<DeviceNode> Find(std::u16string_view instanceId) {
  // Validation comes first, so an id with fewer or more components never reaches KeyPath, where it
  // would open a key at another depth, such as a device key.
  if (!ValidInstanceId(instanceId)) return std::nullopt;
  return ReadNode(std::u16string(instanceId));
}

bool Store(const DeviceNode& node) {
  if (!ValidInstanceId(node.instanceId)) return false;
  registry::RegKey key;
  // Create also opens an existing key, so Store overwrites in place. The present flag is never
  // written, because presence lives only in the lock.
  if (key.Create(HKEY_LOCAL_MACHINE, KeyPath(node.instanceId), KEY_READ | KEY_WRITE) != ERROR_SUCCESS) return false;
  const HKEY k = key.Get();
  // The writes run in this order and stop at the first failure, and the values written before it
  // stay written.
  return WriteString(k, value::kDeviceDesc, node.description) == ERROR_SUCCESS &&
         WriteList(k, value::kHardwareId, node.hardwareIds) == ERROR_SUCCESS &&
         WriteList(k, value::kCompatibleIds, node.compatibleIds) == ERROR_SUCCESS &&
         WriteString(k, value::kClassGuid, node.classGuid) == ERROR_SUCCESS &&
         WriteString(k, value::kClass, node.className) == ERROR_SUCCESS &&
         WriteString(k, value::kMfg, node.manufacturer) == ERROR_SUCCESS &&
         WriteString(k, value::kService, node.service) == ERROR_SUCCESS &&
         WriteString(k, value::kDriver, node.driver) == ERROR_SUCCESS &&
         WriteString(k, value::kInfPath, node.infPath) == ERROR_SUCCESS;
}

bool Remove(std::u16string_view instanceId) {
  if (!ValidInstanceId(instanceId)) return false;
  registry::RegKey parent;
  if (parent.Open(HKEY_LOCAL_MACHINE, kEnumKey, KEY_ALL_ACCESS) != ERROR_SUCCESS) return false;
  // The whole subtree at the id's path is deleted, so any subkeys of the node go with it; the
  // device and enumerator keys above it remain even when they are left empty.
  return RegDeleteTreeW(parent.Get(), std::u16string(instanceId).c_str()) == ERROR_SUCCESS;
}

bool BindDriver(std::u16string_view instanceId, std::u16string_view infName, std::u16string_view service,
                std::u16string_view description) {
  auto node = Find(instanceId);
  if (!node) return false;
  // The driver's key under the class, numbered by the nodes already bound.
  std::size_t bound = 0;
  // Counting reads every node, each with its own presence probe; class GUIDs compare without case.
  for (const auto& other : Nodes()) {
    if (!other.driver.empty() && text::EqualsNoCase(other.classGuid, node->classGuid)) ++bound;
  }
  // A Driver value already present is kept, so binding again does not renumber the node. With two
  // nodes of class {X} bound already, the new key is {X}\0002, because %04zu pads to four digits.
  if (node->driver.empty()) {
    char number[8];
    std::snprintf(number, sizeof number, "%04zu", bound);
    node->driver = node->classGuid + u'\\' + text::Widen(number);
  }
  // InfPath and Service are always replaced, and empty text here makes Store delete the value.
  node->infPath = infName;
  node->service = service;
  if (!description.empty()) node->description = description;
  return Store(*node);
}

std::vector<DeviceNode> NodesBoundTo(std::u16string_view infName) {
  std::vector<DeviceNode> bound;
  // Filters Nodes, so the result keeps the case-ignoring order of the ids.
  for (auto& node : Nodes()) {
    if (!node.infPath.empty() && text::EqualsNoCase(node.infPath, infName)) bound.push_back(std::move(node));
  }
  return bound;
}

std::optional<DevicePresence> DevicePresence::Arrive(const DeviceNode& node) {
  if (!ValidInstanceId(node.instanceId)) return std::nullopt;
  // A node already known stays as stored; only an unknown one is written from the argument.
  auto known = Find(node.instanceId);
  if (!known && !Store(node)) return std::nullopt;
  posix::UniqueFd fd = posix::OpenSharedFile(PresenceFile(node.instanceId));
  if (!fd) return std::nullopt;
  struct flock lock = PresenceLock(F_WRLCK);
  // F_OFD_SETLK does not wait: if another description holds byte 0, Arrive fails at once, so a
  // second arrival of the same id is refused while the first lives.
  if (::fcntl(fd.Get(), F_OFD_SETLK, &lock) != 0) return std::nullopt;
  // A device without a driver gets a staged one that fits it.
  BindStagedDriver(known ? *known : node);
  return DevicePresence(node.instanceId, std::move(fd));
}

}  // namespace zk::devices
