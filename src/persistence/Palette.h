#pragma once
// One Palette element of a TPaletteDocument.
#include "toolkit/Color.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>
#include <vector>

struct _xmlNode;

namespace tw {

class TPaletteDocument;

// The palette document does not hold what the operation needs: a palette to remove that is not a direct
// child of the root, a file that is not well-formed XML 1.0.
class EPaletteError : public std::runtime_error {
public:
    explicit EPaletteError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};

// The document holds something the writer cannot reproduce, so the file is kept as it is.
class EPaletteKept : public EPaletteError {
public:
    using EPaletteError::EPaletteError;
};

// A palette to be added: its name and its colours.
struct TPaletteColors {
    QString Name;
    std::vector<TColor> Colors;
};

// A light handle on a Palette element, valid as long as its document. Nodes taken out of the document
// stay alive with it, so a handle whose element was removed (or lay inside a palette that was stored)
// is still safe to use; what it changes then is simply no longer saved.
class TPalette {
public:
    // The "name" attribute; empty when the element has none, so that a palette another program wrote
    // without one is listed, kept, merged and deleted like one named "". An entity reference in it
    // stands as "&name;": entities are never expanded.
    QString Name() const;
    // Sets (or adds) the "name" attribute. Characters XML cannot hold are left out, so that the saved
    // file stays readable.
    void SetName(const QString& name);

    // Calls `deliver` once for each colour, in document order, at most sixteen times: for every child
    // element that has a "COLOR" attribute, whatever the element's name. Throws EConvertError at the
    // first colour text that is not hexadecimal, after the colours before it were delivered.
    void ReadColors(const std::function<void(TColor)>& deliver) const;
    // The "COLOR" text of every child element that has one, in document order, however many there are.
    QStringList ColorTexts() const;
    // Replaces every child node by one "Color" element per colour, with no text between them.
    void StoreColors(const std::vector<TColor>& colors);

    // "$00" and characters 6-7, 4-5 and 2-3 of `text` (as many as there are) read as hexadecimal:
    // "#FF8000" is $000080FF, "#12345" is $00053412. Throws EConvertError when that is not a number.
    static TColor ColorFromText(const QString& text);
    // "#RRGGBB", each component at least two upper-case digits; blue, the top 16 bits, may take more.
    static QString ColorToText(TColor color);

private:
    friend class TPaletteDocument;
    TPalette(TPaletteDocument& document, _xmlNode* node) : FDocument(&document), FNode(node) {}

    TPaletteDocument* FDocument;
    _xmlNode* FNode;
};

} // namespace tw
