/*
 * Turns a Hive into the byte layout described in the header and back. Writer appends little-endian
 * fields to a growing buffer, and WriteKey walks the tree depth first, each key's values before
 * its subkeys. Reader consumes the same fields with bounds checks, and ReadKey rebuilds the tree
 * while checking name limits, ids, subkey order and depth.
 */
#include "platform/registry/hive_format.h"

#include "platform/codec/little_endian.h"
#include "platform/registry/registry.h"
#include "platform/text/case_fold.h"

#include <string>

namespace zk::registry::detail {

namespace {

class Writer {
 public:
  void U16(std::uint16_t v) { Put(v); }
  void U32(std::uint32_t v) { Put(v); }
  void U64(std::uint64_t v) { Put(v); }
  void Name(std::u16string_view name) {
    U16(static_cast<std::uint16_t>(name.size()));
    for (const char16_t unit : name) {
      U16(unit);
    }
  }
  void Bytes(std::span<const BYTE> data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }
  std::vector<BYTE> Take() { return std::move(bytes_); }

 private:
  template <class T>
  void Put(T v) {
    // The buffer grows first, so le::Store writes into bytes that already exist at offset `at`.
    const std::size_t at = bytes_.size();
    bytes_.resize(at + sizeof v);
    le::Store(std::span<BYTE>(bytes_), at, v);
  }
  std::vector<BYTE> bytes_;
};

void WriteKey(Writer& out, const Key& key) {
  out.Name(key.name);
  out.U64(key.id);
  out.U32(static_cast<std::uint32_t>(key.values.size()));
  out.U32(static_cast<std::uint32_t>(key.subkeys.size()));
  for (const auto& value : key.values) {
    out.Name(value.name);
    out.U32(value.type);
    out.U32(static_cast<std::uint32_t>(value.data.size()));
    out.Bytes(value.data);
  }
  for (const auto& subkey : key.subkeys) {
    WriteKey(out, subkey);
  }
}

class Reader {
 public:
  explicit Reader(std::span<const BYTE> bytes) : bytes_(bytes) {}

  bool U16(std::uint16_t& v) { return Get(v); }
  bool U32(std::uint32_t& v) { return Get(v); }
  bool U64(std::uint64_t& v) { return Get(v); }
  bool Name(std::u16string& name, std::size_t maxLength) {
    std::uint16_t length = 0;
    // The length is checked against the limit and against the bytes left before resizing, so the
    // U16 reads in the loop cannot run short: a length of 3 needs 6 bytes left.
    if (!U16(length) || length > maxLength || Left() < length * 2u) {
      return false;
    }
    name.resize(length);
    for (auto& unit : name) {
      std::uint16_t v = 0;
      U16(v);
      unit = static_cast<char16_t>(v);
    }
    return name.find(u'\0') == std::u16string::npos;
  }
  bool Bytes(std::vector<BYTE>& data, std::size_t size) {
    if (Left() < size) {
      return false;
    }
    data.assign(bytes_.begin() + at_, bytes_.begin() + at_ + size);
    at_ += size;
    return true;
  }
  std::size_t Left() const { return bytes_.size() - at_; }

 private:
  template <class T>
  bool Get(T& v) {
    if (Left() < sizeof v) {
      return false;
    }
    v = le::Load<T>(bytes_, at_);
    at_ += sizeof v;
    return true;
  }

  std::span<const BYTE> bytes_;
  std::size_t at_ = 0;
};

bool ReadKey(Reader& in, Key& key, std::size_t depth, std::uint64_t nextKeyId) {
  std::uint32_t valueCount = 0;
  std::uint32_t subkeyCount = 0;
  // An id must be nonzero and below the header's next key id, so ids handed out later from
  // nextKeyId cannot equal a stored one.
  if (!in.Name(key.name, REG_MAX_KEY_NAME) || !in.U64(key.id) || key.id == 0 ||
      key.id >= nextKeyId || !in.U32(valueCount) || !in.U32(subkeyCount)) {
    return false;
  }
  // Only the root, at depth 0, has an empty name, and no name may hold the path separator. A key
  // at kMaxKeyDepth may have no subkeys, which caps the recursion at 512 levels below the root.
  if (key.name.empty() != (depth == 0) || key.name.find(u'\\') != std::u16string::npos ||
      (subkeyCount != 0 && depth == kMaxKeyDepth)) {
    return false;
  }
  // Counts are not trusted for reserving: each entry must still be read.
  for (std::uint32_t i = 0; i < valueCount; ++i) {
    Value value;
    std::uint32_t size = 0;
    if (!in.Name(value.name, REG_MAX_VALUE_NAME) || !in.U32(value.type) || !in.U32(size) ||
        !in.Bytes(value.data, size)) {
      return false;
    }
    key.values.push_back(std::move(value));
  }
  for (std::uint32_t i = 0; i < subkeyCount; ++i) {
    Key subkey;
    if (!ReadKey(in, subkey, depth + 1, nextKeyId)) {
      return false;
    }
    // Requiring strictly increasing order also refuses two subkeys whose names differ only in
    // case.
    if (!key.subkeys.empty() && text::CompareNoCase(key.subkeys.back().name, subkey.name) >= 0) {
      return false;  // lookups rely on the order
    }
    key.subkeys.push_back(std::move(subkey));
  }
  return true;
}

}  // namespace

std::vector<BYTE> EncodeHive(const Hive& hive) {
  Writer out;
  out.U32(kHiveMagic);
  out.U32(kHiveVersion);
  out.U64(hive.nextKeyId);
  WriteKey(out, hive.root);
  return out.Take();
}

std::optional<Hive> DecodeHive(std::span<const BYTE> bytes) {
  Reader in(bytes);
  std::uint32_t magic = 0;
  std::uint32_t version = 0;
  Hive hive;
  if (!in.U32(magic) || magic != kHiveMagic || !in.U32(version) || version != kHiveVersion ||
      !in.U64(hive.nextKeyId)) {
    return std::nullopt;
  }
  hive.root.id = 0;
  // The bytes must end exactly after the root's tree. For example, an empty hive is 16 header
  // bytes plus 18 for the root (2 name length, 8 id, 8 counts), 34 in all.
  if (!ReadKey(in, hive.root, 0, hive.nextKeyId) || hive.root.id != kRootKeyId ||
      in.Left() != 0) {
    return std::nullopt;
  }
  return hive;
}

}  // namespace zk::registry::detail
