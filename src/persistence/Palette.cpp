/*
 * Reads and edits one palette element directly in the libxml2 tree of its document. Edits call
 * Touch, which gives the document a new revision, and removed nodes go to Discard, which keeps
 * them alive as long as the document. Colours cross between "#RRGGBB" text and TColor, whose
 * lowest byte is red.
 */
#include "persistence/Palette.h"

#include "persistence/PaletteDocument.h"
#include "persistence/XmlNodes.h"
#include "toolkit/Conversions.h"

#include <memory>

namespace tw {

namespace {

const xmlChar* Utf8(const QByteArray& s) { return reinterpret_cast<const xmlChar*>(s.constData()); }

} // namespace

QString TPalette::Name() const
{
    const xmlAttr* attr = xml::FindAttribute(FNode, "name");
    return attr ? QString::fromUtf8(xml::AttributeText(attr)) : QString();
}

void TPalette::SetName(const QString& name)
{
    // xmlSetProp takes the value as plain text (no entity parsing) and keeps the attribute's place.
    FDocument->Touch();
    if (!xmlSetProp(FNode, BAD_CAST "name", Utf8(xml::XmlSafeUtf8(name))))
        throw EPaletteError(QStringLiteral("Cannot set the name of a palette"));
}

void TPalette::ReadColors(const std::function<void(TColor)>& deliver) const
{
    int count = 0;
    // The limit counts delivered colours, not children: text nodes and elements without the
    // attribute use up none of the sixteen.
    for (const xmlNode* child = FNode->children; child && count < 16; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        const xmlAttr* attr = xml::FindAttribute(child, "COLOR");
        if (!attr)
            continue;
        deliver(ColorFromText(QString::fromUtf8(xml::AttributeText(attr))));
        ++count;
    }
}

QStringList TPalette::ColorTexts() const
{
    QStringList texts;
    for (const xmlNode* child = FNode->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE)
            if (const xmlAttr* attr = xml::FindAttribute(child, "COLOR"))
                texts << QString::fromUtf8(xml::AttributeText(attr));
    return texts;
}

void TPalette::StoreColors(const std::vector<TColor>& colors)
{
    FDocument->Touch();
    // Discard unlinks the node, so the next child moves to the front and the loop ends.
    while (FNode->children)
        FDocument->Discard(FNode->children);
    for (const TColor color : colors) {
        std::unique_ptr<xmlNode, TPaletteDocument::TNodeFree> element(
            xmlNewDocNode(FNode->doc, nullptr, BAD_CAST "Color", nullptr));
        if (!element || !xmlSetProp(element.get(), BAD_CAST "COLOR", Utf8(ColorToText(color).toUtf8())))
            throw EPaletteError(QStringLiteral("Cannot store the colours of a palette"));
        if (!xmlAddChild(FNode, element.get()))
            throw EPaletteError(QStringLiteral("Cannot store the colours of a palette"));
        // The tree owns the element once it is added; until then the smart pointer frees it if a
        // step throws.
        element.release();
    }
}

TColor TPalette::ColorFromText(const QString& text)
{
    // Characters 6-7, 4-5 and 2-3, counted from 1: RRGGBB becomes the $00BBGGRR of a TColor.
    const QString hex = QStringLiteral("$00") + text.mid(5, 2) + text.mid(3, 2) + text.mid(1, 2);
    return static_cast<TColor>(StrToInt(hex));
}

QString TPalette::ColorToText(TColor color)
{
    // Subtracting the higher parts leaves each component: $000080FF gives blue 0, green $80 and
    // red $FF, so "#FF8000". With $01020304 blue is $102, and the text grows to "#0403102".
    const TColor blue = color >> 16;
    const TColor green = (color >> 8) - blue * 256;
    const TColor red = color - blue * 65536 - green * 256;
    return u'#' + IntToHex(red, 2) + IntToHex(green, 2) + IntToHex(blue, 2);
}

} // namespace tw
