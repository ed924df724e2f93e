// palettes.xml changed by another program while the window runs: every save merges with it, and a change
// while idle refreshes the list.
#include "MainFixture.h"

#include "persistence/PaletteDocument.h"
#include "persistence/PaletteFile.h"
#include "support/LogCapture.h"
#include "toolkit/ComboBox.h"
#include "toolkit/GroupBox.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <unistd.h>

using namespace tw;

namespace twtest {

namespace {

class SharedPalettesTest : public MainFormTest {
protected:
    QString Path() const { return Dir.filePath(QStringLiteral("palettes.xml")); }
    // The file's palettes as "name:#colour,#colour", sorted: merged palettes may stand anywhere.
    QStringList FilePalettes()
    {
        QStringList out;
        const auto doc = TPaletteDocument::LoadFromBytes(ReadFile(QStringLiteral("palettes.xml")));
        for (const TPalette& p : doc->Palettes())
            out << p.Name() + u':' + p.ColorTexts().join(u',');
        out.sort();
        return out;
    }
    void Answer(const QString& text)
    {
        Form->InputQueryDialog = [text](const QString&, const QString&, QString& value) {
            value = text;
            return true;
        };
    }
    void GrabFirstChip(TColor color)
    {
        Form->ClearChips();
        Form->SelectChip(1);
        Grab();
        Form->CurrentChip->SetColor(color);
    }
    // Another program's write: rewritten in place, or a new file renamed over the old one.
    void WriteElsewhere(const QByteArray& bytes, bool renameOver)
    {
        if (!renameOver) {
            WriteFile(QStringLiteral("palettes.xml"), bytes);
            return;
        }
        WriteFile(QStringLiteral("other.tmp"), bytes);
        ASSERT_EQ(std::rename(QFile::encodeName(Dir.filePath(QStringLiteral("other.tmp"))).constData(),
                              QFile::encodeName(Path()).constData()),
                  0);
    }
    // Lets the window see file events until `done` holds (or five seconds pass).
    bool WaitFor(const std::function<bool()>& done)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QTest::qSleep(10);
        }
        return done();
    }
};

// The folder's lock, held as another instance holds it while it saves (flock locks belong to the open
// file, so a second open in this process is another holder).
class TFolderHold {
public:
    explicit TFolderHold(const QString& folder)
        : FFd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        EXPECT_EQ(::flock(FFd, LOCK_EX), 0);
    }
    ~TFolderHold() { Release(); }
    TFolderHold(const TFolderHold&) = delete;
    TFolderHold& operator=(const TFolderHold&) = delete;
    void Release()
    {
        if (FFd >= 0)
            ::close(FFd);
        FFd = -1;
    }

private:
    int FFd;
};

const QByteArray kWithExternal =
    "<Palettes>\r\n"
    "  <Palette name=\"Warm\"><Color COLOR=\"#FF8000\"></Color><Color "
    "COLOR=\"#FF0000\"></Color></Palette>\r\n"
    "  <Palette name=\"Cool\"><Color COLOR=\"#0000FF\"></Color></Palette>\r\n"
    "  <Palette name=\"External\"><Color COLOR=\"#123456\"></Color></Palette>\r\n"
    "</Palettes>\r\n";
const QByteArray kMalformed = "<Palettes><Palette name=\"External\">";

enum class TChange { InPlace, RenameOver, Deleted, Malformed };

struct Command {
    const char* Name;
    std::function<void(TfrmMain&)> Run;
    QStringList Ours; // this program's palettes in the file afterwards
};

