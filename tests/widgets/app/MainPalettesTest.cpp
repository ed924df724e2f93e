// Palettes in the chips, the palette commands, and what start-up and close keep in the two files.
#include "MainFixture.h"

#include "persistence/FileSystem.h"
#include "persistence/PaletteDocument.h"
#include "toolkit/ComboBox.h"
#include "toolkit/GroupBox.h"
#include "toolkit/Image.h"
#include "toolkit/Label.h"

#include <QFileInfo>
#include <cerrno>

using namespace tw;

namespace twtest {

namespace {

// Runs the main form against a palettes file and a settings file in the fixture's directory, and
// checks the chips, the list, the messages shown and the bytes left on disk. A typical test
// creates the form from palette XML, acts through the form's own handlers, then reads the file
// back or chooses the palette again to see what was stored. The form has to exist before the
// helpers are used, since they all work through it, and a dialog answer has to be installed before
// New or Edit is clicked. Where one test starts several forms, each is destroyed before the next
// is created.
class PalettesTest : public MainFormTest {
protected:
    // Calls the change handler itself after setting the index, so loading the palette does not
    // depend on the list announcing a change made from code.
    void Choose(int index)
    {
        Form->cboPalettes->SetItemIndex(index);
        Form->cboPalettesChange();
    }
    // The colour is set last so that it replaces whatever the chip held when it was grabbed. The
    // chip stays current afterwards, so with several calls the last index is the current one.
    void GrabChip(int index, TColor color)
    {
        Form->SelectChip(index);
        Grab();
        Form->CurrentChip->SetColor(color);
    }
    // Stands in for the name dialog. The answer is copied into the callback and serves every later
    // dialog of this form until the next call. With ok false the value is left untouched, so the
    // text given never reaches the form.
    void Answer(bool ok, const QString& text)
    {
        Form->InputQueryDialog = [this, ok, text](const QString& caption, const QString& prompt,
                                                  QString& value) {
            LastPrompt = prompt;
            EXPECT_EQ(caption, QStringLiteral("Tintwise"));
            // Recorded before the value is overwritten, otherwise it would hold the answer instead
            // of what the form proposed.
            LastInitial = value;
            if (ok)
                value = text;
            return ok;
        };
    }
    // Both keep their old contents until a dialog actually runs, so they are only meaningful after
    // a New or Edit click.
    QString LastPrompt, LastInitial;
};

} // namespace

TEST_F(PalettesTest, StartUpLoadsTheFirstPaletteIntoTheChips)
{
    TfrmMain& f = Create(kTwoPalettes);
    EXPECT_EQ(Items(), (QStringList{"Warm", "Cool"}));
    EXPECT_EQ(f.cboPalettes->Text(), QStringLiteral("Warm"));
    EXPECT_EQ(f.CurrentChip, f.ChipByIndex(1));
    // Loading fills one chip per colour from chip 1 on and marks each as grabbed. The current chip
    // is still chip 1 afterwards, not the last one filled.
    EXPECT_EQ(Grabbed(), (std::vector<TColor>{RGB(255, 128, 0), RGB(255, 0, 0)}));
    EXPECT_EQ(f.ChipByIndex(1)->Caption(), QStringLiteral("Grab"));
    EXPECT_EQ(f.lblZoom->Caption(), QStringLiteral("x6"));
    EXPECT_EQ(QApplication::focusWidget(), f.ChipByIndex(1));
}

TEST_F(PalettesTest, ChoosingAPaletteResetsTheChipsAndLoadsIt)
{
    TfrmMain& f = Create(kTwoPalettes);
    // Taken after start-up, so the difference at the end counts only the title updates caused by
    // choosing Cool.
    const int titles = Platform.TaskbarTitles;
    Choose(1);
    EXPECT_EQ(Grabbed(), (std::vector<TColor>{RGB(0, 0, 255)}));
    // Warm had put its second colour, red, into chip 2. Cool has one colour, so white here shows
    // that the chips were reset before loading and not merely overwritten.
    EXPECT_EQ(f.ChipByIndex(2)->Color(), clWhite);
    EXPECT_EQ(f.CurrentChip, f.ChipByIndex(1));
    // The readout shows where the loading ended, and nothing of the chips it passed on the way.
    EXPECT_EQ(f.Caption(), QStringLiteral("Tintwise - 0000FF"));
    EXPECT_EQ(f.txtRGB->Text(), QStringLiteral("0000FF"));
    EXPECT_EQ(Platform.TaskbarTitles - titles, 1);
}

TEST_F(PalettesTest, WithoutAReadableFileTheListShowsTheErrorAndTheFileIsNeverWritten)
{
    // Three ways to be unreadable: a null array stands for no file at all, then XML that ends
    // before its elements are closed, then a document that declares XML version 1.1.
    for (const QByteArray& content : {QByteArray(), QByteArray("<Palettes><Palette name=\"x\">"),
                                      QByteArray("<?xml version=\"1.1\"?><Palettes/>")}) {
        SCOPED_TRACE(content.toStdString());
        // The previous round leaves its file behind, which would spoil a round that is meant to
        // have none.
        QFile::remove(Dir.filePath(QStringLiteral("palettes.xml")));
        if (!content.isNull())
            WriteFile(QStringLiteral("palettes.xml"), content);
        TfrmMain& f = Create(QByteArray());
        EXPECT_EQ(Items(), QStringList{"Error loading Palettes.xml"});
        // Chip 1 is made current, so the chip with the current mark is the one that follows the screen.
        EXPECT_EQ(f.CurrentChip, f.ChipByIndex(1));
        Tick();
        EXPECT_EQ(f.CurrentChip->Color(), ScreenColorAt(Platform.Cursor.x(), Platform.Cursor.y()));
        // New still adds the name to the list; nothing reaches the file.
        Answer(true, QStringLiteral("Mine"));
        f.cmdNewClick();
        EXPECT_EQ(Items(), (QStringList{"Error loading Palettes.xml", "Mine"}));
        f.close();
        // The form is destroyed before the file is read, so a write made during destruction would
        // be noticed too.
        Form.reset();
        EXPECT_EQ(ReadFile(QStringLiteral("palettes.xml")), content.isNull() ? QByteArray() : content);
        // The settings are still saved on closing; only the palettes are held back.
        EXPECT_TRUE(QFile::exists(Dir.filePath(QStringLiteral("Tintwise.ini"))));
    }
}

TEST_F(PalettesTest, EnteringTheListStoresTheGrabbedChipsIntoTheSelectedPalette)
{
    TfrmMain& f = Create(kTwoPalettes);
    Choose(1);
    // The chips loaded from Cool are dropped first, so the stored palette can hold only the two
    // grabbed below.
    f.ClearChips();
    GrabChip(2, RGB(1, 2, 3));
    GrabChip(5, RGB(4, 5, 6));
    f.cboPalettesEnter();
    // Only grabbed chips are stored, in chip order and without gaps: chips 2 and 5 become the
    // first and second colour.
    EXPECT_TRUE(
        ReadFile(QStringLiteral("palettes.xml"))
            .contains(
                "<Palette name=\"Cool\"><Color COLOR=\"#010203\"></Color><Color COLOR=\"#040506\"></Color>"
                "</Palette>"));
    // Going to Warm and back reloads the chips from the stored palette. The colours grabbed in
    // chips 2 and 5 therefore return in chips 1 and 2.
    Choose(0);
    Choose(1);
    EXPECT_EQ(Grabbed(), (std::vector<TColor>{RGB(1, 2, 3), RGB(4, 5, 6)}));
    EXPECT_EQ(f.ChipByIndex(1)->Color(), RGB(1, 2, 3));
}

TEST_F(PalettesTest, NewStoresFirstThenAddsAnEmptyPaletteWithoutAmpersands)
{
    TfrmMain& f = Create(kTwoPalettes);
    f.ClearChips();
    GrabChip(3, RGB(9, 9, 9));
    GrabChip(4, RGB(8, 8, 8));
    // Only the ampersand is taken out of the name. The spaces on both sides of it stay, so "Red &
    // Blue" becomes "Red  Blue" with two spaces.
    Answer(true, QStringLiteral("Red & Blue"));
    f.cmdNewClick();
    EXPECT_EQ(LastPrompt, QStringLiteral("Enter a name for the new Palette"));
    EXPECT_EQ(LastInitial, QString());
    EXPECT_EQ(Items(), (QStringList{"Warm", "Cool", "Red  Blue"}));
    EXPECT_EQ(f.cboPalettes->Text(), QStringLiteral("Red  Blue"));
    EXPECT_TRUE(Grabbed().empty());
    const QByteArray file = ReadFile(QStringLiteral("palettes.xml"));
    // The grabbed chips went into Warm, which was selected when New was clicked, and not into the
    // new palette, which starts empty.
    EXPECT_TRUE(file.contains(
        "<Palette name=\"Warm\"><Color COLOR=\"#090909\"></Color><Color COLOR=\"#080808\"></Color>"
        "</Palette>"));
    EXPECT_TRUE(file.contains("<Palette name=\"Red  Blue\"></Palette>"));
    EXPECT_EQ(QApplication::focusWidget(), f.ChipByIndex(1));

    // An empty name confirmed with OK still adds an item, whereas a cancelled dialog adds nothing.
    // The form has to go by the dialog's result, not by whether the text is empty.
    Answer(true, QString());
    f.cmdNewClick();
    EXPECT_EQ(Items().last(), QString());
    const QStringList before = Items();
    Answer(false, QStringLiteral("ignored"));
    f.cmdNewClick();
    EXPECT_EQ(Items(), before);
}

TEST_F(PalettesTest, DeletingTheOnlyPaletteEmptiesTheListAndNewStillWorks)
{
    TfrmMain& f = Create("<Palettes><Palette name=\"Only\"><Color COLOR=\"#123456\"/></Palette></Palettes>");
    f.cmdDeleteClick();
    EXPECT_TRUE(Items().isEmpty());
    // With no palette left nothing is selected, so the New below runs without a palette to store
    // the chips into.
    EXPECT_EQ(f.cboPalettes->ItemIndex(), -1);
    EXPECT_TRUE(Grabbed().empty());
    // The root element stays when its last palette goes, which gives the next New a place to add
    // to.
    EXPECT_EQ(ReadFile(QStringLiteral("palettes.xml")), QByteArray("<Palettes></Palettes>\r\n"));
    Answer(true, QStringLiteral("Again"));
    f.cmdNewClick();
    EXPECT_EQ(Items(), QStringList{"Again"});
    EXPECT_EQ(ReadFile(QStringLiteral("palettes.xml")),
              QByteArray("<Palettes><Palette name=\"Again\"></Palette></Palettes>\r\n"));
}

TEST_F(PalettesTest, EditRenamesEveryPaletteOfTheNameAndCancelChangesNothing)
{
    TfrmMain& f =
        Create("<Palettes><Palette name=\"A\"/><Palette name=\"B\"/><Palette name=\"A\"/></Palettes>");
    const QByteArray before = ReadFile(QStringLiteral("palettes.xml"));
    Answer(false, QStringLiteral("Z"));
    f.cmdEditClick();
    EXPECT_EQ(LastPrompt, QStringLiteral("Enter a new name for the Palette"));
    EXPECT_EQ(LastInitial, QStringLiteral("A"));
    EXPECT_EQ(Items(), (QStringList{"A", "B", "A"}));
    EXPECT_EQ(ReadFile(QStringLiteral("palettes.xml")), before);
    Answer(true, QStringLiteral("C&D"));
    f.cmdEditClick();
    // The list changes only the selected item, so the third one still reads A, while the file
    // below has both palettes named A renamed. The ampersand is dropped here as it is for New.
    EXPECT_EQ(Items(), (QStringList{"CD", "B", "A"}));
    EXPECT_EQ(ReadFile(QStringLiteral("palettes.xml")),
              QByteArray("<Palettes><Palette name=\"CD\"></Palette><Palette name=\"B\"></Palette>"
                         "<Palette name=\"CD\"></Palette></Palettes>\r\n"));
}

// A palette without a name is listed as an empty item, loads, and goes with Delete like any other, and is
// in the way of no other palette's Delete; a palette that cannot be deleted says why.
TEST_F(PalettesTest, DeleteAlwaysDeletesOrSaysWhyNot)
{
    const QByteArray file = "<Palettes><Palette name=\"Warm\"><Color COLOR=\"#FF8000\"/></Palette>"
                            "<Palette><Color COLOR=\"#0000FF\"/></Palette>"
                            "<Group><Palette name=\"Deep\"/></Group></Palettes>";
    // Index is the list position to choose and Loaded the colours expected in the chips. Left is
    // expected twice: as the list's items and as the names read back from the file.
    const struct {
        const char* What;
        int Index;
        std::vector<TColor> Loaded;
        QStringList Left;
        const char* Message; // null: none
    } cases[] = {
        {"the palette before a nameless one", 0, {RGB(255, 128, 0)}, {"", "Deep"}, nullptr},
        {"the nameless palette", 1, {RGB(0, 0, 255)}, {"Warm", "Deep"}, nullptr},
        {"a palette inside another element",
         2,
         {},
         {"Warm", "", "Deep"},
         "The palette \"Deep\" could not be deleted."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Messages.clear();
        TfrmMain& f = Create(file);
        EXPECT_EQ(Items(), (QStringList{"Warm", "", "Deep"}));
        Choose(c.Index);
        EXPECT_EQ(Grabbed(), c.Loaded);
        f.cmdDeleteClick();
        EXPECT_EQ(Items(), c.Left);
        QStringList inFile;
        // The saved file is parsed rather than compared as bytes, so the check rests on the
        // palettes' names and order and not on how they are written. Deep is found here too,
        // although it sits inside Group.
        const auto saved = TPaletteDocument::LoadFromBytes(ReadFile(QStringLiteral("palettes.xml")));
        for (const TPalette& p : saved->Palettes())
            inFile << p.Name();
        EXPECT_EQ(inFile, c.Left);
        if (c.Message) {
            // Stops the test when there is no message, because front() on an empty list is not
            // allowed.
            ASSERT_EQ(Messages.size(), 1);
            EXPECT_TRUE(Messages.front().startsWith(QString::fromUtf8(c.Message)))
                << Messages.front().toStdString();
        } else {
            EXPECT_TRUE(Messages.isEmpty()) << Messages.join('|').toStdString();
        }
        Form.reset();
    }
}

TEST_F(PalettesTest, APaletteWithABadColourLoadsUpToItAndShowsTheError)
{
    TfrmMain& f = Create("<Palettes><Palette name=\"P\"><Color COLOR=\"#112233\"/><Color COLOR=\"#GG0000\"/>"
                         "<Color COLOR=\"#445566\"/></Palette></Palettes>");
    EXPECT_EQ(Items(), QStringList{"Error loading Palettes.xml"});
    // Colours are applied as they are read: #112233 reaches chip 1, #GG0000 is not a hexadecimal
    // colour and ends the loading, and #445566 is never reached, so chip 2 stays ungrabbed.
    EXPECT_EQ(f.ChipByIndex(1)->Color(), RGB(0x11, 0x22, 0x33));
    EXPECT_TRUE(f.IsChipGrabbed(1));
    EXPECT_FALSE(f.IsChipGrabbed(2));
}

TEST_F(PalettesTest, CloseSavesBoundsAndPanelsAndTheNextStartRestoresThem)
{
    {
        TfrmMain& f = Create(kTwoPalettes);
        // Clicking a toggle closes an open panel. These two appear in the settings as Panel2 and
        // Panel5 with Closed=1.
        f.imgTogglerClick(f.imgToggleChips);
        f.imgTogglerClick(f.imgToggleMagnify);
        f.SetLeft(37);
        f.SetTop(41);
        f.SetWidth(300);
        f.close();
    }
    // The test never sets the height, so it is taken from the form, which still exists after
    // close() until it is reset.
    const int savedHeight = Form->Height();
    Form.reset();
    const QByteArray ini = ReadFile(QStringLiteral("Tintwise.ini"));
    EXPECT_TRUE(ini.contains("[Panel2]\r\nClosed=1\r\n"));
    EXPECT_TRUE(ini.contains("[Panel5]\r\nClosed=1\r\n"));
    EXPECT_TRUE(ini.contains("[Panel1]\r\nClosed=0\r\n"));
    EXPECT_TRUE(ini.contains("Width=300\r\n"));

    TfrmMain& g = Create(kTwoPalettes);
    EXPECT_EQ(g.Left(), 37);
    EXPECT_EQ(g.Top(), 41);
    EXPECT_EQ(g.Width(), 300);
    EXPECT_EQ(g.Height(), savedHeight);
    // A closed panel is 11 high, while the Color panel, left open, keeps its 58.
    EXPECT_EQ(g.grpChips->height(), 11);
    EXPECT_EQ(g.grpMagnify->height(), 11);
    EXPECT_EQ(g.imgToggleChips->Tag(), 1);
    EXPECT_EQ(g.grpColor->height(), 58);
    // Opening the panel again must give the full 97, so starting closed may not lose the height
    // the panel has when open.
    g.imgTogglerClick(g.imgToggleChips);
    EXPECT_EQ(g.grpChips->height(), 97);
}

TEST_F(PalettesTest, AFirstStartWithoutSettingsUsesTheDefaults)
{
    WriteFile(QStringLiteral("palettes.xml"), kTwoPalettes);
    // Built directly here, with only a palettes file written beforehand, so that no settings are
    // found and the defaults apply.
    Form = std::make_unique<TfrmMain>(Platform, Dir.path());
    EXPECT_EQ(Form->Left(), 200);
    EXPECT_EQ(Form->Top(), 150);
    EXPECT_EQ(Form->Width(), 284);
    EXPECT_EQ(Form->Height(), 650);
    for (TImage* img : {Form->imgTogglePalettes, Form->imgToggleChips, Form->imgToggleColor,
                        Form->imgToggleMixer, Form->imgToggleMagnify})
        EXPECT_EQ(img->Tag(), 0);
    // The Contrast panel starts collapsed.
    EXPECT_EQ(Form->imgToggleContrast->Tag(), 1);
    Form->close();
    const QByteArray ini = ReadFile(QStringLiteral("Tintwise.ini"));
    EXPECT_TRUE(ini.startsWith(
        "[Options]\r\nX=200\r\nY=150\r\nWidth=284\r\nHeight=650\r\n\r\n[Panel1]\r\nClosed=0\r\n"));
}

TEST_F(PalettesTest, AReadOnlyPaletteFileStaysAsItWasAndTheWindowStillCloses)
{
    TfrmMain& f = Create(kTwoPalettes);
    const QString path = Dir.filePath(QStringLiteral("palettes.xml"));
    const QByteArray before = ReadFile(QStringLiteral("palettes.xml"));
    // Only the file loses its write permission, not the directory. Replacing a file by renaming
    // another over it depends on the directory's permission, so a save done that way has to check
    // the file itself to be refused.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    f.ClearChips();
    GrabChip(1, RGB(7, 7, 7));
    // Gives the settings something recognisable to save, which shows below that a failed palette
    // save does not stop them from being written.
    f.SetLeft(77);
    f.close();
    // Said before the window goes, and the list keeps what it showed.
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].startsWith("The palettes could not be saved to " + path)) << Messages[0].toStdString();
    EXPECT_TRUE(Messages[0].contains("Permission denied")) << Messages[0].toStdString();
    EXPECT_EQ(Items(), (QStringList{"Warm", "Cool"}));
    EXPECT_EQ(ReadFile(QStringLiteral("palettes.xml")), before);
    EXPECT_TRUE(ReadFile(QStringLiteral("Tintwise.ini")).contains("X=77\r\n"));
    QStringList leftovers = QDir(Dir.path()).entryList(QDir::Files);
    // The sort is case-sensitive, so the capital T comes before the small p.
    leftovers.sort();
    EXPECT_EQ(leftovers, (QStringList{"Tintwise.ini", "palettes.xml"}));
}

