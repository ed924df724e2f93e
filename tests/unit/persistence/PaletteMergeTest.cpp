// Saving palettes.xml when another program changed it meanwhile: the merge by name, and the file-level
// checks round it.
#include "FileHelpers.h"
#include "persistence/PaletteFile.h"

#include "support/LogCapture.h"

#include <QTemporaryDir>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

using namespace tw;
using twtest::ReadFile;
using twtest::WriteFile;

namespace {

// Checks how two versions of a palette document come together against a common base, first in
// memory through MergePalettes, then through TPaletteFile on a real file in a temporary folder.
// The in-memory tests load a base, edit a second copy of it, load the other side's bytes and merge
// into that last document, whose palettes are then compared as text. The file tests call Load
// first, because what it read is the ground that later saves and refreshes compare the file with.
// They then rewrite the file behind the object's back and look at the outcome flags, the document
// in memory and the bytes on disk.
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << l.join(QStringLiteral(" | ")).toStdString();
}

// The palettes as "name:#colour,#colour", in document order.
QStringList Describe(const TPaletteDocument& doc)
{
    // A palette without colours keeps its colon, as in "External:", and one without a name starts
    // with it. Order is part of the result, so a test that doesn't care about the order sorts the
    // list first.
    QStringList out;
    for (const TPalette& p : doc.Palettes())
        out << p.Name() + u':' + p.ColorTexts().join(u',');
    return out;
}

// The common ground of the file tests and of the table of merges by name. In expected lists an
// untouched palette shows as "A:#111111" or "B:#222222".
const QByteArray kBase = "<Palettes>\r\n"
                         "  <Palette name=\"A\"><Color COLOR=\"#111111\"/></Palette>\r\n"
                         "  <Palette name=\"B\"><Color COLOR=\"#222222\"/></Palette>\r\n"
                         "</Palettes>\r\n";

// Puts everything on one line without line ends, so the bytes differ from kBase even when the
// palettes are the same. TPaletteFile then sees a changed file although nothing in it differs by
// name or colour.
QByteArray File(const QByteArray& palettes) { return "<Palettes>" + palettes + "</Palettes>"; }

// Stores into every palette of that name and does nothing when there is none. A misspelt name in a
// case would therefore pass for "unchanged here" instead of failing.
void Store(TPaletteDocument& doc, const QString& name, const std::vector<TColor>& colors)
{
    for (TPalette& p : doc.Palettes())
        if (p.Name() == name)
            p.StoreColors(colors);
}

// One row of the merge table. Here edits our document and notes in the changes what the document
// alone cannot show: renames, the selection and the colours in the chips. There is the whole file
// as the other side left it.
struct MergeCase {
    const char* What;
    std::function<void(TPaletteDocument& ours, TPaletteChanges& changes)> Here;
    QByteArray There;
    QStringList Expected;
    // Has a default so that a row names it just where the caller must learn that the selected
    // palette took the other side's colours.
    bool SelectedFromElsewhere = false;
};