// Each way another program changes the file, followed by each command that saves: both sides' palettes
// are in the file afterwards, or a file changed into one that cannot be read is left as it is.
TEST_F(SharedPalettesTest, EverySaveKeepsBothSidesPalettes)
{
    const QString warmStored = QStringLiteral("Warm:#010203");
    const QString cool = QStringLiteral("Cool:#0000FF");
    const Command commands[] = {
        {"New",
         [this](TfrmMain& f) {
             Answer(QStringLiteral("Mine"));
             f.cmdNewClick();
         },
         {warmStored, cool, QStringLiteral("Mine:")}},
        {"Edit",
         [this](TfrmMain& f) {
             Answer(QStringLiteral("Renamed"));
             f.cmdEditClick();
         },
         {QStringLiteral("Renamed:#FF8000,#FF0000"), cool}},
        {"Delete", [](TfrmMain& f) { f.cmdDeleteClick(); }, {cool}},
        {"palette switch",
         [](TfrmMain& f) {
             f.cboPalettesEnter();
             f.cboPalettes->SetItemIndex(f.cboPalettes->findText(QStringLiteral("Cool")));
             f.cboPalettesChange();
         },
         {warmStored, cool}},
        {"close", [](TfrmMain& f) { f.close(); }, {warmStored, cool}},
    };
    const std::pair<TChange, const char*> changes[] = {{TChange::InPlace, "rewritten in place"},
                                                       {TChange::RenameOver, "renamed over"},
                                                       {TChange::Deleted, "deleted"},
                                                       {TChange::Malformed, "made malformed"}};
    for (const auto& [change, changeName] : changes) {
        for (const Command& command : commands) {
            SCOPED_TRACE(std::string(changeName) + ", then " + command.Name);
            Messages.clear();
            TfrmMain& f = Create(kTwoPalettes);
            ASSERT_EQ(f.cboPalettes->Text(), QStringLiteral("Warm"));
            GrabFirstChip(RGB(1, 2, 3));
            switch (change) {
            case TChange::InPlace: WriteElsewhere(kWithExternal, false); break;
            case TChange::RenameOver: WriteElsewhere(kWithExternal, true); break;
            case TChange::Deleted: ASSERT_TRUE(QFile::remove(Path())); break;
            case TChange::Malformed: WriteElsewhere(kMalformed, true); break;
            }
            command.Run(f);
            if (change == TChange::Malformed) {
                EXPECT_EQ(ReadFile(QStringLiteral("palettes.xml")), kMalformed);
                ASSERT_FALSE(Messages.isEmpty());
                EXPECT_TRUE(Messages.back().contains(
                    "is kept as it is, because it was changed elsewhere into a file that cannot be read"))
                    << Messages.back().toStdString();
            } else {
                QStringList expected = command.Ours;
                if (change != TChange::Deleted)
                    expected << QStringLiteral("External:#123456");
                expected.sort();
                EXPECT_EQ(FilePalettes(), expected);
                EXPECT_TRUE(Messages.isEmpty()) << Messages.join('|').toStdString();
                // The list shows the merged document.
                if (change != TChange::Deleted) {
                    EXPECT_TRUE(Items().contains(QStringLiteral("External")))
                        << Items().join('|').toStdString();
                }
            }
            Form.reset();
            QFile::remove(Path());
        }
    }
}

TEST_F(SharedPalettesTest, BothChangedOnePaletteKeepsTheOtherVersionBesideIt)
{
    TfrmMain& f = Create(kTwoPalettes);
    GrabFirstChip(RGB(1, 2, 3));
    WriteElsewhere("<Palettes><Palette name=\"Warm\"><Color COLOR=\"#00FF00\"/></Palette>"
                   "<Palette name=\"Cool\"><Color COLOR=\"#0000FF\"/></Palette></Palettes>",
                   true);
    f.cboPalettesEnter();
    EXPECT_EQ(FilePalettes(),
              (QStringList{"Cool:#0000FF", "Warm (changed elsewhere):#00FF00", "Warm:#010203"}));
    EXPECT_EQ(Items(), (QStringList{"Warm", "Warm (changed elsewhere)", "Cool"}));
    EXPECT_EQ(f.cboPalettes->Text(), QStringLiteral("Warm"));
    EXPECT_EQ(Grabbed(), std::vector<TColor>{RGB(1, 2, 3)});
}

// The watcher sees both ways of writing the file, again and again; the list follows with the selected
// palette and the chips as they were, and nothing is written.
TEST_F(SharedPalettesTest, AChangeWhileIdleRefreshesTheList)
{
    TfrmMain& f = Create(kTwoPalettes);
    f.cboPalettes->SetItemIndex(1);
    f.cboPalettesChange();
    GrabFirstChip(RGB(4, 5, 6));
    QByteArray external = kWithExternal;
    for (const bool renameOver : {true, true, false}) {
        external.replace("</Palettes>", "<Palette name=\"Next\"/></Palettes>");
        WriteElsewhere(external, renameOver);
        const int expected = static_cast<int>(external.count("<Palette "));
        EXPECT_TRUE(WaitFor([&] { return Items().size() == expected; })) << Items().join('|').toStdString();
        EXPECT_EQ(f.cboPalettes->Text(), QStringLiteral("Cool"));
        EXPECT_EQ(Grabbed(), std::vector<TColor>{RGB(4, 5, 6)});
        EXPECT_EQ(ReadFile(QStringLiteral("palettes.xml")), external);
    }
    EXPECT_TRUE(Messages.isEmpty());
    // The chips reach the file at the next commit, beside everything the other program added.
    f.close();
    EXPECT_TRUE(FilePalettes().contains(QStringLiteral("Cool:#040506")));
    EXPECT_TRUE(FilePalettes().contains(QStringLiteral("External:#123456")));
    EXPECT_EQ(FilePalettes().count(QStringLiteral("Next:")), 3);
}

