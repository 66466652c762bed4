// The spooler's bidirectional interface: a caller binds to a printer, sends an
// action ("EnumSchema", "Get") with a request and reads the results. The
// spooler hands the request to the printer's port monitor
// (SendRecvBidiDataFromPort on an open port), or, for a printer a test has
// given a schema with SetBidiSchema, answers from that schema.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/spooler/monitor_types.h"
#include "platform/win32/types.h"

// Value types of a bidi datum.
inline constexpr DWORD BIDI_NULL = 0;
inline constexpr DWORD BIDI_INT = 1;
inline constexpr DWORD BIDI_FLOAT = 2;
inline constexpr DWORD BIDI_BOOL = 3;
inline constexpr DWORD BIDI_STRING = 4;
inline constexpr DWORD BIDI_TEXT = 5;
inline constexpr DWORD BIDI_ENUM = 6;
inline constexpr DWORD BIDI_BLOB = 7;

inline constexpr DWORD BIDI_ACCESS_ADMINISTRATOR = 0x1;
inline constexpr DWORD BIDI_ACCESS_USER = 0x2;

inline constexpr char16_t BIDI_ACTION_ENUM_SCHEMA[] = u"EnumSchema";
inline constexpr char16_t BIDI_ACTION_GET[] = u"Get";

// The monitor's side: request and response containers in memory of this
// process. A monitor allocates its response with
// RouterAllocBidiResponseContainer and its texts and bytes with
// RouterAllocBidiMem; the spooler frees them all with
// RouterFreeBidiResponseContainer.
struct BIDI_BINARY {
  DWORD cbBuf;
  BYTE* pData;
};
struct BIDI_DATA {
  DWORD dwBidiType;
  union {
    BOOL bData;
    LONG iData;
    WCHAR* sData;
    float fData;
    BIDI_BINARY biData;
  } u;
};
struct BIDI_REQUEST_DATA {
  DWORD dwReqNumber;
  WCHAR* pSchema;
  BIDI_DATA data;
};
struct BIDI_REQUEST_CONTAINER {
  DWORD Version;
  DWORD Flags;
  DWORD Count;
  BIDI_REQUEST_DATA aData[1];
};
struct BIDI_RESPONSE_DATA {
  DWORD dwResult;
  DWORD dwReqNumber;
  WCHAR* pSchema;
  BIDI_DATA data;
};
struct BIDI_RESPONSE_CONTAINER {
  DWORD Version;
  DWORD Flags;
  DWORD Count;
  BIDI_RESPONSE_DATA aData[1];
};

// Zero-filled; null when `count` is 0 or memory runs out.
BIDI_RESPONSE_CONTAINER* RouterAllocBidiResponseContainer(DWORD count);
void* RouterAllocBidiMem(std::size_t bytes);
// Frees the container with every schema text and text or binary datum in it.
DWORD RouterFreeBidiResponseContainer(BIDI_RESPONSE_CONTAINER* container);

namespace zk::spooler {

// One datum: the number of BIDI_INT and BIDI_BOOL (0 or 1), the float's bits
// for BIDI_FLOAT, the text of BIDI_STRING, BIDI_TEXT and BIDI_ENUM, the bytes
// of BIDI_BLOB.
struct BidiValue {
  DWORD type = BIDI_NULL;
  std::int32_t number = 0;
  std::u16string text;
  std::vector<std::uint8_t> bytes;
  friend bool operator==(const BidiValue&, const BidiValue&) = default;
};

struct BidiResult {
  DWORD error = 0;
  std::u16string schema;
  BidiValue value;
  friend bool operator==(const BidiResult&, const BidiResult&) = default;
};

// A request: its schema, and after SendRecv its results.
class BidiRequest {
 public:
  void SetSchema(std::u16string schema) { schema_ = std::move(schema); }
  const std::u16string& Schema() const { return schema_; }
  std::size_t ResultCount() const { return results_.size(); }
  // None past the last result.
  std::optional<BidiResult> Result(std::size_t index) const;

 private:
  friend class BidiSpl;
  std::u16string schema_;
  std::vector<BidiResult> results_;
};

// One caller's binding to one printer.
class BidiSpl {
 public:
  // ERROR_INVALID_PRINTER_NAME for an unknown printer, ERROR_INVALID_PARAMETER
  // for an access other than BIDI_ACCESS_ADMINISTRATOR or BIDI_ACCESS_USER,
  // ERROR_ACCESS_DENIED for administrator access asked by a caller who is
  // not one; ERROR_BUSY when already bound.
  DWORD BindDevice(std::u16string_view printer, DWORD access);
  DWORD UnbindDevice();
  // Replaces the request's results. ERROR_INVALID_HANDLE when not bound; the
  // monitor's error (ERROR_NOT_SUPPORTED when it has no bidi entry point),
  // or, from a test schema, ERROR_NOT_SUPPORTED for another action and
  // ERROR_INVALID_DATA for a path the schema lacks.
  DWORD SendRecv(std::u16string_view action, BidiRequest& request);

 private:
  std::optional<std::u16string> printer_;
  DWORD access_ = 0;
};

// A test's schema for a printer: EnumSchema answers its paths (BIDI_STRING
// results, in order), Get the value of a path (compared exactly). Replaces
// any earlier one; an empty list is a schema with no paths.
struct BidiSchemaValue {
  std::u16string path;
  BidiValue value;
};
void SetBidiSchema(std::u16string_view printer, std::vector<BidiSchemaValue> schema);
// Requests go to the port monitor again.
void ClearBidiSchema(std::u16string_view printer);

}  // namespace zk::spooler
