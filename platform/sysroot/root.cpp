#include "platform/sysroot/layout.h"
#include "platform/sysroot/normal_path.h"
#include "platform/sysroot/root_access.h"
#include "platform/sysroot/sysroot.h"

#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace zk::sysroot {

namespace {

namespace fs = std::filesystem;

// The current root is process-wide. Root() hands out references, so every
// root ever used stays alive (a handful per process): a reader holding the
// old one while another thread switches never sees freed memory.
struct RootState {
  std::mutex mutex;
  std::atomic<const fs::path*> current{nullptr};
  std::deque<fs::path> roots;
  std::optional<std::string> problem;  // the current root's, as Publish found it
};

RootState& State() {
  // Never destroyed: Root() may still run while the process exits.
  static auto* state = new RootState;
  return *state;
}

const char* NonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

fs::path HomeDirectory() {
  if (const char* home = NonEmptyEnv("HOME")) {
    return home;
  }
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr && found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  return fs::temp_directory_path();
}

fs::path DefaultRoot() {
  if (const char* root = NonEmptyEnv("ZK_ROOT")) {
    return detail::NormalPath(root);
  }
  // A relative XDG_DATA_HOME is ignored, as the XDG base-directory rules ask.
  if (const char* data = NonEmptyEnv("XDG_DATA_HOME"); data != nullptr && *data == '/') {
    return detail::NormalPath(fs::path(data) / "zk710" / "root");
  }
  return detail::NormalPath(HomeDirectory() / ".local" / "share" / "zk710" / "root");
}

// Caller holds state.mutex. The layout exists before any other thread can
// see the root.
const fs::path& Publish(RootState& state, fs::path root) {
  const fs::path* entry = nullptr;
  for (const auto& known : state.roots) {
    if (known == root) {
      entry = &known;
      break;
    }
  }
  if (entry == nullptr) {
    entry = &state.roots.emplace_back(std::move(root));
  }
  detail::CreateLayout(*entry);
  state.problem = RootAccessProblem(*entry);
  if (state.problem) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, state.problem->c_str());
  }
  state.current.store(entry, std::memory_order_release);
  return *entry;
}

}  // namespace

const fs::path& Root() {
  RootState& state = State();
  if (const fs::path* root = state.current.load(std::memory_order_acquire)) {
    return *root;
  }
  std::lock_guard lock(state.mutex);
  if (const fs::path* root = state.current.load(std::memory_order_acquire)) {
    return *root;
  }
  return Publish(state, DefaultRoot());
}

std::optional<std::string> CurrentRootProblem() {
  Root();
  RootState& state = State();
  std::lock_guard lock(state.mutex);
  return state.problem;
}

void UseRoot(const fs::path& root) {
  RootState& state = State();
  std::lock_guard lock(state.mutex);
  Publish(state, detail::NormalPath(root));
}

std::u16string WindowsDirectory() { return u"C:\\Windows"; }
std::u16string SystemDirectory() { return u"C:\\Windows\\System32"; }
std::u16string TempDirectory() { return u"C:\\Windows\\Temp"; }
std::u16string InfDirectory() { return u"C:\\Windows\\Inf"; }
std::u16string KernelDriverDirectory() { return u"C:\\Windows\\System32\\drivers"; }
std::u16string SpoolDirectory() { return u"C:\\Windows\\System32\\spool\\PRINTERS"; }
std::u16string DriverDirectory() { return u"C:\\Windows\\System32\\spool\\drivers\\x64\\3"; }

fs::path RunDirectory() { return Root() / "run"; }

fs::path StateDirectory(std::string_view standIn) {
  fs::path folder = Root() / "state" / standIn;
  std::error_code error;
  fs::create_directories(folder, error);
  return folder;
}

}  // namespace zk::sysroot