// The chips held nothing of their own: they show the selected palette as the other program left it,
// so that the next store does not put the old colours back.
TEST_F(SharedPalettesTest, TheSelectedPaletteChangedElsewhereReachesTheChipsWhenTheyHadNoChange)
{
    TfrmMain& f = Create(kTwoPalettes);
    WriteElsewhere("<Palettes><Palette name=\"Warm\"><Color COLOR=\"#00FF00\"/></Palette>"
                   "<Palette name=\"Cool\"><Color COLOR=\"#0000FF\"/></Palette></Palettes>",
                   false);
    EXPECT_TRUE(WaitFor([&] { return Grabbed() == std::vector<TColor>{RGB(0, 255, 0)}; }));
    f.close();
    EXPECT_EQ(FilePalettes(), (QStringList{"Cool:#0000FF", "Warm:#00FF00"}));
}

// What a command that brings palettes in from elsewhere calls: they are added and saved with the same
// merge, the list shows them, the selection and the chips stay.
TEST_F(SharedPalettesTest, AddedPalettesAreSavedWithTheSameChecks)
{
    TfrmMain& f = Create(kTwoPalettes);
    f.cboPalettes->SetItemIndex(1);
    f.cboPalettesChange();
    GrabFirstChip(RGB(7, 8, 9));
    WriteElsewhere(kWithExternal, true);
    f.AddPalettesAndSave(
        {{QStringLiteral("Imported"), {RGB(255, 0, 0), RGB(0, 0, 1)}}, {QStringLiteral("Empty"), {}}});
    // Saved on a worker: the window takes the merge in when it ends.
    EXPECT_TRUE(WaitFor([&] { return !f.PaletteFile->SaveRunning(); }));
    EXPECT_EQ(FilePalettes(), (QStringList{"Cool:#0000FF", "Empty:", "External:#123456",
                                           "Imported:#FF0000,#000001", "Warm:#FF8000,#FF0000"}));
    EXPECT_EQ(Items(), (QStringList{"Warm", "Cool", "External", "Imported", "Empty"}));
    EXPECT_EQ(f.cboPalettes->Text(), QStringLiteral("Cool"));
    EXPECT_EQ(Grabbed(), std::vector<TColor>{RGB(7, 8, 9)});

    // Without a change elsewhere the list still shows them.
    f.AddPalettesAndSave({{QStringLiteral("Second"), {RGB(1, 1, 1)}}});
    EXPECT_TRUE(WaitFor([&] { return !f.PaletteFile->SaveRunning(); }));
    EXPECT_EQ(Items().last(), QStringLiteral("Second"));
    EXPECT_EQ(f.cboPalettes->Text(), QStringLiteral("Cool"));
    EXPECT_TRUE(FilePalettes().contains(QStringLiteral("Second:#010101")));
    EXPECT_TRUE(Messages.isEmpty());
}

// Another process holds the folder's lock while a command saves: the window goes on answering, the
// palettes wait in memory (the caption says so once the wait lasts), and they land once the lock is free.
TEST_F(SharedPalettesTest, ALockHeldElsewhereNeverFreezesTheWindow)
{
    TfrmMain& f = Create(kTwoPalettes);
    TFolderHold held(Dir.path());
    GrabFirstChip(RGB(1, 2, 3));
    f.cboPalettesEnter();
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 2600)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // A liveness bound, far below the 260 ticks of an idle loop.
    EXPECT_GT(ticks, 50);
    EXPECT_EQ(ReadFile(QStringLiteral("palettes.xml")), QByteArray(kTwoPalettes));
    EXPECT_EQ(f.grpPalettes->Caption(), QStringLiteral(" Palettes (waiting to save) "));

    held.Release();
    // The retry saves on a worker; the caption changes once the window hears that it is done.
    EXPECT_TRUE(WaitFor([&] {
        return FilePalettes().contains(QStringLiteral("Warm:#010203")) && !f.PaletteFile->SaveRunning();
    }));
    EXPECT_EQ(f.grpPalettes->Caption(), QStringLiteral(" Palettes "));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('|').toStdString();
}

// At close the lock is waited for longer, then the palettes are written without it and the log says so.
TEST_F(SharedPalettesTest, AtCloseALockHeldElsewhereEndsInASaveWithoutIt)
{
    TfrmMain& f = Create(kTwoPalettes);
    GrabFirstChip(RGB(1, 2, 3));
    const TFolderHold held(Dir.path());
    const TLogCapture log;
    f.close();
    EXPECT_TRUE(FilePalettes().contains(QStringLiteral("Warm:#010203")));
    EXPECT_TRUE(log.Contains(QStringLiteral("saving without the lock"))) << log.Text().toStdString();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('|').toStdString();
}

} // namespace

} // namespace twtest
