// The bidi XML reader's two walks.
#include "driver/ui/bidi_xml_reader.h"

#include <algorithm>
#include <array>
#include <limits>

#include "driver/ui/bidi_xml.h"
#include "platform/text/case_fold.h"
#include "platform/text/utf.h"

namespace zk::ui {

namespace {

using text::EqualsNoCase;

// Root names are compared without case, so "BIDI:SCHEMA" is accepted as well, but the prefix has
// to be "bidi".
constexpr std::u16string_view kNotificationRoot = u"bidi:Notification";
constexpr std::u16string_view kSchemaRoot = u"bidi:Schema";

// Listed in the order of the BIDI_TYPE enumeration, so an index in this array is the type's value.
constexpr std::array<std::u16string_view, 8> kTypeNames{u"BIDI_NULL",   u"BIDI_INT",  u"BIDI_FLOAT", u"BIDI_BOOL",
                                                        u"BIDI_STRING", u"BIDI_TEXT", u"BIDI_ENUM",  u"BIDI_BLOB"};

// `part` is a non-empty beginning of `whole`, letters in any case.
bool BeginsNoCase(std::u16string_view part, std::u16string_view whole) {
  // For example "BIDI_S" begins "BIDI_STRING" and "tr" begins "TRUE", but "" begins nothing.
  return !part.empty() && part.size() <= whole.size() && EqualsNoCase(part, whole.substr(0, part.size()));
}

bool IsTrue(const std::optional<std::u16string>& attribute) {
  // A missing attribute counts as false; only "true" in any letter case counts as true.
  return attribute && EqualsNoCase(*attribute, u"true");
}

// The value of a text of `type` into the entry.
void SetValue(BidiSchemaEntry& entry, std::u16string_view value) {
  // The entry's type must already be set, because it picks where the value goes. BIDI_FLOAT,
  // BIDI_ENUM, BIDI_BLOB and BIDI_NULL values are dropped, leaving number, text and bytes at their
  // defaults.
  switch (entry.type) {
    case BIDI_INT:
      entry.number = ReadDecimal(value);
      break;
    case BIDI_BOOL:
      // True when the value is a non-empty beginning of "TRUE": "t" and "TRU" give 1, while "" and
      // "TRUEX" give 0.
      entry.number = BeginsNoCase(value, u"TRUE") ? 1 : 0;
      break;
    case BIDI_STRING:
    case BIDI_TEXT:
      entry.text = CutToField(value, kBidiValueChars);
      break;
    default:
      break;
  }
}

// A "schema" element of a notification: its first child names the type
// (any beginning of a type name, letters in any case) and holds the value.
std::optional<BidiSchemaEntry> NotificationEntry(const BidiXmlNode& schema) {
  // Blank text is dropped on loading, so the first child is normally the type element, such as
  // <BIDI_INT>5</BIDI_INT>.
  const auto first = schema.Children().Item(0);
  if (!first) return std::nullopt;
  const std::u16string typeName = first->Name();
  BidiSchemaEntry entry;
  // The branches are tried in this order, so an ambiguous beginning such as "BIDI_" or "B" is
  // taken as BIDI_INT.
  if (BeginsNoCase(typeName, u"BIDI_INT")) {
    entry.type = BIDI_INT;
    entry.number = ReadDecimal(first->Text());
  } else if (BeginsNoCase(typeName, u"BIDI_BOOL")) {
    entry.type = BIDI_BOOL;
    // The reverse of SetValue's test: the value counts as true when it starts with "true", so
    // "TRUE" and "trueish" give 1, but "t" gives 0.
    entry.number = BeginsNoCase(u"true", first->Text()) ? 1 : 0;
  } else if (BeginsNoCase(typeName, u"BIDI_STRING")) {
    entry.type = BIDI_STRING;
    entry.text = CutToField(first->Text(), kBidiValueChars);
  } else if (BeginsNoCase(typeName, u"BIDI_TEXT")) {
    entry.type = BIDI_TEXT;
    entry.text = CutToField(first->Text(), kBidiValueChars);
  } else {
    return std::nullopt;
  }
  // Unlike schema entries, the path is the "name" attribute as written, with no prefix built
  // around it.
  entry.path = CutToField(schema.Attributes().Find(u"name").value_or(u""), kBidiPathChars);
  return entry;
}

std::vector<BidiSchemaEntry> NotificationWalk(const BidiXmlNodeList& children) {
  std::vector<BidiSchemaEntry> entries;
  // Elements other than "schema", and schema elements whose type is not recognised, are skipped
  // and use up none of the capacity.
  for (std::size_t i = 0; i < children.Length() && entries.size() < kBidiEntryCapacity; ++i) {
    const BidiXmlNode child = *children.Item(i);
    if (!child.IsElement() || !EqualsNoCase(child.Name(), u"schema")) continue;
    if (auto entry = NotificationEntry(child)) entries.push_back(std::move(*entry));
  }
  return entries;
}

DWORD TypeOf(const std::optional<std::u16string>& name) {
  if (!name) return BIDI_NULL;
  for (std::size_t i = 0; i < kTypeNames.size(); ++i) {
    if (EqualsNoCase(*name, kTypeNames[i])) return static_cast<DWORD>(i);
  }
  return BIDI_NULL;
}

// Reads up to kBidiLookupCount "lookup" children in order; any slots not filled keep their empty
// strings.
void ReadLookups(const BidiXmlNode& installed, BidiSchemaEntry& entry) {
  const BidiXmlNodeList children = installed.Children();
  std::size_t count = 0;
  for (std::size_t i = 0; i < children.Length() && count < kBidiLookupCount; ++i) {
    const BidiXmlNode child = *children.Item(i);
    if (!child.IsElement() || !EqualsNoCase(child.Name(), u"lookup")) continue;
    std::u16string value = child.Text();
    // The element's text wins, and the "value" attribute is used only when that text is empty.
    if (value.empty()) value = child.Attributes().Find(u"value").value_or(u"");
    entry.lookups[count++] = CutToField(value, kBidiLookupChars);
  }
}

BidiSchemaEntry EntryFromAttributes(const BidiXmlNode& node, std::u16string_view prefix, bool installed) {
  const BidiXmlAttributeMap attributes = node.Attributes();
  BidiSchemaEntry entry;
  // The prefix is built as "." plus a name for each nesting level, so ".Printer.Configuration"
  // with name "Tray1" becomes "\Printer.Configuration:Tray1". With no enclosing property the path
  // is just ":Tray1".
  std::u16string path(prefix);
  if (!path.empty()) path[0] = u'\\';
  path += u":";
  path += attributes.Find(u"name").value_or(u"");
  entry.path = CutToField(path, kBidiPathChars);
  entry.oid = CutToField(attributes.Find(u"oid").value_or(u""), kBidiOidChars);
  // An "installed" element is always a boolean and always device-indexed, whatever its attributes
  // say.
  entry.type = installed ? BIDI_BOOL : TypeOf(attributes.Find(u"type"));
  entry.driverPrinterEvent = IsTrue(attributes.Find(u"drvPrinterEvent")) ? 1 : 0;
  entry.deviceIndex = installed || IsTrue(attributes.Find(u"deviceIndex")) ? 1 : 0;
  if (const auto refresh = attributes.Find(u"refreshInterval")) {
    const std::int32_t seconds = ReadDecimal(*refresh);
    // Anything below the minimum, negatives included, is raised to it: "5" gives 20 and "60" stays
    // 60. With no attribute at all the interval stays 0.
    entry.refreshSeconds = seconds < static_cast<std::int32_t>(kMinRefreshSeconds) ? kMinRefreshSeconds
                                                                                  : static_cast<DWORD>(seconds);
  }
  const auto value = attributes.Find(u"value");
  // A "value" attribute wins over the element's own text, even when the attribute is empty.
  SetValue(entry, value ? *value : node.Text());
  return entry;
}

struct SchemaWalk {
  std::vector<BidiSchemaEntry> entries;
  // The flag is a member, not a local, so it outlives the recursion into the indexed property. It
  // marks the first entry pushed after it is set, and if the indexed property yields no entry, the
  // mark passes to the next entry found anywhere after it.
  bool nextIsFirstIndexed = false;

