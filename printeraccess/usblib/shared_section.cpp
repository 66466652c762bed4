#include "printeraccess/usblib/shared_section.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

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

// One mapping of one sysroot's section. The users file carries a shared
// lock for every process that has the section mapped, so a process can tell
// whether it is the only one.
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
    m->logLock_ = OpenRunFile(".log.lock");
    m->markLock_ = OpenRunFile(".marks.lock");
    if (!init || !m->users_ || !posix::LockExclusive(init.Get())) return nullptr;
    m->name_ = SectionName();
    const posix::UniqueFd fd = posix::OpenSharedMemory(m->name_);
    if (!fd) return nullptr;
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) return nullptr;
    if (info.st_size == 0 && ::ftruncate(fd.Get(), static_cast<off_t>(kMappedSectionSize)) != 0) return nullptr;
    if (info.st_size != 0 && static_cast<std::size_t>(info.st_size) != kMappedSectionSize) return nullptr;
    void* data = ::mmap(nullptr, kMappedSectionSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd.Get(), 0);
    if (data == MAP_FAILED) return nullptr;
    m->data_ = static_cast<std::uint8_t*>(data);
    // Alone with the section: whatever an ended process left goes.
    if (::flock(m->users_.Get(), LOCK_EX | LOCK_NB) == 0) std::memset(m->data_, 0, kMappedSectionSize);
    ::flock(m->users_.Get(), LOCK_SH);
    return m;
  }

  ~Mapping() {
    if (data_ == nullptr) return;
    ::munmap(data_, kMappedSectionSize);
    // A sysroot already removed has no lock file left and no other user to
    // race with.
    posix::UniqueFd init(::open(initPath_.c_str(), O_RDWR | O_CLOEXEC));
    const bool locked = !init || posix::LockExclusive(init.Get());
    if (locked && ::flock(users_.Get(), LOCK_EX | LOCK_NB) == 0) {
      ::shm_unlink(name_.c_str());  // the last user: the section ends with it
    }
  }

  std::span<std::uint8_t> Bytes() const { return {data_, kMappedSectionSize}; }
  int LockFile(const char* suffix) const {
    return std::strcmp(suffix, ".log.lock") == 0 ? logLock_.Get() : markLock_.Get();
  }

 private:
  std::filesystem::path initPath_;
  posix::UniqueFd users_;
  posix::UniqueFd logLock_;
  posix::UniqueFd markLock_;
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
const Mapping* CurrentMapping() {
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
  const Mapping* mapping = CurrentMapping();
  const int fd = mapping != nullptr ? mapping->LockFile(fileSuffix) : -1;
  if (fd >= 0 && posix::LockExclusive(fd)) fd_ = fd;
}

SectionLock::~SectionLock() {
  if (fd_ >= 0) ::flock(fd_, LOCK_UN);  // the file stays open with the mapping
  threads_.unlock();
}

LogLock::LogLock() : SectionLock(g_logMutex, ".log.lock") {}

MarkLock::MarkLock() : SectionLock(g_markMutex, ".marks.lock") {}

}  // namespace zk::usb
