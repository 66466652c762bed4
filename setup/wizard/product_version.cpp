#include "setup/wizard/product_version.h"

#include "platform/fileapi/fileapi.h"
#include "platform/loader/library_file.h"
#include "platform/text/case_fold.h"

#include <cstring>
#include <string>
#include <vector>

namespace zk::setup {
namespace {

// A file of the sysroot, or a library the loader finds by that path (the
// build's libraries keep their host names). A program counts only as a
// file of the sysroot: one not yet copied there is missing.
bool Exists(std::u16string_view path) {
  const std::u16string name(path);
  if (GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  return path.size() > 4 && text::EqualsNoCase(path.substr(path.size() - 4), u".DLL") &&
         loader::FindLibraryFile(path).has_value();
}

std::uint64_t ProductVersion(const VS_FIXEDFILEINFO& fixed) {
  return std::uint64_t{fixed.dwProductVersionMS} << 32 | fixed.dwProductVersionLS;
}

}  // namespace

int ReadFixedVersionInfo(std::u16string_view path, VS_FIXEDFILEINFO& fixed) {
  const std::u16string name(path);
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(name.c_str(), &handle);
  if (size == 0) return 0;
  std::vector<std::uint8_t> block(size, 0);
  if (!GetFileVersionInfoW(name.c_str(), handle, size, block.data())) return 0;
  void* root = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), u"\\", &root, &length) || root == nullptr || length < sizeof(VS_FIXEDFILEINFO)) {
    return 0;
  }
  std::memcpy(&fixed, root, sizeof fixed);
  return 1;
}

int CompareProductVersions(std::u16string_view first, std::u16string_view second) {
  if (!Exists(first)) return -1;
  if (!Exists(second)) return 1;
  VS_FIXEDFILEINFO a{};
  VS_FIXEDFILEINFO b{};
  if (ReadFixedVersionInfo(first, a) != 1) return -1;
  if (ReadFixedVersionInfo(second, b) != 1) return 1;
  const std::uint64_t va = ProductVersion(a);
  const std::uint64_t vb = ProductVersion(b);
  return va < vb ? -1 : va > vb ? 1 : 0;
}

}  // namespace zk::setup
