// The bidi XML wrappers over libxml2.
#include "driver/ui/bidi_xml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>

#include "platform/text/utf.h"

namespace zk::ui {

namespace {

// A null pointer gives an empty string, and so does text that fails to convert.
std::u16string Utf16Of(const xmlChar* text) {
  if (text == nullptr) return {};
  // libxml2 hands out well-formed UTF-8 only.
  return text::Utf8ToUtf16(reinterpret_cast<const char*>(text)).value_or(std::u16string());
}

// Holds a string the XML library allocated and hands it back to the library's own free when the
// holder leaves scope.
struct XmlText {
  xmlChar* text;
  ~XmlText() { xmlFree(text); }
};

bool IsXmlSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Only space, tab, carriage return and line feed are cut, and only at the two ends: "  12\n" gives
// "12", and text of nothing but white space gives "".
std::u16string Trimmed(std::u16string text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsXmlSpace(text[begin])) ++begin;
  while (end > begin && IsXmlSpace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// Deleter that lets the parser context live in a unique_ptr, so every return from Load frees it.
struct ParserCtxtFree {
  void operator()(xmlParserCtxt* ctxt) const { xmlFreeParserCtxt(ctxt); }
};

// The internal-subset event: a DOCTYPE was met. The parser is stopped before
// it reads any declaration.
void RefuseDoctype(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
  // The library hands its parser context to this callback, and Load has pointed the context's
  // _private at a local flag, which is set before parsing is halted.
  auto* ctxt = static_cast<xmlParserCtxt*>(context);
  *static_cast<bool*>(ctxt->_private) = true;
  xmlStopParser(ctxt);
}

// No network access, blank text nodes between elements dropped, and no error or warning reports.
// No option asks for a DTD to be loaded or entities to be substituted.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

}  // namespace

// Children are copied in document order, text and comment nodes included. A node with no children
// gives an empty list.
BidiXmlNodeList BidiXmlNode::Children() const {
  std::vector<_xmlNode*> nodes;
  for (xmlNode* child = node_->children; child != nullptr; child = child->next) nodes.push_back(child);
  return BidiXmlNodeList(std::move(nodes));
}

BidiXmlAttributeMap BidiXmlNode::Attributes() const {
  std::vector<_xmlAttr*> attributes;
  // Only elements carry attributes here; every other node type gives an empty map.
  if (node_->type == XML_ELEMENT_NODE) {
    for (xmlAttr* a = node_->properties; a != nullptr; a = a->next) attributes.push_back(a);
  }
  return BidiXmlAttributeMap(std::move(attributes));
}

std::u16string BidiXmlNode::Name() const {
  switch (node_->type) {
    case XML_ELEMENT_NODE: {
      std::u16string name = Utf16Of(node_->name);
      // A prefixed element gets its prefix in front: element Schema in the namespace with prefix
      // "bidi" names itself "bidi:Schema", and without a prefix it is just "Schema".
      if (node_->ns != nullptr && node_->ns->prefix != nullptr) name = Utf16Of(node_->ns->prefix) + u":" + name;
      return name;
    }
    case XML_TEXT_NODE:
      return u"#text";
    case XML_CDATA_SECTION_NODE:
      return u"#cdata-section";
    case XML_COMMENT_NODE:
      return u"#comment";
    default:
      return Utf16Of(node_->name);
  }
}

std::u16string BidiXmlNode::Text() const {
  // xmlNodeGetContent joins the text of all descendants, so <a> 1<b>2</b> </a> gives "12" once
  // trimmed.
  const XmlText content{xmlNodeGetContent(node_)};
  return Trimmed(Utf16Of(content.text));
}

bool BidiXmlNode::HasChildren() const { return node_->children != nullptr; }

int BidiXmlNode::NodeType() const { return static_cast<int>(node_->type); }

std::optional<BidiXmlNode> BidiXmlNodeList::Item(std::size_t index) const {
  if (index >= nodes_.size()) return std::nullopt;
  return BidiXmlNode(nodes_[index]);
}

std::optional<std::u16string> BidiXmlAttributeMap::NameAt(std::size_t index) const {
  if (index >= attributes_.size()) return std::nullopt;
  return Utf16Of(attributes_[index]->name);
}

std::optional<std::u16string> BidiXmlAttributeMap::TextAt(std::size_t index) const {
  if (index >= attributes_.size()) return std::nullopt;
  // For an attribute node, xmlNodeGetContent returns the attribute's value.
  const XmlText value{xmlNodeGetContent(reinterpret_cast<xmlNode*>(attributes_[index]))};
  return Utf16Of(value.text);
}

std::optional<std::u16string> BidiXmlAttributeMap::Find(std::u16string_view name) const {
  for (std::size_t i = 0; i < attributes_.size(); ++i) {
    // Attribute names are compared exactly, with case, against the local name, which leaves out
    // any prefix.
    if (NameAt(i) == name) return TextAt(i);
  }
  return std::nullopt;
}

void BidiXmlDocument::FreeDoc::operator()(_xmlDoc* doc) const { xmlFreeDoc(doc); }

std::optional<BidiXmlDocument> BidiXmlDocument::Load(std::u16string_view text) {
  // The library's global state is set up once, before threads race for it.
  static const bool initialised = (xmlInitParser(), true);
  (void)initialised;
  const auto utf8 = text::Utf16ToUtf8(text);
  // The library takes an int length, so UTF-8 longer than INT_MAX bytes, or text that fails to
  // convert, is refused.
  if (!utf8 || utf8->size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
  const std::unique_ptr<xmlParserCtxt, ParserCtxtFree> ctxt(xmlNewParserCtxt());
  if (!ctxt || ctxt->sax == nullptr) return std::nullopt;
  bool sawDoctype = false;
  // The hook must be in place before reading starts, because a DOCTYPE is reported during the
  // read.
  ctxt->sax->internalSubset = RefuseDoctype;
  ctxt->_private = &sawDoctype;
  // The text is already Unicode: any encoding it declares is not followed.
  xmlDoc* doc = xmlCtxtReadMemory(ctxt.get(), utf8->data(), static_cast<int>(utf8->size()), nullptr, "UTF-8",
                                  kParseOptions);
  // Wrapping the result at once means the tree is freed on every refusal below; a null document is
  // simply held and never freed.
  BidiXmlDocument document(doc);
  // Checking intSubset and extSubset as well catches a DOCTYPE that the callback did not flag. A
  // document with no root element is refused as well.
  if (doc == nullptr || sawDoctype || doc->intSubset != nullptr || doc->extSubset != nullptr ||
      xmlDocGetRootElement(doc) == nullptr) {
    return std::nullopt;
  }
  return document;
}

// Load only returns documents that have a root element, so the root is never null here.
std::u16string BidiXmlDocument::RootName() const { return BidiXmlNode(xmlDocGetRootElement(doc_.get())).Name(); }

BidiXmlNodeList BidiXmlDocument::RootChildren() const {
  return BidiXmlNode(xmlDocGetRootElement(doc_.get())).Children();
}

}  // namespace zk::ui
