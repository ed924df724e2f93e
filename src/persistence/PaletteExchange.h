#pragma once
// Palette files of other programs: GIMP palettes (.gpl) and Adobe Swatch Exchange (.ase), read and
// written, and CSS custom properties (.css), written. palettes.xml keeps one colour per chip and no
// colour names, so a palette travels as its name and its colours in order.
#include "persistence/Palette.h"
#include "toolkit/Color.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstddef>
#include <functional>
#include <limits>
#include <stdexcept>
#include <vector>

namespace tw {

// The file is not a palette this reader can take; the message says why, in the user's words.
class EPaletteFormatError : public std::runtime_error {
public:
    explicit EPaletteFormatError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};

// The import was cancelled through its TReadControl.
class EImportCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "import cancelled"; }
};

enum class TPaletteFormat { Gpl, Ase, Css };

// Far beyond any palette; a bigger file is refused before it is read.
constexpr qint64 kMaxPaletteFileSize = 16 * 1024 * 1024;

struct TExchangePalette {
    QString Name; // the file's own name for it; empty when it has none
    std::vector<TColor> Colors;
    int Converted = 0; // swatches that were not RGB (CMYK, Lab, grey) and were converted
    bool More = false; // the reader stopped at its MaxColors and the file holds at least one more
};

// How far a reader goes, shared with another thread: it keeps at most MaxColors colours, throws
// EImportCancelled soon after Cancelled is set, and keeps Permille (0 to 1000) telling how far it got.
struct TReadControl {
    std::size_t MaxColors = std::numeric_limits<std::size_t>::max();
    std::atomic<bool> Cancelled{false};
    std::atomic<int> Permille{0};
    // Runs after each piece of the file is read, on the reading thread (lets a test hold a read up).
    std::function<void()> OnChunk;
};

// Readers. They take any bytes: whatever does not hold throws EPaletteFormatError, and nothing they
// allocate grows faster than the input (no copy per line or per block).
TExchangePalette ReadGplPalette(const QByteArray& bytes);
TExchangePalette ReadGplPalette(const QByteArray& bytes, TReadControl& control);
TExchangePalette ReadAsePalette(const QByteArray& bytes);
TExchangePalette ReadAsePalette(const QByteArray& bytes, TReadControl& control);
// Tells the two formats apart by their first bytes.
TExchangePalette ReadPaletteFile(const QByteArray& bytes);
TExchangePalette ReadPaletteFile(const QByteArray& bytes, TReadControl& control);
// Opens `fileName` without waiting on it (O_NONBLOCK: a FIFO or a device does not hold the caller in
// open()), refuses anything but a regular file of at most kMaxPaletteFileSize bytes, and reads the palette
// from the descriptor it opened. The reading counts for the first half of control.Permille.
TExchangePalette ReadPaletteFileAt(const QString& fileName, TReadControl& control);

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
