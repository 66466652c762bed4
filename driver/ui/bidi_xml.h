// The bidi XML document as the reader walks it: four small wrappers over the
// XML library's tree. The document owns the tree; nodes, node lists and
// attribute maps are views into it and live no longer than their document.
// None is shared across threads.
//
// Loading never reads a DTD, substitutes entities or touches the network,
// and a document with a DOCTYPE is refused.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/ui/bidi_schema_entry.h"

struct _xmlNode;
struct _xmlAttr;
struct _xmlDoc;

namespace zk::ui {

class BidiXmlNodeList;
class BidiXmlAttributeMap;

// Node types as the document object model numbers them.
inline constexpr int kXmlElementNode = 1;
inline constexpr int kXmlTextNode = 3;

class BidiXmlNode {
 public:
  explicit BidiXmlNode(_xmlNode* node) : node_(node) {}

  BidiXmlNodeList Children() const;
  BidiXmlAttributeMap Attributes() const;
  // The qualified name ("bidi:Schema"); "#text" and the like for other nodes.
  std::u16string Name() const;
  // The text of the node and everything below it, without surrounding white space.
  std::u16string Text() const;
  bool HasChildren() const;
  int NodeType() const;
  bool IsElement() const { return NodeType() == kXmlElementNode; }

 private:
  _xmlNode* node_;
};

class BidiXmlNodeList {
 public:
  explicit BidiXmlNodeList(std::vector<_xmlNode*> nodes) : nodes_(std::move(nodes)) {}
  std::size_t Length() const { return nodes_.size(); }
  // None past the end.
  std::optional<BidiXmlNode> Item(std::size_t index) const;

 private:
  std::vector<_xmlNode*> nodes_;
};

class BidiXmlAttributeMap {
 public:
  explicit BidiXmlAttributeMap(std::vector<_xmlAttr*> attributes) : attributes_(std::move(attributes)) {}
  std::size_t Length() const { return attributes_.size(); }
  // Name and text value of an item; none past the end.
  std::optional<std::u16string> NameAt(std::size_t index) const;
  std::optional<std::u16string> TextAt(std::size_t index) const;
  // The text value of the attribute named exactly `name`.
  std::optional<std::u16string> Find(std::u16string_view name) const;

 private:
  std::vector<_xmlAttr*> attributes_;
};

class BidiXmlDocument {
 public:
  // None when the text is no well-formed document or has a DOCTYPE.
  static std::optional<BidiXmlDocument> Load(std::u16string_view text);

  std::u16string RootName() const;
  BidiXmlNodeList RootChildren() const;

 private:
  struct FreeDoc {
    void operator()(_xmlDoc* doc) const;
  };
  explicit BidiXmlDocument(_xmlDoc* doc) : doc_(doc) {}
  std::unique_ptr<_xmlDoc, FreeDoc> doc_;
};

}  // namespace zk::ui
