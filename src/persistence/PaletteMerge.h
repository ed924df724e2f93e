#pragma once
// Bringing this program's palette changes onto a palettes.xml that another program changed meanwhile.
// Palettes are matched by name; nothing either side made is lost.
#include "persistence/PaletteDocument.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace tw {

// Added to the name of the other side's version when both sides changed one palette differently.
inline const QString kChangedElsewhere = QStringLiteral(" (changed elsewhere)");

// Each named palette's colour texts (upper case where they read as colours), by name; a name that
// several palettes share lists each of them in document order. Palettes without a name are left out.
using TPaletteContents = QHash<QString, QList<QStringList>>;
TPaletteContents ContentsOf(const TPaletteDocument& doc);

// What this program changed that its document alone does not tell.
struct TPaletteChanges {
    // Renames made here since the file was last read or written, in order: old name, new name.
    std::vector<std::pair<QString, QString>> Renames;
    // The palette the chips belong to (empty: none), and the colours storing the chips would give it.
    // The chips are this program's version of that palette, stored or not.
    QString Selected;
    std::optional<QStringList> SelectedColors;
};

struct TPaletteMergeResult {
    // The selected palette now holds the other side's colours, and the chips had no change of their own:
    // the chips should show the palette as it now is.
    bool SelectedFromElsewhere = false;
    // Names under which both sides had their own version: the other one is kept with kChangedElsewhere.
    QStringList BothChanged;
};

// Applies this program's changes to `theirs` (the file as it is now, read again), given `base` (the file
// as this program last read or wrote it) and `ours` (this program's document). By name:
// - changed on one side only: that side's version (a delete is a change);
// - deleted there and changed here, or the selected palette or a renamed one deleted there: ours is added
//   back; deleted here and changed there: theirs stays;
// - changed on both sides differently: ours under the name, theirs beside it with kChangedElsewhere.
// Renames made here are applied to the other side's palettes of the old name first.
TPaletteMergeResult MergePalettes(const TPaletteContents& base, const TPaletteDocument& ours,
                                  const TPaletteChanges& changes, TPaletteDocument& theirs);

} // namespace tw
