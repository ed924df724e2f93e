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

// Added to the name of the other side's version when both sides changed one palette differently. A copy
// of a copy keeps one: the suffix goes on the name with any it already ends in taken off.
inline const QString kChangedElsewhere = QStringLiteral(" (changed elsewhere)");

// Each palette's colour texts (upper case where they read as colours), by name; a name that several
// palettes share lists each of them in document order. A palette without a name counts as named "".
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
    // The kChangedElsewhere copies this program made, by name, with the contents they were made with. One
    // that still holds them is replaced by a newer copy of the same palette; one the user changed (stored
    // into, the chips edited while it is selected, renamed) is an ordinary palette from then on.
    TPaletteContents Copies;
};

struct TPaletteMergeResult {
    // The selected palette now holds the other side's colours, and the chips had no change of their own:
    // the chips should show the palette as it now is.
    bool SelectedFromElsewhere = false;
    // Names under which both sides had their own version: the other one is kept with kChangedElsewhere.
    QStringList BothChanged;
    // The copies that stand in the result as this program made them: those of TPaletteChanges::Copies the
    // user left alone and no newer copy replaced, and those made now.
    TPaletteContents Copies;
};

// Applies this program's changes to `theirs` (the file as it is now, read again), given `base` (the file
// as this program last read or wrote it) and `ours` (this program's document). By name:
// - changed on one side only: that side's version (a delete is a change);
// - deleted there and changed here, or the selected palette or a renamed one deleted there: ours is added
//   back; deleted here and changed there: theirs stays;
// - changed on both sides differently: ours under the name, theirs beside it as its one copy, named
//   with kChangedElsewhere; it takes the place of an earlier copy of that palette the user left as it was
//   made, and takes a number (" 2", " 3" …) only when that name is held by an ordinary palette.
// Renames made here are applied to the other side's palettes of the old name first.
TPaletteMergeResult MergePalettes(const TPaletteContents& base, const TPaletteDocument& ours,
                                  const TPaletteChanges& changes, TPaletteDocument& theirs);

} // namespace tw
