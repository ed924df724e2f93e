#include "persistence/PaletteMerge.h"

#include "toolkit/Conversions.h"

#include <QRegularExpression>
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
        const QString name = palette.Name();
        if (!seen.contains(name)) {
            seen.insert(name);
            names << name;
        }
    }
    return names;
}

// The name without the kChangedElsewhere suffixes (and copy numbers) it ends in.
QString StemOf(const QString& name)
{
    static const QRegularExpression copy(QStringLiteral("^(.*?)(?: ?\\(changed elsewhere\\)(?: [0-9]+)?)+$"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = copy.match(name);
    return match.hasMatch() ? match.captured(1) : name;
}

QString CopyName(const QString& stem, int number)
{
    QString name = stem.isEmpty() ? kChangedElsewhere.mid(1) : stem + kChangedElsewhere;
    if (number > 1)
        name += u' ' + QString::number(number);
    return name;
}

} // namespace

TPaletteContents ContentsOf(const TPaletteDocument& doc)
{
    TPaletteContents contents;
    for (const TPalette& palette : doc.Palettes()) {
        QStringList colors;
        for (const QString& text : palette.ColorTexts())
            colors << CanonicalColor(text);
        contents[palette.Name()] << colors;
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

    // Copies made here that still hold what they were made with, here and there: a newer copy of their
    // palette may take their place.
    QSet<QString> replaceable;
    for (auto it = changes.Copies.cbegin(); it != changes.Copies.cend(); ++it) {
        const TVersion made(*it);
        const TVersion other = VersionOf(t, it.key());
        if (VersionOf(o, it.key()) == made && (!other || other == made || other == VersionOf(b, it.key())))
            replaceable.insert(it.key());
    }

    // Replaceable copies last, so that a newer copy claims their name before they are looked at.
    QStringList names;
    QStringList copiesLast;
    for (const QString& name : NamesInOrder(ours))
        (replaceable.contains(name) ? copiesLast : names) << name;
    for (const QString& name : NamesInOrder(theirs))
        if (!o.contains(name))
            (replaceable.contains(name) ? copiesLast : names) << name;
    names << copiesLast;

    TPaletteMergeResult result;
    QSet<QString> claimed;
    for (const QString& name : names) {
        if (claimed.contains(name))
            continue;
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
        // Their version goes beside ours as the palette's one copy.
        const QString stem = StemOf(name);
        QString aside;
        for (int number = 1;; ++number) {
            aside = CopyName(stem, number);
            if (claimed.contains(aside) || aside == name)
                continue;
            if (replaceable.contains(aside) || (!t.contains(aside) && !o.contains(aside)))
                break;
        }
        claimed.insert(aside);
        theirs.DiscardPalettes(aside);
        theirs.RenamePalettes(name, aside);
        theirs.InsertPalettesBefore(ours, name, aside);
        result.Copies.insert(aside, *other);
        result.BothChanged << name;
    }
    for (const QString& name : std::as_const(replaceable))
        if (!claimed.contains(name))
            result.Copies.insert(name, changes.Copies.value(name));
    return result;
}

} // namespace tw
