#include "printeraccess/usblib/shared_section.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/digest/fnv1a.h"
#include "platform/posix/file_lock.h"
#include "platform/posix/shared_files.h"
#include "platform/posix/unique_fd.h"
#include "platform/sysroot/sysroot.h"
#include "printeraccess/usblib/build_name.h"

namespace zk::usb {
namespace {

std::filesystem::path RunFile(const std::string& suffix) {
  return sysroot::RunDirectory() / (BuildName() + suffix);
}

}  // namespace

std::string SectionName() {
  const std::string root = sysroot::Root().string();
  const auto hash = digest::Fnv1a64(std::span(reinterpret_cast<const std::uint8_t*>(root.data()), root.size()));
  char name[64];
  std::snprintf(name, sizeof name, "/zk710-%016llx-%s", static_cast<unsigned long long>(hash),
                BuildName().c_str());
  return name;
}

std::string OwnSectionName() { return SectionName() + "-" + std::to_string(::geteuid()); }

namespace {

// Every local user's processes share the section, as every process that
// loads the library does on the system this stands for: its files are
// readable and writable by all. They lie in the sysroot's run folder, which
// is open to all and sticky.
posix::UniqueFd OpenRunFile(const std::string& suffix) {
  std::error_code ignored;
  std::filesystem::create_directories(sysroot::RunDirectory(), ignored);
  return posix::OpenSharedFile(RunFile(suffix));
}

// A lock file of the section with what this process last found of it.
struct LockFile {
  posix::UniqueFd fd;
  // Another process kept it past the bound: it is only tried until had again.
  bool heldElsewhere = false;
};

// The section of `name` mapped, sized when new; null when it cannot be.
// `taken` tells that the name is another user's object this user can make
// no use of (not open to this user, or no section of this build's size).
std::uint8_t* MapSection(const std::string& name, bool& taken) {
  taken = false;
  const posix::UniqueFd fd = posix::OpenSharedMemory(name);
  if (!fd) {
    taken = errno == EACCES;
    return nullptr;
  }
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) return nullptr;
  if (info.st_size == 0 && ::ftruncate(fd.Get(), static_cast<off_t>(kMappedSectionSize)) != 0) return nullptr;
  if (info.st_size != 0 && static_cast<std::size_t>(info.st_size) != kMappedSectionSize) {
    taken = info.st_uid != ::geteuid();
    return nullptr;
  }
  void* data = ::mmap(nullptr, kMappedSectionSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd.Get(), 0);
  return data == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(data);
}

// One mapping of one sysroot's section. The users file carries a shared
// lock for every process that has the section mapped, so a process can tell
// whether it is the only one. Every user's processes share the section and
// its lock files, so any of them could hold a lock or take a name first: a
// lock is waited for at most kSectionLockWaitMs and then done without, and a
// section name another user took is passed over for one of this user's own.
class Mapping {
 public:
  static std::unique_ptr<Mapping> Open() {
    auto m = std::make_unique<Mapping>();
    m->initPath_ = RunFile(".section.lock");
    posix::UniqueFd init = OpenRunFile(".section.lock");
    m->users_ = OpenRunFile(".section.users");
    // The locks of the marks and the logs stay open with the mapping: a
    // command takes them four times, and opening them each time cost more
    // than the command's own work.
    m->logLock_.fd = OpenRunFile(".log.lock");
    m->markLock_.fd = OpenRunFile(".marks.lock");
    const bool initLocked = init && posix::LockExclusive(init.Get(), kSectionLockWaitMs);
    m->name_ = SectionName();
    bool taken = false;
    m->data_ = MapSection(m->name_, taken);
    if (m->data_ == nullptr && taken) {
      m->name_ = OwnSectionName();
      m->data_ = MapSection(m->name_, taken);
      if (m->data_ == nullptr && taken) {
        // That name taken too: the marks keep this process's threads apart.
        m->name_.clear();
        void* data = ::mmap(nullptr, kMappedSectionSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (data != MAP_FAILED) m->data_ = static_cast<std::uint8_t*>(data);
      }
    }
    if (m->data_ == nullptr) return nullptr;
    // Alone with the section: whatever an ended process left goes.
    if (initLocked && m->users_ && ::flock(m->users_.Get(), LOCK_EX | LOCK_NB) == 0) {
      std::memset(m->data_, 0, kMappedSectionSize);
    }
    if (m->users_) posix::LockShared(m->users_.Get(), kSectionLockWaitMs);
    return m;
  }

  ~Mapping() {
    if (data_ == nullptr) return;
    ::munmap(data_, kMappedSectionSize);
    // A sysroot already removed has no lock file left and no other user to
    // race with.
    posix::UniqueFd init(::open(initPath_.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    const bool locked = !init || posix::LockExclusive(init.Get(), kSectionLockWaitMs);
    if (locked && !name_.empty() && users_ && ::flock(users_.Get(), LOCK_EX | LOCK_NB) == 0) {
      ::shm_unlink(name_.c_str());  // the last user: the section ends with it
    }
  }

  std::span<std::uint8_t> Bytes() const { return {data_, kMappedSectionSize}; }
  LockFile& Lock(const char* suffix) { return std::strcmp(suffix, ".log.lock") == 0 ? logLock_ : markLock_; }

 private:
  std::filesystem::path initPath_;
  posix::UniqueFd users_;
  LockFile logLock_;
  LockFile markLock_;
  std::string name_;
  std::uint8_t* data_ = nullptr;
};

std::mutex g_mappingsMutex;

std::map<std::filesystem::path, std::unique_ptr<Mapping>>& Mappings() {
  static std::map<std::filesystem::path, std::unique_ptr<Mapping>> mappings;
  return mappings;
}

std::mutex g_logMutex;
std::mutex g_markMutex;

}  // namespace

namespace {

// The mapping of the current sysroot, made on first use; it stays for the
// life of the process.
Mapping* CurrentMapping() {
  const std::lock_guard lock(g_mappingsMutex);
  auto& mapping = Mappings()[sysroot::Root()];
  if (!mapping) mapping = Mapping::Open();
  return mapping.get();
}

}  // namespace

std::span<std::uint8_t> Section() {
  const Mapping* mapping = CurrentMapping();
  return mapping != nullptr ? mapping->Bytes() : std::span<std::uint8_t>();
}

std::span<std::uint8_t> TargetSlotOf(std::span<std::uint8_t> section, int target) {
  return section.subspan(static_cast<std::size_t>(target) * kTargetSlotSize, kTargetSlotSize);
}

std::span<std::uint8_t> CommandLogOf(std::span<std::uint8_t> section, int target) {
  return section.subspan(kTargetSlotsSize + static_cast<std::size_t>(target) * kCommandLogSize, kCommandLogSize);
}

std::span<std::uint8_t> HolderOf(std::span<std::uint8_t> section, int target) {
  return section.subspan(kHolderTableOffset + static_cast<std::size_t>(target) * kHolderSize, kHolderSize);
}

SectionLock::SectionLock(std::mutex& threads, const char* fileSuffix) : threads_(threads) {
  threads_.lock();
  Mapping* mapping = CurrentMapping();
  if (mapping == nullptr) return;
  LockFile& file = mapping->Lock(fileSuffix);
  if (!file.fd) return;
  // A holder that never lets go costs this process one wait, not one per
  // command.
  file.heldElsewhere = !posix::LockExclusive(file.fd.Get(), file.heldElsewhere ? 0 : kSectionLockWaitMs);
  if (!file.heldElsewhere) fd_ = file.fd.Get();
}

SectionLock::~SectionLock() {
  if (fd_ >= 0) ::flock(fd_, LOCK_UN);  // the file stays open with the mapping
  threads_.unlock();
}

LogLock::LogLock() : SectionLock(g_logMutex, ".log.lock") {}

MarkLock::MarkLock() : SectionLock(g_markMutex, ".marks.lock") {}

}  // namespace zk::usb