// A disk that fills up, or a rename that fails, at the moment of saving.
class TFailingFileSystem : public TFileSystem {
public:
    // The flag picks the one step that fails. With true, writing fails and renaming is real; with
    // false, the data is really written and only the rename fails.
    explicit TFailingFileSystem(bool failWrite) : FFailWrite(failWrite) {}
    bool Write(int fd, const char* data, std::size_t size) const override
    {
        if (!FFailWrite)
            return TFileSystem::Write(fd, data, size);
        // The cause travels in errno, as with a real system call, and the message shown to the
        // user is expected to name it.
        errno = ENOSPC;
        return false;
    }
    bool Rename(const QByteArray& from, const QByteArray& to) const override
    {
        if (FFailWrite)
            return TFileSystem::Rename(from, to);
        errno = EIO;
        return false;
    }

private:
    bool FFailWrite;
};

TEST_F(PalettesTest, AFailedSaveIsReportedAndLosesNothingInMemory)
{
    // The reasons are the system's own texts for ENOSPC and EIO, the errors set by the failing
    // file system.
    for (const auto& [failWrite, reason] :
         {std::pair{true, "No space left on device"}, {false, "Input/output error"}}) {
        SCOPED_TRACE(reason);
        Messages.clear();
        TfrmMain& f = Create(kTwoPalettes);
        const QByteArray before = ReadFile(QStringLiteral("palettes.xml"));
        // Replaced only after Create, so start-up runs on the file system the form came with.
        f.FileSystem = std::make_shared<TFailingFileSystem>(failWrite);
        Answer(true, QStringLiteral("Fresh"));
        f.cmdNewClick();
        ASSERT_FALSE(Messages.isEmpty());
        EXPECT_TRUE(Messages.back().startsWith("The palettes could not be saved to " +
                                               Dir.filePath(QStringLiteral("palettes.xml"))))
            << Messages.back().toStdString();
        EXPECT_TRUE(Messages.back().contains(reason)) << Messages.back().toStdString();
        // The new palette stays in the list and selected although it could not be saved.
        EXPECT_EQ(Items(), (QStringList{"Warm", "Cool", "Fresh"}));
        EXPECT_EQ(f.cboPalettes->Text(), QStringLiteral("Fresh"));

        // The chips grabbed for the new palette are still there, and closing says it again.
        GrabChip(1, RGB(9, 8, 7));
        // Counted just before closing, so exactly one further message must come from close().
        const qsizetype shown = Messages.size();
        f.close();
        EXPECT_EQ(Messages.size(), shown + 1);
        EXPECT_EQ(Grabbed(), std::vector<TColor>{RGB(9, 8, 7)});
        EXPECT_EQ(ReadFile(QStringLiteral("palettes.xml")), before);
        // Hidden files are counted as well, leaving just the palettes and the settings. This
        // matters most when the rename fails, since the new contents have been written by then.
        EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // no temporary left
        Form.reset();
    }
}

