#include "persistence/PaletteMerge.h"

#include "toolkit/Conversions.h"

#include <QSet>

namespace tw {

namespace {

// "#ff8000" and "#FF8000" are one colour: a palette read and stored unchanged is no change.
QString CanonicalColor(const QString& text)
{
    try {
        const TColor color = TPalette::ColorFromText(text);
        if (TPalette::ColorToText(color).compare(text, Qt::CaseInsensitive) == 0)
            return TPalette::ColorToText(color);
    } catch (const std::exception&) {
        // Not a colour: compared as written.
    }
    return text;
}

// A palette's name; none for a palette without one, which the merge leaves out.
std::optional<QString> NameOf(const TPalette& palette)
{
    try {
        return palette.Name();
    } catch (const EPaletteError&) {
        return std::nullopt;
    }
}

using TVersion = std::optional<QList<QStringList>>;

TVersion VersionOf(const TPaletteContents& contents, const QString& name)
{
    const auto found = contents.constFind(name);
    return found == contents.cend() ? TVersion() : TVersion(*found);
}

// Document order of the named palettes, each name once.
QStringList NamesInOrder(const TPaletteDocument& doc)
{
    QStringList names;
    QSet<QString> seen;
    for (const TPalette& palette : doc.Palettes()) {
        const std::optional<QString> name = NameOf(palette);
        if (name && !seen.contains(*name)) {
            seen.insert(*name);
            names << *name;
        }
    }
    return names;
}

} // namespace

TPaletteContents ContentsOf(const TPaletteDocument& doc)
{
    TPaletteContents contents;
    for (const TPalette& palette : doc.Palettes()) {
        const std::optional<QString> name = NameOf(palette);
        if (!name)
            continue;
        QStringList colors;
        for (const QString& text : palette.ColorTexts())
            colors << CanonicalColor(text);
        contents[*name] << colors;
    }
    return contents;
}

TPaletteMergeResult MergePalettes(const TPaletteContents& base, const TPaletteDocument& ours,
                                  const TPaletteChanges& changes, TPaletteDocument& theirs)
{
    TPaletteContents b = base;
    QSet<QString> keptHere; // added back when deleted there
    for (const auto& [from, to] : changes.Renames) {
        if (from == to)
            continue;
        if (const auto found = b.constFind(from); found != b.cend()) {
            const QList<QStringList> moved = *found;
            b.remove(from);
            b[to] << moved;
        }
        theirs.RenamePalettes(from, to);
        keptHere.insert(to);
    }
    const TPaletteContents t = ContentsOf(theirs);
    TPaletteContents o = ContentsOf(ours);
    if (!changes.Selected.isNull()) {
        if (const auto found = o.find(changes.Selected); found != o.end()) {
            keptHere.insert(changes.Selected);
            if (changes.SelectedColors)
                for (QStringList& version : *found)
                    version = *changes.SelectedColors;
        }
    }

    QStringList names = NamesInOrder(ours);
    for (const QString& name : NamesInOrder(theirs))
        if (!o.contains(name))
            names << name;

    TPaletteMergeResult result;
    for (const QString& name : names) {
        const TVersion mine = VersionOf(o, name);
        const TVersion other = VersionOf(t, name);
        const TVersion common = VersionOf(b, name);
        if (mine == other)
            continue;
        if (mine == common) {
            // Changed there only; a palette deleted there that this program still works on comes back.
            if (!other && keptHere.contains(name))
                theirs.ReplacePalettes(ours, name);
            else if (name == changes.Selected && other)
                result.SelectedFromElsewhere = true;
            continue;
        }
        if (other == common || !other) {
            // Changed here only, or deleted there and changed here.
            if (mine)
                theirs.ReplacePalettes(ours, name);
            else
                theirs.RemovePalettes(name);
            continue;
        }
        if (!mine)
            continue; // deleted here, changed there: their palette stays
        QString aside = name + kChangedElsewhere;
        while (t.contains(aside) || o.contains(aside))
            aside += kChangedElsewhere;
        theirs.RenamePalettes(name, aside);
        theirs.InsertPalettesBefore(ours, name, aside);
        result.BothChanged << name;
    }
    return result;
}

} // namespace tw
