// The bidi XML reader: notifications, schema descriptions, refused documents
// and the limits of its fields.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "driver/ui/bidi_xml_reader.h"
#include "platform/text/utf.h"

namespace zk::ui {
namespace {

// Tests write the XML as narrow strings. Widen turns it into the UTF-16 text that ParseBidiXml
// reads.
std::vector<BidiSchemaEntry> Parse(const std::string& xml) { return ParseBidiXml(text::Widen(xml)); }

// Wraps the body in a root element that declares the bidi prefix. The root can be replaced so that
// tests can try other case or a foreign root.
std::string Notification(const std::string& body, const std::string& root = "bidi:Notification") {
  return "<?xml version=\"1.0\"?><" + root + " xmlns:bidi=\"http://example.invalid/bidi\">" + body + "</" + root +
         ">";
}

// Builds <element name="path"><type>value</type></element>. Nothing is escaped, so cases can pass
// entity references such as &amp; through unchanged.
std::string Value(const std::string& path, const std::string& type, const std::string& value,
                  const std::string& element = "Schema") {
  return "<" + element + " name=\"" + path + "\"><" + type + ">" + value + "</" + type + "></" + element + ">";
}

TEST(BidiXmlTest, ANotificationWithSixValuesGivesTheFirstFive) {
  std::string body;
  // Six values go in and five entries come back: the first five, in document order, with their
  // paths, types and numbers intact.
  for (int i = 1; i <= 6; ++i) body += Value("\\Printer.Value:" + std::to_string(i), "BIDI_INT", std::to_string(i * 10));
  const auto entries = Parse(Notification(body));
  ASSERT_EQ(entries.size(), 5u);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].path, text::Widen("\\Printer.Value:" + std::to_string(i + 1)));
    EXPECT_EQ(entries[i].type, BIDI_INT);
    EXPECT_EQ(entries[i].number, static_cast<int>((i + 1) * 10));
  }
}