  void Walk(const BidiXmlNodeList& children, std::u16string_view prefix) {
    // The capacity is checked at every nesting level, so once a nested walk fills it, every
    // enclosing loop stops as well.
    for (std::size_t i = 0; i < children.Length() && entries.size() < kBidiEntryCapacity; ++i) {
      const BidiXmlNode child = *children.Item(i);
      if (!child.IsElement()) continue;
      const std::u16string name = child.Name();
      const bool indexed = EqualsNoCase(name, u"indexedproperty");
      if (indexed || EqualsNoCase(name, u"property")) {
        if (indexed) nextIsFirstIndexed = true;
        // Paths are cut to their field anyway; so is the prefix, however deep the nesting.
        const std::u16string inner =
            CutToField(std::u16string(prefix) + u"." + child.Attributes().Find(u"name").value_or(u""), kBidiPathChars);
        Walk(child.Children(), inner);
        continue;
      }
      const bool constant = EqualsNoCase(name, u"const");
      const bool installed = EqualsNoCase(name, u"installed");
      // Only const, installed and value elements make entries; any other element is skipped along
      // with everything beneath it.
      if (!constant && !installed && !EqualsNoCase(name, u"value")) continue;
      BidiSchemaEntry entry = EntryFromAttributes(child, prefix, installed);
      if (constant) entry.constant = entry.constantAlso = 1;
      if (installed) ReadLookups(child, entry);
      if (nextIsFirstIndexed) {
        entry.firstIndexed = 1;
        nextIsFirstIndexed = false;
      }
      entries.push_back(std::move(entry));
    }
  }
};

}  // namespace

std::int32_t ReadDecimal(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  // Each step is capped at 2^31, which keeps the 64-bit sum from overflowing and still leaves room
  // for INT32_MIN: "-99999999999" gives -2147483648.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = std::min<std::int64_t>(value * 10 + (text[i] - u'0'), kLimit);
  }
  if (negative) return static_cast<std::int32_t>(-value);
  // A positive number is capped one below that: "3000000000" gives 2147483647, and "12abc" gives
  // 12.
  return static_cast<std::int32_t>(std::min<std::int64_t>(value, kLimit - 1));
}

// A text that fails to load, and any root other than the two recognised ones, gives no entries.
std::vector<BidiSchemaEntry> ParseBidiXml(std::u16string_view xml) {
  const auto document = BidiXmlDocument::Load(xml);
  if (!document) return {};
  const std::u16string root = document->RootName();
  if (EqualsNoCase(root, kNotificationRoot)) return NotificationWalk(document->RootChildren());
  if (EqualsNoCase(root, kSchemaRoot)) {
    SchemaWalk walk;
    walk.Walk(document->RootChildren(), u"");
    return std::move(walk.entries);
  }
  return {};
}

}  // namespace zk::ui