TEST(PaletteMerge, ByNameNothingEitherSideMadeIsLost)
{
    const QByteArray a = "<Palette name=\"A\"><Color COLOR=\"#111111\"/></Palette>";
    const QByteArray b = "<Palette name=\"B\"><Color COLOR=\"#222222\"/></Palette>";
    // The same two palettes recoloured by the other side. #BBBBBB in an expected list thus came
    // from there, and #AAAAAA from here.
    const QByteArray aThere = "<Palette name=\"A\"><Color COLOR=\"#BBBBBB\"/></Palette>";
    const QByteArray bThere = "<Palette name=\"B\"><Color COLOR=\"#BBBBBB\"/></Palette>";
    // The expected order follows the other side's document. Palettes that only our side still has
    // go to the end, as "Mine" after "External", and a "(changed elsewhere)" copy stands right
    // behind the palette it belongs to. Between a deletion and a change the change wins, whichever
    // side made it: B deleted here but recoloured there stays as #BBBBBB, and B deleted there but
    // stored here as #010203 stays too.
    const MergeCase cases[] = {
        {"each side adds one",
         [](TPaletteDocument& d, TPaletteChanges&) { d.AppendPalette("Mine"); },
         File(a + b + "<Palette name=\"External\"/>"),
         {"A:#111111", "B:#222222", "External:", "Mine:"}},
        {"both change one palette",
         [](TPaletteDocument& d, TPaletteChanges&) { Store(d, "A", {RGB(0xAA, 0xAA, 0xAA)}); },
         File(aThere + b),
         {"A:#AAAAAA", "A (changed elsewhere):#BBBBBB", "B:#222222"}},
        {"the suffixed name is taken already",
         [](TPaletteDocument& d, TPaletteChanges&) { Store(d, "A", {RGB(0xAA, 0xAA, 0xAA)}); },
         File(aThere + "<Palette name=\"A (changed elsewhere)\"/>" + b),
         {"A:#AAAAAA", "A (changed elsewhere) 2:#BBBBBB", "A (changed elsewhere):", "B:#222222"}},
        {"a copy changed on both sides keeps one suffix",
         [](TPaletteDocument& d, TPaletteChanges&) {
             // The name carries the suffix already and both sides hold it with different colours.
             // The other side's version gets a number, "A (changed elsewhere) 2", and not a second
             // suffix behind the first.
             d.AppendPalette("A (changed elsewhere)").StoreColors({RGB(1, 1, 1)});
         },
         File(a + b + "<Palette name=\"A (changed elsewhere)\"><Color COLOR=\"#020202\"/></Palette>"),
         {"A:#111111", "B:#222222", "A (changed elsewhere):#010101", "A (changed elsewhere) 2:#020202"}},
        {"both make the same change",
         [](TPaletteDocument& d, TPaletteChanges&) { Store(d, "A", {RGB(0xBB, 0xBB, 0xBB)}); },
         File(aThere + b),
         {"A:#BBBBBB", "B:#222222"}},
        {"renamed here, recoloured there",
         [](TPaletteDocument& d, TPaletteChanges& c) {
             // The rename is made in the document and noted in the changes. By name alone, A would
             // look deleted and Z newly added; with the note, the other side's #BBBBBB for A lands
             // in Z, at A's place.
             d.RenamePalettes("A", "Z");
             c.Renames.push_back({"A", "Z"});
         },
         File(aThere + b),
         {"Z:#BBBBBB", "B:#222222"}},
        {"renamed here, deleted there",
         [](TPaletteDocument& d, TPaletteChanges& c) {
             // A rename counts as a change made here, so the deletion of A there does not take the
             // palette away. It comes back at the end under its new name with the colour it had,
             // "Z:#111111".
             d.RenamePalettes("A", "Z");
             c.Renames.push_back({"A", "Z"});
         },
         File(b),
         {"B:#222222", "Z:#111111"}},
        {"deleted here, unchanged there",
         [](TPaletteDocument& d, TPaletteChanges&) { d.RemovePalettes("B"); },
         File(a + b + "<Palette name=\"C\"/>"),
         {"A:#111111", "C:"}},
        {"deleted here, recoloured there",
         [](TPaletteDocument& d, TPaletteChanges&) { d.RemovePalettes("B"); },
         File(a + bThere),
         {"A:#111111", "B:#BBBBBB"}},
        {"deleted there, untouched here", [](TPaletteDocument&, TPaletteChanges&) {}, File(a), {"A:#111111"}},
        {"deleted there, changed here",
         [](TPaletteDocument& d, TPaletteChanges&) { Store(d, "B", {RGB(1, 2, 3)}); },
         File(a),
         {"A:#111111", "B:#010203"}},
        {"the selected palette deleted there comes back",
         [](TPaletteDocument&, TPaletteChanges& c) { c.Selected = "A"; },
         File(b),
         {"B:#222222", "A:#111111"}},
        {"the selected palette recoloured there, the chips unchanged",
         [](TPaletteDocument&, TPaletteChanges& c) {
             c.Selected = "A";
             // The chips show just what the base stores for A, so there is no edit here to
             // protect. The other side's #BBBBBB is taken over without a copy, and the result says
             // so through SelectedFromElsewhere.
             c.SelectedColors = QStringList{"#111111"};
         },
         File(aThere + b),
         {"A:#BBBBBB", "B:#222222"},
         true},
        {"the selected palette recoloured there, the chips changed but not stored",
         [](TPaletteDocument&, TPaletteChanges& c) {
             c.Selected = "A";
             // The chips differ from the stored #111111, so taking #BBBBBB into A would sweep the
             // user's edit away. A keeps its stored colour and the other version goes beside it.
             // The chips' own #010101 is not written anywhere by the merge.
             c.SelectedColors = QStringList{"#010101"};
         },
         File(aThere + b),
         {"A:#111111", "A (changed elsewhere):#BBBBBB", "B:#222222"}},
        {"stored unchanged here, another palette changed there",
         [](TPaletteDocument& d, TPaletteChanges&) { Store(d, "A", {RGB(0x11, 0x11, 0x11)}); },
         File("<Palette name=\"A\"><Color COLOR=\"#111111\"/></Palette><Palette name=\"B\"/>"),
         {"A:#111111", "B:"}},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.What);
        // Base and ours are loaded separately from the same bytes, so what Here does to ours
        // leaves the base as it was. With one shared document the merge would have nothing to tell
        // our changes by.
        const auto base = TPaletteDocument::LoadFromBytes(kBase);
        const auto ours = TPaletteDocument::LoadFromBytes(kBase);
        TPaletteChanges changes;
        c.Here(*ours, changes);
        const auto theirs = TPaletteDocument::LoadFromBytes(c.There);
        // The merge works on theirs in place: the other side's document takes in our changes and
        // is the one to be described and written afterwards.
        const TPaletteMergeResult result = MergePalettes(ContentsOf(*base), *ours, changes, *theirs);
        EXPECT_EQ(Describe(*theirs), c.Expected);
        EXPECT_EQ(result.SelectedFromElsewhere, c.SelectedFromElsewhere);
        // What the merge made is a file like any other.
        EXPECT_EQ(Describe(*TPaletteDocument::LoadFromBytes(theirs->SerializeChecked())), c.Expected);
    }
}