TEST(BidiXmlTest, NotificationValuesByType) {
  struct Case {
    const char* what;
    std::string root;
    std::string element;
    std::string type;
    std::string value;
    bool entry;
    DWORD wantType;
    std::int32_t wantNumber;
    std::u16string wantText;
  };
  // Root, element and type names match regardless of case. A type name that is a prefix of a known
  // name counts (BIDI_I reads as BIDI_INT), but a longer name does not. A bool is 1 when its text
  // begins with true. Float and unknown types give no entry. String and text values have entities
  // decoded, and their number is 0.
  const Case cases[] = {
      {"int", "bidi:Notification", "Schema", "BIDI_INT", "-42", true, BIDI_INT, -42, u""},
      {"root and element in other case", "BIDI:notification", "SCHEMA", "bidi_int", "7", true, BIDI_INT, 7, u""},
      {"a beginning of a type name", "bidi:Notification", "Schema", "BIDI_I", "3", true, BIDI_INT, 3, u""},
      {"bool true", "bidi:Notification", "Schema", "BIDI_BOOL", "TRUE", true, BIDI_BOOL, 1, u""},
      {"bool beginning with true", "bidi:Notification", "Schema", "BIDI_BOOL", "trueish", true, BIDI_BOOL, 1, u""},
      {"bool false", "bidi:Notification", "Schema", "BIDI_BOOL", "false", true, BIDI_BOOL, 0, u""},
      {"string", "bidi:Notification", "Schema", "BIDI_STRING", "Card A", true, BIDI_STRING, 0, u"Card A"},
      {"text", "bidi:Notification", "Schema", "BIDI_TEXT", "x &amp; y", true, BIDI_TEXT, 0, u"x & y"},
      {"float makes no entry", "bidi:Notification", "Schema", "BIDI_FLOAT", "1.5", false, 0, 0, u""},
      {"a longer name is no type", "bidi:Notification", "Schema", "BIDI_INTEGER", "1", false, 0, 0, u""},
      {"another element", "bidi:Notification", "Value", "BIDI_INT", "1", false, 0, 0, u""},
      {"another root", "bidi:Notice", "Schema", "BIDI_INT", "1", false, 0, 0, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto entries = Parse(Notification(Value("\\P:V", c.type, c.value, c.element), c.root));
    ASSERT_EQ(entries.size(), c.entry ? 1u : 0u);
    if (!c.entry) continue;
    EXPECT_EQ(entries[0].path, u"\\P:V");
    EXPECT_EQ(entries[0].type, c.wantType);
    EXPECT_EQ(entries[0].number, c.wantNumber);
    EXPECT_EQ(entries[0].text, c.wantText);
  }
}

TEST(BidiXmlTest, WhiteSpaceAndCommentsAroundValues) {
  // Spaces around the number are accepted, so " 4 " reads as 4. In the second Schema, a comment
  // before the type element stops it being read as a type, so only A comes back.
  const auto entries = Parse(Notification("\n  <Schema name=\"\\P:A\">\n    <BIDI_INT> 4 </BIDI_INT>\n  </Schema>\n"
                                          "  <!-- a comment --><Schema name=\"\\P:B\"><!-- first --><BIDI_INT>5</BIDI_INT></Schema>"));
  ASSERT_EQ(entries.size(), 1u) << "a comment first is no type";
  EXPECT_EQ(entries[0].path, u"\\P:A");
  EXPECT_EQ(entries[0].number, 4);
}

TEST(BidiXmlTest, DocumentsWithADoctypeOrBrokenTextAreRefused) {
  const std::string tray = Value("\\Printer.Configuration.Paper:Tray1", "BIDI_INT", "0");
  // Each case is refused as a whole, giving an empty list: any DOCTYPE, with or without internal
  // or external declarations, an undefined entity, a root that is never closed, empty text and
  // text that is not XML.
  const std::string cases[] = {
      "<!DOCTYPE bidi:Notification><bidi:Notification>" + tray + "</bidi:Notification>",
      "<!DOCTYPE n [<!ENTITY v \"5\">]><bidi:Notification>" +
          Value("\\Printer.Configuration.Paper:Tray1", "BIDI_INT", "&v;") + "</bidi:Notification>",
      "<!DOCTYPE n SYSTEM \"http://127.0.0.1:9/never.dtd\"><bidi:Notification>" + tray + "</bidi:Notification>",
      "<!DOCTYPE n [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
      "<bidi:Notification>" + Value("\\P:S", "BIDI_STRING", "&b;") + "</bidi:Notification>",
      "<bidi:Notification>" + Value("\\P:S", "BIDI_STRING", "&undefined;") + "</bidi:Notification>",
      "<bidi:Notification>" + tray,
      "",
      "not xml at all",
  };
  for (const std::string& xml : cases) {
    SCOPED_TRACE(xml);
    EXPECT_TRUE(Parse(xml).empty());
  }
  // The same document without its DOCTYPE is read.
  EXPECT_EQ(Parse("<bidi:Notification>" + tray + "</bidi:Notification>").size(), 1u);
}

TEST(BidiXmlTest, UnpairedSurrogatesAreRefused) {
  std::u16string xml = text::Widen(Notification(Value("\\P:S", "BIDI_STRING", "x")));
  // A lone high surrogate is inserted just before the x of the value. The whole document is then
  // refused.
  xml.insert(xml.find(u'x'), 1, u'\xD800');
  EXPECT_TRUE(ParseBidiXml(xml).empty());
}

// Nested Property and IndexedProperty names join with dots into the path, and the name of each
// Value, CONST or Installed follows a colon. Five entries come back; the Value named Never, sixth
// in document order, gives none.
constexpr char kSchema[] = R"(<?xml version="1.0" encoding="UTF-16"?>
<bidi:Schema xmlns:bidi="http://example.invalid/bidi">
  <Property name="Printer">
    <Property name="Configuration">
      <Property name="Paper">
        <Value name="Tray1" type="BIDI_INT" oid="1.3.6" drvPrinterEvent="true" refreshInterval="5">12</Value>
        <Value name="Tray2" type="bidi_int" value="34" refreshInterval="60">99</Value>
      </Property>
      <IndexedProperty name="Bin">
        <CONST name="Count" type="BIDI_BOOL" deviceIndex="TRUE">T</CONST>
        <Value name="Name" type="BIDI_STRING">Card Tray</Value>
      </IndexedProperty>
    </Property>
    <Installed name="Encoder">
      <Lookup>Magnetic</Lookup>
      <Lookup value="IC"/>
    </Installed>
    <Value name="Never" type="BIDI_INT">1</Value>
  </Property>
</bidi:Schema>)";

