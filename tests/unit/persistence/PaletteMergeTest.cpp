// Saving palettes.xml when another program changed it meanwhile: the merge by name, and the file-level
// checks round it.
#include "FileHelpers.h"
#include "persistence/PaletteFile.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace tw;
using twtest::ReadFile;
using twtest::WriteFile;

namespace {

inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << l.join(QStringLiteral(" | ")).toStdString();
}

// The palettes as "name:#colour,#colour", in document order.
QStringList Describe(const TPaletteDocument& doc)
{
    QStringList out;
    for (const TPalette& p : doc.Palettes())
        out << p.Name() + u':' + p.ColorTexts().join(u',');
    return out;
}

const QByteArray kBase = "<Palettes>\r\n"
                         "  <Palette name=\"A\"><Color COLOR=\"#111111\"/></Palette>\r\n"
                         "  <Palette name=\"B\"><Color COLOR=\"#222222\"/></Palette>\r\n"
                         "</Palettes>\r\n";

QByteArray File(const QByteArray& palettes) { return "<Palettes>" + palettes + "</Palettes>"; }

void Store(TPaletteDocument& doc, const QString& name, const std::vector<TColor>& colors)
{
    for (TPalette& p : doc.Palettes())
        if (p.Name() == name)
            p.StoreColors(colors);
}

struct MergeCase {
    const char* What;
    std::function<void(TPaletteDocument& ours, TPaletteChanges& changes)> Here;
    QByteArray There;
    QStringList Expected;
    bool SelectedFromElsewhere = false;
};

TEST(PaletteMerge, ByNameNothingEitherSideMadeIsLost)
{
    const QByteArray a = "<Palette name=\"A\"><Color COLOR=\"#111111\"/></Palette>";
    const QByteArray b = "<Palette name=\"B\"><Color COLOR=\"#222222\"/></Palette>";
    const QByteArray aThere = "<Palette name=\"A\"><Color COLOR=\"#BBBBBB\"/></Palette>";
    const QByteArray bThere = "<Palette name=\"B\"><Color COLOR=\"#BBBBBB\"/></Palette>";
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
         {"A:#AAAAAA", "A (changed elsewhere) (changed elsewhere):#BBBBBB",
          "A (changed elsewhere):", "B:#222222"}},
        {"both make the same change",
         [](TPaletteDocument& d, TPaletteChanges&) { Store(d, "A", {RGB(0xBB, 0xBB, 0xBB)}); },
         File(aThere + b),
         {"A:#BBBBBB", "B:#222222"}},
        {"renamed here, recoloured there",
         [](TPaletteDocument& d, TPaletteChanges& c) {
             d.RenamePalettes("A", "Z");
             c.Renames.push_back({"A", "Z"});
         },
         File(aThere + b),
         {"Z:#BBBBBB", "B:#222222"}},
        {"renamed here, deleted there",
         [](TPaletteDocument& d, TPaletteChanges& c) {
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
             c.SelectedColors = QStringList{"#111111"};
         },
         File(aThere + b),
         {"A:#BBBBBB", "B:#222222"},
         true},
        {"the selected palette recoloured there, the chips changed but not stored",
         [](TPaletteDocument&, TPaletteChanges& c) {
             c.Selected = "A";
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
        const auto base = TPaletteDocument::LoadFromBytes(kBase);
        const auto ours = TPaletteDocument::LoadFromBytes(kBase);
        TPaletteChanges changes;
        c.Here(*ours, changes);
        const auto theirs = TPaletteDocument::LoadFromBytes(c.There);
        const TPaletteMergeResult result = MergePalettes(ContentsOf(*base), *ours, changes, *theirs);
        EXPECT_EQ(Describe(*theirs), c.Expected);
        EXPECT_EQ(result.SelectedFromElsewhere, c.SelectedFromElsewhere);
        // What the merge made is a file like any other.
        EXPECT_EQ(Describe(*TPaletteDocument::LoadFromBytes(theirs->SerializeChecked())), c.Expected);
    }
}

TEST(PaletteMerge, LowerCaseColoursInTheBaseMatchTheirStoredForm)
{
    const auto base =
        TPaletteDocument::LoadFromBytes(File("<Palette name=\"A\"><Color COLOR=\"#ff0000\"/></Palette>"));
    const auto ours =
        TPaletteDocument::LoadFromBytes(File("<Palette name=\"A\"><Color COLOR=\"#ff0000\"/></Palette>"));
    Store(*ours, "A", {RGB(255, 0, 0)});
    const auto theirs =
        TPaletteDocument::LoadFromBytes(File("<Palette name=\"A\"><Color COLOR=\"#00FF00\"/></Palette>"));
    MergePalettes(ContentsOf(*base), *ours, {}, *theirs);
    EXPECT_EQ(Describe(*theirs), QStringList{"A:#00FF00"});
}

class PaletteFileTest : public ::testing::Test {
protected:
    void SetUp() override { WriteFile(Path(), kBase); }
    QString Path() const { return FDir.filePath(QStringLiteral("palettes.xml")); }
    // Another program's write: a new file renamed over the old one, or the old one rewritten in place.
    void WriteElsewhere(const QByteArray& bytes, bool renameOver)
    {
        if (!renameOver) {
            WriteFile(Path(), bytes);
            return;
        }
        const QString temp = FDir.filePath(QStringLiteral("other.tmp"));
        WriteFile(temp, bytes);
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
        WriteElsewhere(
            File("<Palette name=\"A\"><Color COLOR=\"#111111\"/></Palette><Palette name=\"External\"/>"),
            renameOver);
        const TPaletteFile::TSaveOutcome outcome = file.Save(doc, "A", std::nullopt);
        EXPECT_TRUE(outcome.Merged);
        const QStringList expected{"A:#111111", "External:", "Mine:"};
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
    file.NoteRename("A", "Z");
    const QByteArray first =
        File("<Palette name=\"A\"><Color COLOR=\"#111111\"/></Palette>"
             "<Palette name=\"B\"><Color COLOR=\"#222222\"/></Palette><Palette name=\"C\"/>");
    WriteFile(Path(), first);
    ASSERT_TRUE(file.Refresh(doc, "Z", std::nullopt));
    EXPECT_EQ(Describe(*doc), (QStringList{"Z:#111111", "B:#222222", "C:"}));
    EXPECT_EQ(ReadFile(Path()), first);

    WriteFile(Path(), File("<Palette name=\"A\"><Color COLOR=\"#ABCDEF\"/></Palette><Palette name=\"C\"/>"));
    EXPECT_TRUE(file.Save(doc, "Z", std::nullopt).Merged);
    EXPECT_EQ(Describe(*TPaletteDocument::LoadFromBytes(ReadFile(Path()))), (QStringList{"Z:#ABCDEF", "C:"}));
}

} // namespace