TEST_F(PalettesTest, AFileTheWriterCannotReproduceIsShownButNeverRewritten)
{
    // The entity copy is not declared in the document itself, only an external DTD is named. The
    // reference is left out of the name, so "Brand &copy; 2024" is listed with two spaces in the
    // middle.
    const QByteArray xml =
        "<!DOCTYPE r SYSTEM \"x.dtd\">\n"
        "<r><Palette name=\"Brand &copy; 2024\"><Color COLOR=\"#FF0000\"/></Palette></r>\n";
    TfrmMain& f = Create(xml);
    EXPECT_EQ(Items(), QStringList{"Brand  2024"});
    EXPECT_EQ(Grabbed(), std::vector<TColor>{clRed});
    // Entering the list with the palette as it was read: nothing to say.
    f.cboPalettesEnter();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('|').toStdString();

    // Adding a palette is a real change that would need the file rewritten, so now the refusal is
    // told. The new name is kept in the list only.
    Answer(true, QStringLiteral("Mine"));
    f.cmdNewClick();
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains("is kept as it is, because it refers to an entity")) << Messages[0].toStdString();
    EXPECT_EQ(Items(), (QStringList{"Brand  2024", "Mine"}));
    f.close();
    EXPECT_EQ(ReadFile(QStringLiteral("palettes.xml")), xml);
}