// A palette without a name is one named "" to the merge: kept where it stands, and never in the way of
// a removal or a rename.
TEST(PaletteMerge, APaletteWithoutANameOnEitherSideIsMergedLikeAnyOther)
{
    const QByteArray nameless = "<Palette><Color COLOR=\"#333333\"/></Palette>";
    // The nameless palette stands first, so the edits below can reach it with front(), as there is
    // no name to look it up by.
    const QByteArray withNameless = File(nameless + "<Palette name=\"A\"/><Palette name=\"B\"/>");
    const struct {
        const char* What;
        QByteArray Base, Ours, Theirs;
        std::function<void(TPaletteDocument&)> Here;
        // Compared as raw bytes and not through Describe, which would print a missing name and an
        // empty one alike. The bytes show that the merge adds no name attribute to the palette.
        QByteArray Expected;
    } cases[] = {
        {"there, deleted and renamed here", File("<Palette name=\"A\"/><Palette name=\"B\"/>"),
         File("<Palette name=\"A\"/><Palette name=\"B\"/>"), withNameless,
         [](TPaletteDocument& d) {
             // Works on A and B while the nameless palette exists only on the other side. B goes,
             // A becomes Z at its place, and the nameless one stays in front of it.
             d.RemovePalettes("B");
             d.RenamePalettes("A", "Z");
         },
         "<Palettes><Palette><Color COLOR=\"#333333\"></Color></Palette><Palette name=\"Z\"></Palette>"
         "</Palettes>\r\n"},
        {"here and there, recoloured here", withNameless, withNameless, withNameless,
         [](TPaletteDocument& d) {
             d.RemovePalettes("B");
             // The first palette is the nameless one. It takes #040404 in place when the other
             // side still has it. In the next case the other side dropped it, so the recoloured
             // palette comes back at the end, behind C.
             d.Palettes().front().StoreColors({RGB(4, 4, 4)});
         },
         "<Palettes><Palette><Color COLOR=\"#040404\"></Color></Palette><Palette name=\"A\"></Palette>"
         "</Palettes>\r\n"},
        {"here only, another palette added there", withNameless, withNameless,
         File("<Palette name=\"A\"/><Palette name=\"B\"/><Palette name=\"C\"/>"),
         [](TPaletteDocument& d) { d.Palettes().front().StoreColors({RGB(4, 4, 4)}); },
         "<Palettes><Palette name=\"A\"></Palette><Palette name=\"B\"></Palette><Palette name=\"C\">"
         "</Palette><Palette><Color COLOR=\"#040404\"></Color></Palette></Palettes>\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const auto ours = TPaletteDocument::LoadFromBytes(c.Ours);
        c.Here(*ours);
        TPaletteChanges changes;
        // Here gets no changes object in this table, so the rename is read off the result. Z
        // stands first in the first case only; the others keep the nameless palette in front. Each
        // case leaves at least one palette, which front() needs.
        if (ours->Palettes().front().Name() == "Z")
            changes.Renames.push_back({"A", "Z"});
        const auto theirs = TPaletteDocument::LoadFromBytes(c.Theirs);
        EXPECT_NO_THROW(
            MergePalettes(ContentsOf(*TPaletteDocument::LoadFromBytes(c.Base)), *ours, changes, *theirs));
        EXPECT_EQ(theirs->Serialize(), c.Expected);
    }
}

TEST(PaletteMerge, LowerCaseColoursInTheBaseMatchTheirStoredForm)
{
    const auto base =
        TPaletteDocument::LoadFromBytes(File("<Palette name=\"A\"><Color COLOR=\"#ff0000\"/></Palette>"));
    const auto ours =
        TPaletteDocument::LoadFromBytes(File("<Palette name=\"A\"><Color COLOR=\"#ff0000\"/></Palette>"));
    // Stores the red that is there already, which turns the text "#ff0000" into "#FF0000". If the
    // merge compared the texts as they stand, this would count as a change made here and the green
    // from there would end up in a copy beside A.
    Store(*ours, "A", {RGB(255, 0, 0)});
    const auto theirs =
        TPaletteDocument::LoadFromBytes(File("<Palette name=\"A\"><Color COLOR=\"#00FF00\"/></Palette>"));
    MergePalettes(ContentsOf(*base), *ours, {}, *theirs);
    EXPECT_EQ(Describe(*theirs), QStringList{"A:#00FF00"});
}

// Gives each test a folder of its own with kBase in palettes.xml. SetUp runs once per test, so
// tests that loop over cases write kBase again at the start of each pass.
class PaletteFileTest : public ::testing::Test {
protected:
    void SetUp() override { WriteFile(Path(), kBase); }
    QString Path() const { return FDir.filePath(QStringLiteral("palettes.xml")); }
    // Another program's write: a new file renamed over the old one, or the old one rewritten in place.
    void WriteElsewhere(const QByteArray& bytes, bool renameOver)
    {
        // Rewriting in place keeps the same file under the name, while the rename below puts
        // another one there. A check that watched only one of the two ways would miss the other.
        if (!renameOver) {
            WriteFile(Path(), bytes);
            return;
        }
        const QString temp = FDir.filePath(QStringLiteral("other.tmp"));
        WriteFile(temp, bytes);
        // The temporary file lies in the same folder, so the rename stays within one file system.
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(::rename(QFile::encodeName(temp).constData(), QFile::encodeName(Path()).constData()), 0);
    }
    QTemporaryDir FDir;
};

TEST_F(PaletteFileTest, AnUnchangedFileIsWrittenAsTheDocumentHasIt)
{
    TPaletteFile file(Path());
    auto doc = file.Load();
    doc->AppendPalette("Mine");
    // Rewritten with the very same bytes: no change.
    WriteFile(Path(), kBase);
    const TPaletteFile::TSaveOutcome outcome = file.Save(doc, "A", std::nullopt);
    EXPECT_TRUE(outcome.Written);
    EXPECT_FALSE(outcome.Merged);
    // With nothing to merge, the file must hold the document's own serialization byte for byte.
    EXPECT_EQ(ReadFile(Path()), doc->Serialize());
}

TEST_F(PaletteFileTest, AChangedFileIsMergedWhicheverWayItWasWritten)
{
    for (const bool renameOver : {false, true}) {
        SCOPED_TRACE(renameOver ? "renamed over" : "rewritten in place");
        WriteFile(Path(), kBase);
        TPaletteFile file(Path());
        auto doc = file.Load();
        doc->AppendPalette("Mine");
        // The other side drops B and adds External. B was not touched here, so its deletion is
        // accepted, while "Mine" from here goes behind "External".
        WriteElsewhere(
            File("<Palette name=\"A\"><Color COLOR=\"#111111\"/></Palette><Palette name=\"External\"/>"),
            renameOver);
        const TPaletteFile::TSaveOutcome outcome = file.Save(doc, "A", std::nullopt);
        EXPECT_TRUE(outcome.Merged);
        const QStringList expected{"A:#111111", "External:", "Mine:"};
        // Save is handed doc itself and not only the document it points to: after a merge the
        // caller's doc shows the merged palettes, the same as the file.
        EXPECT_EQ(Describe(*doc), expected);
        EXPECT_EQ(Describe(*TPaletteDocument::LoadFromBytes(ReadFile(Path()))), expected);

        // The merge is the new common ground: the next save does not merge again.
        doc->AppendPalette("Later");
        EXPECT_FALSE(file.Save(doc, "A", std::nullopt).Merged);
        EXPECT_EQ(Describe(*TPaletteDocument::LoadFromBytes(ReadFile(Path()))),
                  (QStringList{"A:#111111", "External:", "Mine:", "Later:"}));
    }
}

TEST_F(PaletteFileTest, AFileChangedIntoOneThatCannotBeReadOrMustBeKeptIsLeftAlone)
{
    // The first text breaks off before its closing tags; the second is complete but uses an entity
    // it does not declare. Writing over either would destroy something the program could not take
    // in.
    for (const QByteArray& there : {QByteArray("<Palettes><Palette name=\"x\">"),
                                    QByteArray("<Palettes><Palette name=\"&undefined;\"/></Palettes>")}) {
        SCOPED_TRACE(there.toStdString());
        WriteFile(Path(), kBase);
        TPaletteFile file(Path());
        auto doc = file.Load();
        doc->AppendPalette("Mine");
        WriteFile(Path(), there);
        EXPECT_THROW(file.Save(doc, "A", std::nullopt), EPaletteKept);
        EXPECT_EQ(ReadFile(Path()), there);
        // The refused save leaves our document unmerged: B is still there and so is the unsaved
        // "Mine". Refresh meets the same file without throwing and just reports that it took
        // nothing in.
        EXPECT_EQ(Describe(*doc), (QStringList{"A:#111111", "B:#222222", "Mine:"}));
        EXPECT_FALSE(file.Refresh(doc, "A", std::nullopt));
        EXPECT_EQ(ReadFile(Path()), there);
    }
}

TEST_F(PaletteFileTest, AFileDeletedMeanwhileIsWrittenAnew)
{
    TPaletteFile file(Path());
    auto doc = file.Load();
    doc->AppendPalette("Mine");
    ASSERT_TRUE(QFile::remove(Path()));
    // A missing file is not read as one whose palettes were all deleted. Refresh reports no change
    // and leaves the document whole, so the save after it can write A, B and "Mine" again.
    EXPECT_FALSE(file.Refresh(doc, "A", std::nullopt));
    EXPECT_TRUE(file.Save(doc, "A", std::nullopt).Written);
    EXPECT_EQ(Describe(*TPaletteDocument::LoadFromBytes(ReadFile(Path()))),
              (QStringList{"A:#111111", "B:#222222", "Mine:"}));
}

// An idle refresh takes the other side in without writing; a rename made here before it still finds the
// other side's palette of the old name at the next save.
TEST_F(PaletteFileTest, RefreshMergesWithoutWritingAndKeepsRenamesPending)
{
    TPaletteFile file(Path());
    auto doc = file.Load();
    EXPECT_FALSE(file.Refresh(doc, "A", std::nullopt));
    doc->RenamePalettes("A", "Z");
    // Goes together with the rename in the document. The file object cannot see that edit by
    // itself and needs the pair of names to match A on disk with Z here.
    file.NoteRename("A", "Z");
    const QByteArray first =
        File("<Palette name=\"A\"><Color COLOR=\"#111111\"/></Palette>"
             "<Palette name=\"B\"><Color COLOR=\"#222222\"/></Palette><Palette name=\"C\"/>");
    WriteFile(Path(), first);
    // The other side still calls the palette A and has added C. The noted rename maps A to Z, C is
    // taken in, and the file keeps its bytes because a refresh does not write.
    ASSERT_TRUE(file.Refresh(doc, "Z", std::nullopt));
    EXPECT_EQ(Describe(*doc), (QStringList{"Z:#111111", "B:#222222", "C:"}));
    EXPECT_EQ(ReadFile(Path()), first);

    // A second outside change, after the refresh: A is recoloured and B is gone. As the rename has
    // not reached the file yet, it must still be pending. Then #ABCDEF goes to Z, and B, untouched
    // here, is dropped.
    WriteFile(Path(), File("<Palette name=\"A\"><Color COLOR=\"#ABCDEF\"/></Palette><Palette name=\"C\"/>"));
    EXPECT_TRUE(file.Save(doc, "Z", std::nullopt).Merged);
    EXPECT_EQ(Describe(*TPaletteDocument::LoadFromBytes(ReadFile(Path()))), (QStringList{"Z:#ABCDEF", "C:"}));
}

// Another program recolours the selected palette again and again while the chips hold an edit of their
// own that was never stored: the other version stands beside it as one copy, the latest, under one
// suffix, whether the change comes in while idle or at a save.
TEST_F(PaletteFileTest, RepeatedOutsideChangesKeepOneCopyUnderOneSuffix)
{
    const QStringList chips{"#ABCDEF"};
    for (const bool saving : {false, true}) {
        SCOPED_TRACE(saving ? "merged at each save" : "taken in while idle");
        WriteFile(Path(), kBase);
        TPaletteFile file(Path());
        auto doc = file.Load();
        for (int i = 1; i <= 50; ++i) {
            // The other program changes A in the file as it finds it.
            auto there = TPaletteDocument::LoadFromBytes(ReadFile(Path()));
            // A different blue each time, so every pass is a real change. When saving, the file
            // also holds the copy from the pass before, and only the palette named exactly A is
            // recoloured.
            Store(*there, "A", {RGB(0, 0, i)});
            WriteFile(Path(), there->Serialize());
            if (saving)
                ASSERT_TRUE(file.Save(doc, "A", chips).Merged);
            else
                ASSERT_TRUE(file.Refresh(doc, "A", chips));
        }
        // The fiftieth colour, "#000032". The copies of the 49 passes before must have been
        // replaced, not numbered.
        const QString last = TPalette::ColorToText(RGB(0, 0, 50));
        EXPECT_EQ(Describe(*doc), (QStringList{"A:#111111", "A (changed elsewhere):" + last, "B:#222222"}));
        // The chips' edit reaches the file beside the copy.
        Store(*doc, "A", {RGB(0xAB, 0xCD, 0xEF)});
        file.Save(doc, "A", chips);
        EXPECT_EQ(Describe(*TPaletteDocument::LoadFromBytes(ReadFile(Path()))),
                  (QStringList{"A:#ABCDEF", "A (changed elsewhere):" + last, "B:#222222"}));
    }
}

// A copy the user took on (stored into, or renamed) is theirs: a newer copy goes beside it, and that one
// is replaced by the next.
TEST_F(PaletteFileTest, ACopyTheUserChangedBecomesAnOrdinaryPalette)
{
    const QString copy = QStringLiteral("A (changed elsewhere)");
    const struct {
        const char* What;
        // Gets the file as well as the document because a rename has to be noted there; storing
        // colours needs the document alone.
        std::function<void(TPaletteFile&, TPaletteDocument&)> TakeOn;
        QString Kept; // the user's palette afterwards
    } cases[] = {
        {"stored into", [&](TPaletteFile&, TPaletteDocument& d) { Store(d, copy, {RGB(9, 9, 9)}); },
         copy + ":#090909"},
        {"renamed",
         [&](TPaletteFile& f, TPaletteDocument& d) {
             d.RenamePalettes(copy, "Mine");
             f.NoteRename(copy, "Mine");
         },
         "Mine:#000001"},
    };
    const QStringList chips{"#ABCDEF"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        WriteFile(Path(), kBase);
        TPaletteFile file(Path());
        auto doc = file.Load();
        // One outside change followed by an idle refresh. The chips differ from A's stored colour,
        // so each call makes a copy or replaces the one the merge made last.
        const auto recolourThere = [&](int blue) {
            auto there = TPaletteDocument::LoadFromBytes(ReadFile(Path()));
            Store(*there, "A", {RGB(0, 0, blue)});
            WriteFile(Path(), there->Serialize());
            ASSERT_TRUE(file.Refresh(doc, "A", chips));
        };
        recolourThere(1);
        c.TakeOn(file, *doc);
        // The copy with #000001 now belongs to the user, so #000002 must go into a new one. The
        // next call replaces that new copy with #000003 and leaves the user's palette alone.
        recolourThere(2);
        recolourThere(3);
        QStringList palettes = Describe(*doc);
        palettes.sort();
        QStringList expected{"A:#111111", "B:#222222", c.Kept};
        // The new copy's name depends on what the user did. Stored into, the old copy still holds
        // the suffixed name and the new one gets " 2"; renamed to "Mine", it has freed the name
        // for use again.
        expected << (c.Kept.startsWith(copy) ? copy + " 2:#000003" : copy + ":#000003");
        expected.sort();
        EXPECT_EQ(palettes, expected);
    }
}

// Another program rewriting the file in place: a save that reads it half-written reads it again after a
// pause and merges with the whole of it; one that stays broken is left alone and said.
TEST_F(PaletteFileTest, AHalfWrittenFileIsReadAgainBeforeAnyoneIsTold)
{
    const QByteArray full =
        File("<Palette name=\"A\"><Color COLOR=\"#111111\"/></Palette><Palette name=\"External\"/>");
    // The write is finished at the first pause, at the last one allowed, or one too late. The last
    // case never gets that far and must end in the exception.
    for (const int settlesToFinish : {1, TPaletteFile::kSettleTries, TPaletteFile::kSettleTries + 1}) {
        SCOPED_TRACE(settlesToFinish);
        WriteFile(Path(), kBase);
        TPaletteFile file(Path());
        auto doc = file.Load();
        doc->AppendPalette("Mine");
        WriteFile(Path(), full.left(full.size() / 2));
        int settles = 0;
        // Stands in for the pause between two reads. It counts the pauses and completes the file
        // at the chosen one, so the test needs neither a second process nor real waiting.
        file.Settle = [&] {
            if (++settles == settlesToFinish)
                WriteFile(Path(), full);
        };
        if (settlesToFinish > TPaletteFile::kSettleTries) {
            EXPECT_THROW(file.Save(doc, "A", std::nullopt), EPaletteKept);
            EXPECT_EQ(ReadFile(Path()), full.left(full.size() / 2));
            // The save gives up after exactly the allowed number of pauses and leaves the
            // half-written bytes as they are.
            EXPECT_EQ(settles, TPaletteFile::kSettleTries);
            continue;
        }
        EXPECT_TRUE(file.Save(doc, "A", std::nullopt).Merged);
        EXPECT_EQ(settles, settlesToFinish);
        EXPECT_EQ(Describe(*TPaletteDocument::LoadFromBytes(ReadFile(Path()))),
                  (QStringList{"A:#111111", "External:", "Mine:"}));
    }
}

// The other program writes after the save read the file but before its rename: the last look before the
// rename sees it, and the save merges again.
TEST_F(PaletteFileTest, AChangeDuringTheSaveIsMergedBeforeTheRename)
{
    class TWriterMeanwhile : public TFileSystem {
    public:
        explicit TWriterMeanwhile(QString path) : FPath(std::move(path)) {}
        bool Write(int fd, const char* data, std::size_t size) const override
        {
            // Changes palettes.xml at the first write, when the save has already read it and is
            // putting out its own bytes. Later writes pass straight through.
            if (Writes++ == 0)
                WriteFile(FPath, File("<Palette name=\"A\"><Color COLOR=\"#111111\"/></Palette>"
                                      "<Palette name=\"B\"><Color COLOR=\"#222222\"/></Palette>"
                                      "<Palette name=\"Meanwhile\"/>"));
            return TFileSystem::Write(fd, data, size);
        }
        // Write is const in the base class, so the counter has to be mutable.
        mutable int Writes = 0;

    private:
        QString FPath;
    };
    for (const bool changedBefore : {false, true}) {
        SCOPED_TRACE(changedBefore ? "merging already" : "writing the document as it is");
        WriteFile(Path(), kBase);
        TPaletteFile file(Path());
        auto doc = file.Load();
        doc->AppendPalette("Mine");
        // The same palettes as kBase in other bytes. The save is then merging from the start, and
        // the change during it has to be caught on that path too.
        if (changedBefore)
            WriteFile(Path(), File("<Palette name=\"A\"><Color COLOR=\"#111111\"/></Palette>"
                                   "<Palette name=\"B\"><Color COLOR=\"#222222\"/></Palette>"));
        const TWriterMeanwhile writer(Path());
        EXPECT_TRUE(file.Save(doc, "A", std::nullopt, writer).Merged);
        // One write for the attempt that was given up and one for the merged result. The folder
        // listing below shows that the first attempt left no file of its own behind.
        EXPECT_EQ(writer.Writes, 2);
        EXPECT_EQ(Describe(*TPaletteDocument::LoadFromBytes(ReadFile(Path()))),
                  (QStringList{"A:#111111", "B:#222222", "Meanwhile:", "Mine:"}));
        EXPECT_EQ(twtest::Entries(FDir.path()), QStringList{"palettes.xml"});
    }
}

// Another process holds the folder's lock: a save gives up for now without touching anything and is
// done once the lock is free; at close it waits longer, then writes without the lock and logs it.
TEST_F(PaletteFileTest, ALockHeldElsewhereDefersTheSaveAndTheCloseWritesWithoutIt)
{
    // flock locks belong to the open file: a second open of the folder is another holder.
    const int held = ::open(QFile::encodeName(FDir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    TPaletteFile file(Path());
    auto doc = file.Load();
    doc->AppendPalette("Mine");
    // Kept to see that a save that gives up leaves the caller's very document in place, not just
    // an equal one.
    const TPaletteDocument* before = doc.get();
    const TPaletteFile::TSaveOutcome outcome = file.Save(doc, "A", std::nullopt);
    EXPECT_TRUE(outcome.Busy);
    EXPECT_FALSE(outcome.Written);
    EXPECT_EQ(doc.get(), before);
    EXPECT_EQ(ReadFile(Path()), kBase);

    ::flock(held, LOCK_UN);
    EXPECT_TRUE(file.Save(doc, "A", std::nullopt).Written);
    EXPECT_EQ(Describe(*TPaletteDocument::LoadFromBytes(ReadFile(Path()))),
              (QStringList{"A:#111111", "B:#222222", "Mine:"}));

    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    doc->AppendPalette("At close");
    // Set up before the closing save so that the message about the missing lock falls into the
    // capture.
    const twtest::TLogCapture log;
    file.Closing();
    EXPECT_TRUE(file.Save(doc, "A", std::nullopt).Written);
    EXPECT_TRUE(ReadFile(Path()).contains("At close"));
    EXPECT_TRUE(log.Contains("saving without the lock")) << log.Text().toStdString();
    ::close(held);
}

} // namespace

namespace {

// A save on a worker saves a copy taken when it starts. When the file had changed elsewhere, the merge it
// wrote replaces the document only if nothing the merge depended on changed meanwhile; otherwise the
// document stays (with what changed meanwhile) and the next save brings both together: nothing is lost and
// no "(changed elsewhere)" copy appears.
TEST_F(PaletteFileTest, ASaveOnAWorkerLosesNeitherSideWhateverChangesMeanwhile)
{
    const QStringList chips{"#111111"};
    const struct {
        const char* What;
        std::function<void(TPaletteDocument&)> Change;
        QString Selected;
        std::optional<QStringList> Chips;
        bool MayShow;
        // What was added while the save ran. It is missing from the file at first and must be in
        // both the document and the file after the next save.
        QStringList Meanwhile; // palettes only the document holds afterwards
    } cases[] = {
        {"nothing", [](TPaletteDocument&) {}, "A", chips, true, {}},
        {"the document",
         [](TPaletteDocument& d) { d.AppendPalette("Meanwhile"); },
         "A",
         chips,
         true,
         {"Meanwhile:"}},
        {"the chips", [](TPaletteDocument&) {}, "A", QStringList{"#999999"}, true, {}},
        {"the selection", [](TPaletteDocument&) {}, "B", std::nullopt, true, {}},
        {"nothing, but a dialog is open", [](TPaletteDocument&) {}, "A", chips, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        WriteFile(Path(), kBase);
        TPaletteFile file(Path());
        auto doc = file.Load();
        doc->AppendPalette("Mine");
        WriteElsewhere(
            File("<Palette name=\"A\"><Color COLOR=\"#111111\"/></Palette>"
                 "<Palette name=\"B\"><Color COLOR=\"#222222\"/></Palette><Palette name=\"External\"/>"),
            true);
        // From here on the worker has its own copy of the document, the selection and the chips.
        // FinishSave is given the current ones again, to see whether they still match those the
        // merge started from.
        file.StartSave(*doc, "A", chips, nullptr, nullptr, {});
        EXPECT_TRUE(file.SaveRunning());
        c.Change(*doc);
        const TPaletteFile::TSaveOutcome outcome = file.FinishSave(doc, c.Selected, c.Chips, c.MayShow);
        EXPECT_FALSE(file.SaveRunning());
        EXPECT_TRUE(outcome.Written);
        const QStringList merged{"A:#111111", "B:#222222", "External:", "Mine:"};
        EXPECT_EQ(Describe(*TPaletteDocument::LoadFromBytes(ReadFile(Path()))), merged);
        // Taken from the row's label, so the expectations below change if that text does.
        const bool unchanged = QByteArray(c.What) == "nothing";
        EXPECT_EQ(outcome.Merged, unchanged);
        // Behind says that the file holds a merge the document has not taken over. The file has
        // "External" by then while the document lacks it, so the caller must save once more.
        EXPECT_EQ(outcome.Behind, !unchanged);
        if (unchanged) {
            EXPECT_EQ(Describe(*doc), merged);
            EXPECT_FALSE(file.Save(doc, "A", chips).Merged);
            continue;
        }
        EXPECT_FALSE(Describe(*doc).contains("External:"));
        // The file as written stands unchanged on disk, and still the next save merges.
        EXPECT_TRUE(file.Save(doc, c.Selected, c.Chips).Merged);
        QStringList expected = merged + c.Meanwhile;
        // The second merge may order the palettes differently from the first, so only their
        // presence and colours are compared, in the document and in the file alike.
        expected.sort();
        for (const QStringList& side :
             {Describe(*doc), Describe(*TPaletteDocument::LoadFromBytes(ReadFile(Path())))}) {
            QStringList sorted = side;
            sorted.sort();
            EXPECT_EQ(sorted, expected);
        }
    }
}

} // namespace
