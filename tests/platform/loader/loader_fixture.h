// A private sysroot per test, a scratch folder outside it for the log of
// ZKTESTLIB's entry function, and helpers to place the test library in the
// sysroot.
#pragma once

#include "platform/loader/loader.h"
#include "platform/sysroot/sysroot.h"
#include "tests/support/temp_sysroot.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zk::loader::testing {

struct EntryCall {
  std::string reason;  // "attach" or "detach"
  HMODULE module = nullptr;
  std::string path;    // what GetModuleFileNameW told the entry function
  bool operator==(const EntryCall&) const = default;
};

inline void PrintTo(const EntryCall& call, std::ostream* out) {
  *out << call.reason << ' ' << call.module << ' ' << call.path;
}

class LoaderTest : public zk::test::TempSysrootTest {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "zkloader.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    temp_ = pattern;
    log_ = temp_ / "entry.log";
    setenv("ZKTESTLIB_LOG", log_.c_str(), 1);
    unsetenv("ZKTESTLIB_FAIL_ATTACH");
  }

  void TearDown() override {
    unsetenv("ZKTESTLIB_LOG");
    unsetenv("ZKTESTLIB_FAIL_ATTACH");
    std::error_code ignored;
    std::filesystem::remove_all(temp_, ignored);
  }

  // The calls of ZKTESTLIB's entry function so far, in order.
  std::vector<EntryCall> EntryCalls() const {
    std::vector<EntryCall> calls;
    std::ifstream in(log_);
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      EntryCall call;
      std::uintmax_t handle = 0;
      fields >> call.reason >> handle >> call.path;
      call.module = reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(handle));
      calls.push_back(call);
    }
    return calls;
  }

  static std::filesystem::path BuiltLibrary(const std::string& name) {
    return sysroot::LibraryDirectory() / ("lib" + name + ".so");
  }

  // Whether the dynamic linker still has the file loaded.
  static bool IsLoaded(const std::filesystem::path& file) {
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (library != nullptr) {
      dlclose(library);
    }
    return library != nullptr;
  }

  // Puts libZKTESTLIB.so, under `hostName`, into the sysroot folder the
  // Windows folder maps to: a copy (its own instance) or a symbolic link
  // to the built file (the same instance).
  static std::filesystem::path Install(std::u16string_view windowsFolder,
                                       const std::string& hostName, bool link = false) {
    const auto folder = sysroot::HostPath(windowsFolder);
    if (!folder) {
      ADD_FAILURE() << "no host folder for the Windows folder";
      return {};
    }
    std::filesystem::create_directories(*folder);
    const auto file = *folder / hostName;
    if (link) {
      std::filesystem::create_symlink(BuiltLibrary("ZKTESTLIB"), file);
    } else {
      std::filesystem::copy_file(BuiltLibrary("ZKTESTLIB"), file);
    }
    return file;
  }

  std::filesystem::path temp_;  // scratch, outside the sysroot
  std::filesystem::path log_;
};

// Frees the module at scope exit, for tests that are not about freeing.
class ScopedModule {
 public:
  explicit ScopedModule(HMODULE module) : module_(module) {}
  ScopedModule(const ScopedModule&) = delete;
  ScopedModule& operator=(const ScopedModule&) = delete;
  ~ScopedModule() {
    if (module_ != nullptr) {
      FreeLibrary(module_);
    }
  }
  HMODULE get() const { return module_; }

 private:
  HMODULE module_;
};

}  // namespace zk::loader::testing
