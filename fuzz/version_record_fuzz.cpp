// Arbitrary bytes as a file whose version information the setup programs
// read (GetFileVersionInfoW, VerQueryValueW): the first byte 0 hands the
// rest over as the whole file, any other as the bytes of its ".zkversion"
// section in a small ELF file around them. A block has the size its size
// call gave, a smaller buffer is refused, and every value VerQueryValueW
// hands out lies within the block, a text ending in its NUL where its
// length says.
#include <elf.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_sysroot.h"
#include "platform/version/version_info.h"
#include "platform/version/version_record.h"

namespace {

constexpr char16_t kFile[] = u"C:\\fuzz\\versioned.bin";
constexpr std::u16string_view kStrings = u"\\StringFileInfo\\040904B0\\";
constexpr std::array<std::u16string_view, 8> kNames = {u"FileDescription", u"FileVersion",    u"InternalName",
                                                       u"OriginalFilename", u"ProductName",   u"ProductVersion",
                                                       u"Comments",         u"NoSuchValue"};

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

template <class T>
void Put(std::vector<std::uint8_t>& file, std::size_t at, const T& value) {
  std::memcpy(file.data() + at, &value, sizeof value);
}

// An ELF file of the host's kind whose only sections are ".zkversion",
// holding `section`, and the section names.
std::vector<std::uint8_t> ElfAround(std::span<const std::uint8_t> section) {
  static constexpr char kNamesTable[] = "\0.zkversion\0.shstrtab";
  const std::size_t data = sizeof(Elf64_Ehdr);
  const std::size_t names = data + section.size();
  const std::size_t headers = (names + sizeof kNamesTable + 7) & ~std::size_t{7};
  std::vector<std::uint8_t> file(headers + 3 * sizeof(Elf64_Shdr), 0);
  Elf64_Ehdr header{};
  std::memcpy(header.e_ident, ELFMAG, SELFMAG);
  header.e_ident[EI_CLASS] = ELFCLASS64;
  header.e_ident[EI_DATA] = ELFDATA2LSB;
  header.e_ident[EI_VERSION] = EV_CURRENT;
  header.e_type = ET_DYN;
  header.e_machine = EM_X86_64;
  header.e_version = EV_CURRENT;
  header.e_shoff = headers;
  header.e_ehsize = sizeof(Elf64_Ehdr);
  header.e_shentsize = sizeof(Elf64_Shdr);
  header.e_shnum = 3;
  header.e_shstrndx = 2;
  Put(file, 0, header);
  if (!section.empty()) std::memcpy(file.data() + data, section.data(), section.size());
  std::memcpy(file.data() + names, kNamesTable, sizeof kNamesTable);
  Elf64_Shdr record{};
  record.sh_name = 1;
  record.sh_type = SHT_PROGBITS;
  record.sh_offset = data;
  record.sh_size = section.size();
  Put(file, headers + sizeof(Elf64_Shdr), record);
  Elf64_Shdr table{};
  table.sh_name = 12;
  table.sh_type = SHT_STRTAB;
  table.sh_offset = names;
  table.sh_size = sizeof kNamesTable;
  Put(file, headers + 2 * sizeof(Elf64_Shdr), table);
  return file;
}

// A value VerQueryValueW handed out for `query`: inside the block, a text
// ended by its NUL.
void CheckValue(const std::vector<std::uint8_t>& block, std::u16string_view query, bool text) {
  void* value = nullptr;
  UINT length = 0;
  const std::u16string name(query);
  if (!VerQueryValueW(block.data(), name.c_str(), &value, &length)) return;
  const auto* at = static_cast<const std::uint8_t*>(value);
  const std::size_t bytes = text ? std::size_t{length} * sizeof(char16_t) : length;
  Check(at >= block.data() && bytes <= block.size() && at - block.data() <= static_cast<std::ptrdiff_t>(block.size() - bytes));
  if (text) {
    char16_t last = 1;
    Check(length > 0);
    std::memcpy(&last, at + bytes - sizeof(char16_t), sizeof last);
    Check(last == u'\0');
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto& root = zk::fuzz::UseFuzzSysroot("version-record");
  std::filesystem::create_directories(root / "c" / "fuzz");
  const std::span<const std::uint8_t> rest(data + 1, size - 1);
  const std::vector<std::uint8_t> file =
      data[0] == 0 ? std::vector<std::uint8_t>(rest.begin(), rest.end()) : ElfAround(rest);
  std::ofstream(root / "c" / "fuzz" / "versioned.bin", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));

  DWORD handle = 1;
  const DWORD blockSize = GetFileVersionInfoSizeW(kFile, &handle);
  Check(handle == 0);
  if (blockSize == 0) return 0;
  std::vector<std::uint8_t> block(blockSize);
  Check(!GetFileVersionInfoW(kFile, 0, blockSize - 1, block.data()));
  Check(GetFileVersionInfoW(kFile, 0, blockSize, block.data()) == TRUE);

  void* fixed = nullptr;
  UINT fixedLength = 0;
  Check(VerQueryValueW(block.data(), u"\\", &fixed, &fixedLength) == TRUE);
  Check(fixedLength == sizeof(VS_FIXEDFILEINFO));
  VS_FIXEDFILEINFO info{};
  std::memcpy(&info, fixed, sizeof info);
  Check(info.dwSignature == VS_FFI_SIGNATURE);
  CheckValue(block, u"\\", false);
  CheckValue(block, u"\\VarFileInfo\\Translation", false);
  for (const auto name : kNames) CheckValue(block, std::u16string(kStrings) + std::u16string(name), true);
  return 0;
}
