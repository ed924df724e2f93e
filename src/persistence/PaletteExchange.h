#pragma once
// Palette files of other programs: GIMP palettes (.gpl) and Adobe Swatch Exchange (.ase), read and
// written, and CSS custom properties (.css), written. palettes.xml keeps one colour per chip and no
// colour names, so a palette travels as its name and its colours in order.
#include "persistence/Palette.h"
#include "toolkit/Color.h"

#include <QByteArray>
#include <QString>
#include <stdexcept>
#include <vector>

namespace tw {

// The file is not a palette this reader can take; the message says why, in the user's words.
class EPaletteFormatError : public std::runtime_error {
public:
    explicit EPaletteFormatError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};

enum class TPaletteFormat { Gpl, Ase, Css };

struct TExchangePalette {
    QString Name; // the file's own name for it; empty when it has none
    std::vector<TColor> Colors;
    int Converted = 0; // swatches that were not RGB (CMYK, Lab, grey) and were converted
};

// Readers. They take any bytes: whatever does not hold throws EPaletteFormatError, and nothing they
// allocate grows faster than the input.
TExchangePalette ReadGplPalette(const QByteArray& bytes);
TExchangePalette ReadAsePalette(const QByteArray& bytes);
// Tells the two formats apart by their first bytes.
TExchangePalette ReadPaletteFile(const QByteArray& bytes);

// Writers: the palette's name and its colours in order, each with the name the caller gives it. A CSS
// file names its properties from those names, lower case and made unique.
struct TSwatch {
    QString Name;
    TColor Color = 0;
};
QByteArray WritePaletteFile(TPaletteFormat format, const QString& name, const std::vector<TSwatch>& swatches);

// A palette cut into runs of at most `size` colours; more than one run are named "Name 1", "Name 2", ….
std::vector<TPaletteColors> SplitPalette(const QString& name, const std::vector<TColor>& colors, int size = 16);

} // namespace tw