TEST(BidiXmlTest, ASchemaDescriptionGivesPathsAttributesAndValues) {
  const auto entries = Parse(kSchema);
  ASSERT_EQ(entries.size(), 5u);

  BidiSchemaEntry tray1;
  tray1.path = u"\\Printer.Configuration.Paper:Tray1";
  tray1.oid = u"1.3.6";
  tray1.driverPrinterEvent = 1;
  // A refreshInterval of 5 is expected back as kMinRefreshSeconds, while 60 comes back unchanged.
  tray1.refreshSeconds = kMinRefreshSeconds;
  tray1.type = BIDI_INT;
  tray1.number = 12;
  EXPECT_EQ(entries[0], tray1);

  EXPECT_EQ(entries[1].path, u"\\Printer.Configuration.Paper:Tray2");
  EXPECT_EQ(entries[1].number, 34) << "the value attribute comes before the text";
  EXPECT_EQ(entries[1].refreshSeconds, 60u);
  EXPECT_EQ(entries[1].firstIndexed, 0u);

  EXPECT_EQ(entries[2].path, u"\\Printer.Configuration.Bin:Count");
  EXPECT_EQ(entries[2].type, BIDI_BOOL);
  EXPECT_EQ(entries[2].number, 1);
  // firstIndexed marks only the first entry inside the IndexedProperty. deviceIndex="TRUE" gives
  // 1, and a CONST element sets both constant flags.
  EXPECT_EQ(entries[2].firstIndexed, 1u);
  EXPECT_EQ(entries[2].deviceIndex, 1u);
  EXPECT_EQ(entries[2].constant, 1u);
  EXPECT_EQ(entries[2].constantAlso, 1u);

  EXPECT_EQ(entries[3].path, u"\\Printer.Configuration.Bin:Name");
  EXPECT_EQ(entries[3].text, u"Card Tray");
  EXPECT_EQ(entries[3].firstIndexed, 0u) << "only the first entry of the indexed property";
  EXPECT_EQ(entries[3].constant, 0u);

  // Installed gives a BIDI_BOOL entry with deviceIndex 1, named under its parent property. Lookups
  // come from element text or from the value attribute, and unused slots stay empty.
  EXPECT_EQ(entries[4].path, u"\\Printer:Encoder");
  EXPECT_EQ(entries[4].type, BIDI_BOOL);
  EXPECT_EQ(entries[4].deviceIndex, 1u);
  EXPECT_EQ(entries[4].lookups[0], u"Magnetic");
  EXPECT_EQ(entries[4].lookups[1], u"IC");
  EXPECT_EQ(entries[4].lookups[2], u"");
}

TEST(BidiXmlTest, TextsAreCutToTheirFields) {
  // Every text is longer than its field. Each comes back cut to the field size minus one, and the
  // path keeps its leading backslash.
  const std::string longName(400, 'n');
  const std::string longText(400, 't');
  const std::string longOid(100, 'o');
  std::string lookups;
  for (int i = 0; i < 10; ++i) lookups += "<Lookup>" + std::string(100, static_cast<char>('a' + i)) + "</Lookup>";
  const auto entries = Parse("<bidi:Schema><Property name=\"" + longName + "\"><Value name=\"V\" type=\"BIDI_TEXT\" oid=\"" +
                             longOid + "\">" + longText + "</Value><Installed name=\"I\">" + lookups +
                             "</Installed></Property></bidi:Schema>");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].path.size(), kBidiPathChars - 1);
  EXPECT_EQ(entries[0].path.substr(0, 2), u"\\n");
  EXPECT_EQ(entries[0].oid.size(), kBidiOidChars - 1);
  EXPECT_EQ(entries[0].text, std::u16string(kBidiValueChars - 1, u't'));
  // Ten lookups use the letters a to j. Only eight are kept, and the eighth is 'a'+7, which is h.
  EXPECT_EQ(entries[1].lookups[7], std::u16string(kBidiLookupChars - 1, u'h')) << "eight lookups, each cut";

  // A notification's path and text are cut to the same limits as a schema's.
  const auto notified = Parse(Notification(Value(longName, "BIDI_STRING", longText)));
  ASSERT_EQ(notified.size(), 1u);
  EXPECT_EQ(notified[0].path.size(), kBidiPathChars - 1);
  EXPECT_EQ(notified[0].text.size(), kBidiValueChars - 1);
}

TEST(BidiXmlTest, DecimalNumbers) {
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  // ReadDecimal skips leading spaces, takes an optional sign and stops at the first non-digit.
  // Text with no digits gives 0, and values beyond the int32 range saturate: 2147483648 gives the
  // maximum.
  const std::pair<std::u16string, std::int32_t> cases[] = {
      {u"12", 12},         {u"  -7x", -7},          {u"+3", 3},           {u"", 0},
      {u"abc", 0},         {u"2147483647", kMax},   {u"2147483648", kMax}, {u"99999999999999999999", kMax},
      {u"-2147483648", kMin}, {u"-99999999999999999999", kMin},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(ReadDecimal(text), want) << text::Narrow(text);
}

}  // namespace
}  // namespace zk::ui
