// COU_PortableStruct: typed items one after another (DWORD type, DWORD key,
// DWORD size, data), and the fixed record built from them.
#include "portmon/runtime/printer_wrappers.h"

#include <cstdlib>
#include <string>
#include <cstring>
#include <utility>

namespace {

// Each item's header holds three DWORDs, in this order: type, key and size.
constexpr std::size_t kItemHeader = 12;
constexpr std::size_t kFirstCapacity = 10240;

// memcpy is used because item data has any size, so a header can start at any byte offset.
DWORD ReadDword(const BYTE* at) {
  DWORD v = 0;
  std::memcpy(&v, at, sizeof v);
  return v;
}

void WriteDword(BYTE* at, DWORD v) { std::memcpy(at, &v, sizeof v); }

// The table ends at the first row whose type is 0, and the first row with the key wins. A null
// table matches nothing.
const StaticStructDef* FindRow(const StaticStructDef* table, DWORD key) {
  if (table == nullptr) return nullptr;
  for (const StaticStructDef* row = table; row->type != 0; ++row) {
    if (row->key == key) return row;
  }
  return nullptr;
}

// Text and binary items are placed behind the fixed record, and the record holds a pointer to
// each.
bool IsPointerRow(DWORD type) { return type == kCouItemText || type == kCouItemBinary; }

// Each text or binary behind the record starts on an 8-byte boundary, so
// that the record's pointers can be read as what they point to.
std::size_t Aligned(std::size_t n) { return (n + 7) & ~std::size_t{7}; }

}  // namespace

COU_PortableStruct::~COU_PortableStruct() { std::free(buffer_); }

COU_PortableStruct::COU_PortableStruct(COU_PortableStruct&& other) noexcept
    : capacity_(std::exchange(other.capacity_, 0)),
      length_(std::exchange(other.length_, 0)),
      buffer_(std::exchange(other.buffer_, nullptr)) {}

COU_PortableStruct& COU_PortableStruct::operator=(COU_PortableStruct&& other) noexcept {
  if (this != &other) {
    // This buffer was allocated with realloc, so it is released with free before the other
    // object's buffer is taken over.
    std::free(buffer_);
    capacity_ = std::exchange(other.capacity_, 0);
    length_ = std::exchange(other.length_, 0);
    buffer_ = std::exchange(other.buffer_, nullptr);
  }
  return *this;
}

BOOL COU_PortableStruct::Append(DWORD key, DWORD value) { return AppendItem(kCouItemDword, key, &value, sizeof value); }

BOOL COU_PortableStruct::Append(DWORD key, const WCHAR* text) {
  if (text == nullptr) return FALSE;
  // The length includes the terminator: "ab" is 3 characters, which is 6 bytes with a 2-byte
  // WCHAR. The check keeps the byte size below 0x7FFFFFFF.
  const std::size_t chars = std::char_traits<WCHAR>::length(text) + 1;
  if (chars > 0x7FFFFFFF / sizeof(WCHAR)) return FALSE;
  return AppendItem(kCouItemText, key, text, static_cast<DWORD>(chars * sizeof(WCHAR)));
}

BOOL COU_PortableStruct::Append(DWORD key, const void* data, DWORD size) {
  // Null data is accepted only together with size 0, and then the copy in AppendItem is skipped.
  if (data == nullptr && size != 0) return FALSE;
  return AppendItem(kCouItemBinary, key, data, size);
}

// Items are only ever added, and length_ marks the end of the last one. Growth starts at 10240
// bytes, then doubles; if doubling is still short, it jumps to twice what is needed. Example:
// capacity 10240, length 10000 and size 20000 need 30012, so the buffer becomes 60024.
BOOL COU_PortableStruct::AppendItem(DWORD type, DWORD key, const void* data, DWORD size) {
  const std::size_t needed = length_ + kItemHeader + size;
  if (needed > capacity_) {
    std::size_t grown = capacity_ == 0 ? kFirstCapacity : capacity_ * 2;
    if (grown < needed) grown = needed * 2;
    auto* bigger = static_cast<BYTE*>(std::realloc(buffer_, grown));
    if (bigger == nullptr) return FALSE;
    buffer_ = bigger;
    capacity_ = grown;
  }
  BYTE* at = buffer_ + length_;
  WriteDword(at, type);
  WriteDword(at + 4, key);
  WriteDword(at + 8, size);
  if (size != 0) std::memcpy(at + kItemHeader, data, size);
  length_ = needed;
  return TRUE;
}

