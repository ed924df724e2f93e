#pragma once
// Small helpers over libxml2 nodes shared by the palette document and its palettes.
#include <QByteArray>
#include <QString>
#include <libxml/tree.h>

namespace tw::xml {

// Whether the node's qualified name (prefix:local, or local) is `name`: the document is handled by
// names as written, the way a parser without namespaces sees it.
bool HasName(const xmlNode* node, const char* name);
QByteArray QualifiedName(const xmlNode* node);
QByteArray QualifiedName(const xmlAttr* attr);
// The attribute of `element` whose qualified name is `name`, or null.
xmlAttr* FindAttribute(const xmlNode* element, const char* name);
// The attribute's value in UTF-8; an entity reference in it stays "&name;" (never expanded).
QByteArray AttributeText(const xmlAttr* attr);
// `text` in UTF-8 without the characters an XML 1.0 document cannot hold (most control characters,
// lone surrogates, U+FFFE and U+FFFF).
QByteArray XmlSafeUtf8(const QString& text);

} // namespace tw::xml