TEST_F(PalettesTest, AReadOnlySettingsFileStaysAsItWas)
{
    WriteFile(QStringLiteral("Tintwise.ini"), "[Options]\r\nHeight=639\r\n");
    const QString path = Dir.filePath(QStringLiteral("Tintwise.ini"));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner));
    TfrmMain& f = Create(kTwoPalettes);
    // Moving the window gives the settings a new X to save, so an unchanged file is not merely the
    // result of having nothing new to write.
    f.SetLeft(5);
    f.close();
    EXPECT_EQ(ReadFile(QStringLiteral("Tintwise.ini")), QByteArray("[Options]\r\nHeight=639\r\n"));
}

TEST_F(PalettesTest, TheListCommitsTheChipsWhenItReceivesTheFocusNotWhenTheWindowComesBack)
{
    TfrmMain& f = Create(kTwoPalettes);
    f.ClearChips();
    GrabChip(1, RGB(1, 1, 1));
    const QByteArray before = ReadFile(QStringLiteral("palettes.xml"));
    // Qt gives this reason when a window becomes active again and focus returns to the widget that
    // had it. Sending the event directly keeps the test independent of a window manager.
    QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(f.cboPalettes, &back);
    EXPECT_EQ(ReadFile(QStringLiteral("palettes.xml")), before);
    // The same list receiving focus by Tab does commit, so the reason of the focus event decides.
    f.cboPalettes->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(ReadFile(QStringLiteral("palettes.xml"))
                    .contains("<Palette name=\"Warm\"><Color COLOR=\"#010101\"></Color></Palette>"));
}