void COU_PortableStruct::BuildStaticStruct_SetDWORD(const StaticStructDef* table, BYTE* record, DWORD key,
                                                    DWORD value) {
  const StaticStructDef* row = FindRow(table, key);
  // A key missing from the table, or a row that is not a DWORD row, is ignored silently.
  if (row != nullptr && row->type == kCouItemDword) WriteDword(record + row->offset, value);
}

void COU_PortableStruct::BuildStaticStruct_SetBinary(const StaticStructDef* table, BYTE* record, DWORD key,
                                                     const BYTE* data, std::size_t size, std::size_t offset) {
  const StaticStructDef* row = FindRow(table, key);
  if (row == nullptr || !IsPointerRow(row->type)) return;
  // The data is copied to `offset`, which the caller has reserved inside the record's allocation,
  // and the field at the row's offset gets the address.
  BYTE* place = record + offset;
  if (size != 0) std::memcpy(place, data, size);
  std::memcpy(record + row->offset, &place, sizeof place);
}

// The first pass sums the 8-aligned sizes of all text and binary items; the second fills a zeroed
// record. Example: recordSize 20 with texts of 6 and 10 bytes gives 24 + 8 + 16 = 48 bytes, with
// the data at 24 and 32. With a duplicate key the later item wins. The result is freed with
// FreeStaticStruct.
void* COU_PortableStruct::BuildStaticStruct(const StaticStructDef* table, std::size_t recordSize) const {
  // Rows whose field would lie outside the record are ignored.
  const auto rowFits = [&](DWORD key) {
    const StaticStructDef* row = FindRow(table, key);
    if (row == nullptr) return false;
    const std::size_t width = row->type == kCouItemDword ? sizeof(DWORD) : sizeof(void*);
    // Written this way so that offset + width cannot overflow.
    return row->offset <= recordSize && width <= recordSize - row->offset;
  };
  std::size_t extra = 0;
  // The walk stops once fewer bytes than a header remain.
  for (std::size_t at = 0; at + kItemHeader <= length_;) {
    const DWORD type = ReadDword(buffer_ + at);
    const DWORD size = ReadDword(buffer_ + at + 8);
    if (IsPointerRow(type)) extra += Aligned(size);
    at += kItemHeader + size;
  }
  auto* record = static_cast<BYTE*>(std::calloc(1, Aligned(recordSize) + extra));
  if (record == nullptr) return nullptr;
  std::size_t free = Aligned(recordSize);
  for (std::size_t at = 0; at + kItemHeader <= length_;) {
    const DWORD type = ReadDword(buffer_ + at);
    const DWORD key = ReadDword(buffer_ + at + 4);
    const DWORD size = ReadDword(buffer_ + at + 8);
    const BYTE* data = buffer_ + at + kItemHeader;
    // A DWORD item shorter than 4 bytes is skipped.
    if (type == kCouItemDword && size >= sizeof(DWORD) && rowFits(key)) {
      BuildStaticStruct_SetDWORD(table, record, key, ReadDword(data));
    } else if (IsPointerRow(type)) {
      if (rowFits(key)) BuildStaticStruct_SetBinary(table, record, key, data, size, free);
      // Space is consumed even when the row does not fit, so that the offsets match the total
      // reserved in the first pass.
      free += Aligned(size);
    }
    at += kItemHeader + size;
  }
  return record;
}

// The record came from calloc in BuildStaticStruct.
void COU_PortableStruct::FreeStaticStruct(void* record) { std::free(record); }
