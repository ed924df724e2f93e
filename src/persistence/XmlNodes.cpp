/*
 * Helpers for reading names and attribute values from libxml2 trees and for turning a QString into
 * UTF-8 that XML can hold. The name tests share one rule: a node with a namespace prefix is
 * matched by its full "prefix:name", others by the local name alone.
 */
#include "persistence/XmlNodes.h"

#include <cstring>

namespace tw::xml {

namespace {

const char* Chars(const xmlChar* s) { return reinterpret_cast<const char*>(s); }

bool AllowedInXml(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

} // namespace

QByteArray QualifiedName(const xmlNode* node)
{
    QByteArray name;
    if (node->ns && node->ns->prefix)
        name = QByteArray(Chars(node->ns->prefix)) + ':';
    return name + Chars(node->name);
}

QByteArray QualifiedName(const xmlAttr* attr)
{
    QByteArray name;
    if (attr->ns && attr->ns->prefix)
        name = QByteArray(Chars(attr->ns->prefix)) + ':';
    return name + Chars(attr->name);
}

bool HasName(const xmlNode* node, const char* name)
{
    // A default namespace has a null prefix, so its elements still match by plain name.
    if (node->ns && node->ns->prefix)
        return QualifiedName(node) == name;
    return std::strcmp(Chars(node->name), name) == 0;
}

xmlAttr* FindAttribute(const xmlNode* element, const char* name)
{
    for (xmlAttr* attr = element->properties; attr; attr = attr->next) {
        const bool prefixed = attr->ns && attr->ns->prefix;
        if (prefixed ? QualifiedName(attr) == name : std::strcmp(Chars(attr->name), name) == 0)
            return attr;
    }
    return nullptr;
}

QByteArray AttributeText(const xmlAttr* attr)
{
    QByteArray text;
    for (const xmlNode* part = attr->children; part; part = part->next) {
        // Entity references are put back as written, "&name;", instead of being expanded.
        if (part->type == XML_ENTITY_REF_NODE)
            text += '&' + QByteArray(Chars(part->name)) + ';';
        else if (part->content)
            text += Chars(part->content);
    }
    return text;
}

QByteArray XmlSafeUtf8(const QString& text)
{
    QString safe;
    safe.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A valid pair encodes U+10000 to U+10FFFF, all allowed, so it needs no check. A lone
        // surrogate fails both branches and is dropped, as are control characters such as U+0001.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            safe += c;
            safe += text[++i];
        } else if (!c.isSurrogate() && AllowedInXml(c.unicode())) {
            safe += c;
        }
    }
    return safe.toUtf8();
}

} // namespace tw::xml