TEST_F(PalettesTest, ClosingStoresTheGrabbedChipsIntoTheSelectedPalette)
{
    TfrmMain& f = Create(kTwoPalettes);
    Choose(1);
    GrabChip(3, RGB(0xAB, 0xCD, 0xEF));
    f.close();
    // Chip 1 still holds the blue loaded from Cool and chip 3 the new colour; the ungrabbed chip 2
    // between them is skipped. The list was never entered, so closing does the storing itself.
    EXPECT_TRUE(
        ReadFile(QStringLiteral("palettes.xml"))
            .contains("<Palette name=\"Cool\"><Color COLOR=\"#0000FF\"></Color><Color COLOR=\"#ABCDEF\">"
                      "</Color></Palette>"));
}

TEST_F(PalettesTest, TwoPalettesOfOneName)
{
    TfrmMain& f =
        Create("<Palettes><Palette name=\"Twin\"><Color COLOR=\"#111111\"/><Color COLOR=\"#222222\"/>"
               "</Palette><Palette name=\"Other\"/><Palette name=\"Twin\"><Color COLOR=\"#333333\"/>"
               "</Palette></Palettes>");
    // The second overwrites chip 1; chip 2 keeps the first one's colour.
    EXPECT_EQ(Grabbed(), (std::vector<TColor>{RGB(0x33, 0x33, 0x33), RGB(0x22, 0x22, 0x22)}));
    // Delete goes by name as well: the first Twin is selected, yet both leave the list and the
    // file.
    f.cmdDeleteClick();
    EXPECT_EQ(Items(), QStringList{"Other"});
    EXPECT_EQ(ReadFile(QStringLiteral("palettes.xml")),
              QByteArray("<Palettes><Palette name=\"Other\"></Palette></Palettes>\r\n"));
}

} // namespace twtest
