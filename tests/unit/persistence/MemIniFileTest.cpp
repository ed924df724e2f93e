#include "persistence/MemIniFile.h"
#include "FileHelpers.h"
#include "persistence/TintwiseOptions.h"

#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using tw::TMemIniFile;
using tw::TTintwiseOptions;
using tw::TColor;
using tw::TColorVision;
using tw::RGB;
using tw::clWhite;
using twtest::ReadFile;
using twtest::WriteFile;

namespace {

class IniTest : public ::testing::Test {
protected:
    QString Path() const { return FDir.filePath(QStringLiteral("Tintwise.ini")); }
    TMemIniFile Load(const QByteArray& text)
    {
        WriteFile(Path(), text);
        return TMemIniFile(Path());
    }
    QTemporaryDir FDir;
};

TEST_F(IniTest, ReadingRules)
{
    const TMemIniFile ini = Load("Stray=before any section\r\n"
                                 "  [ Options ]  \r\n"
                                 "; X=1 is a comment\r\n"
                                 "\r\n"
                                 "  Width =  300  \n"
                                 "Title=a=b\r\n"
                                 "=no key\r\n"
                                 "[Other]\r\n"
                                 "Title=other\r\n"
                                 "[OPTIONS]\r\n"
                                 "Later=joins the first\r\n");
    EXPECT_EQ(ini.ReadInteger("options", "WIDTH", 0), 300);    // names without regard to case
    EXPECT_EQ(ini.ReadString("Options", "Title", "-"), "a=b"); // the first "=" splits
    EXPECT_EQ(ini.ReadString("Options", "", "-"), "no key");
    EXPECT_EQ(ini.ReadString("Options", "X", "-"), "-");     // comment line skipped
    EXPECT_EQ(ini.ReadString("Options", "Stray", "-"), "-"); // before the first section
    EXPECT_EQ(ini.ReadString("Other", "Title", "-"), "other");
    EXPECT_EQ(ini.ReadString("Missing", "Title", "-"), "-");
    // A section named again, in any case, continues the first one and is written once.
    EXPECT_EQ(ini.ReadString("Options", "Later", "-"), "joins the first");
    EXPECT_EQ(ini.Text().count("PTIONS]"), 0);
    EXPECT_EQ(ini.Text().count("[Options]"), 1);
}

TEST_F(IniTest, LoneCarriageReturnsMixedLineEndsAndAFinalLineWithoutOneAllEndLines)
{
    // Old Mac editors end lines with CR alone; a file may mix all three kinds.
    const TMemIniFile ini = Load("[Options]\rX=12\rY=34\r\n[Panel3]\nClosed=1\n\r\r[Extra]\rKey=kept");
    EXPECT_EQ(ini.ReadInteger("Options", "X", 0), 12);
    EXPECT_EQ(ini.ReadInteger("Options", "Y", 0), 34);
    EXPECT_EQ(ini.ReadInteger("Panel3", "Closed", 0), 1);
    EXPECT_EQ(ini.ReadString("Extra", "Key", "-"), "kept");

    WriteFile(Path(), "[Options]\rWidth=300\rHeight=500\r[Mine]\rNote=keep me\r");
    tw::TTintwiseOptions options(Path());
    EXPECT_EQ(options.Width, 300);
    EXPECT_EQ(options.Height, 500);
    options.Save();
    const QByteArray saved = ReadFile(Path());
    EXPECT_TRUE(saved.contains("[Mine]\r\nNote=keep me\r\n")) << saved.toStdString();
    EXPECT_FALSE(saved.contains("\r[")); // written back with CR LF only
}

TEST_F(IniTest, IntegersAndBooleans)
{
    struct Case {
        const char* text;
        std::int32_t value; // 7, the default, when the text is no integer
    };
    const Case cases[] = {
        {"42", 42},
        {"-5", -5},
        {"0x1F", 31},
        {"0X1f", 31},
        {"0xFFFFFFFF", -1},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"0x", 7},
        {"abc", 7},
        {"", 7},
        {"1 2", 7},
        {"12abc", 7},
        {"2147483648", 7},
        {"-2147483649", 7},
        {"99999999999", 7},
        {"0x100000000", 7},
    };
    for (const Case& c : cases) {
        const TMemIniFile ini = Load(QByteArray("[S]\r\nK=") + c.text + "\r\n");
        EXPECT_EQ(ini.ReadInteger("S", "K", 7), c.value) << c.text;
        EXPECT_EQ(ini.ReadBool("S", "K", false), c.value != 7 && c.value != 0) << c.text;
    }
    const TMemIniFile ini = Load("[S]\r\nTwo=2\r\nZero=0\r\nBad=yes\r\n");
    EXPECT_TRUE(ini.ReadBool("S", "Two", false));
    EXPECT_FALSE(ini.ReadBool("S", "Zero", true));
    EXPECT_TRUE(ini.ReadBool("S", "Bad", true));
    EXPECT_FALSE(ini.ReadBool("S", "Bad", false));
    EXPECT_TRUE(ini.ReadBool("S", "Missing", true));
}

// What is written back: sections and keys in the order first read or created (repeats merged into
// the first), an empty line after each section, CR LF, comments and lines before the first section gone,
// unknown sections, keys and garbage lines kept, every other byte as it was.
TEST_F(IniTest, WritesBackEverythingItRead)
{
    QByteArray binary;
    for (int b = 0x80; b <= 0xFF; ++b)
        binary += char(b);
    TMemIniFile ini = Load("junk before\n"
                           "[Extra]\n"
                           "Bytes=" +
                           binary +
                           "\x01\x7F\tin the middle\xA0\n"
                           "just garbage \x05 here\n"
                           "[Options]\n"
                           ";comment\n"
                           "Y=5\n"
                           "[extra]\n"
                           "More=1\n");
    ini.WriteInteger("OPTIONS", "x", -3);
    ini.WriteInteger("Options", "Y", 6);
    ini.WriteBool("Panel1", "Closed", true);
    ini.UpdateFile();
    EXPECT_EQ(ReadFile(Path()), "[Extra]\r\n"
                                "Bytes=" +
                                    binary +
                                    "\x01\x7F\tin the middle\xA0\r\n"
                                    "just garbage \x05 here\r\n"
                                    "More=1\r\n"
                                    "\r\n"
                                    "[Options]\r\n"
                                    "Y=6\r\n"
                                    "x=-3\r\n"
                                    "\r\n"
                                    "[Panel1]\r\n"
                                    "Closed=1\r\n"
                                    "\r\n");
    EXPECT_EQ(TMemIniFile(Path()).ReadString("extra", "bytes", "").toLatin1(),
              binary + "\x01\x7F\tin the middle\xA0");
}

TEST_F(IniTest, UpdateFileThrowsWhenTheFileCannotBeWritten)
{
    TMemIniFile ini(FDir.filePath("no-such-folder/Tintwise.ini"));
    ini.WriteInteger("Options", "X", 1);
    EXPECT_THROW(ini.UpdateFile(), tw::EFileError);
}

TEST_F(IniTest, OptionsDefaultsWithoutAFileAndAFreshFileInTableOrder)
{
    TTintwiseOptions options(Path());
    EXPECT_EQ(options.FileName, Path());
    EXPECT_EQ(options.X, 200);
    EXPECT_EQ(options.Y, 150);
    EXPECT_EQ(options.Width, 284);
    EXPECT_EQ(options.Height, 650);
    EXPECT_FALSE(options.Panel1Closed || options.Panel2Closed || options.Panel3Closed ||
                 options.Panel4Closed || options.Panel5Closed);
    EXPECT_TRUE(options.Panel6Closed);
    options.Panel2Closed = true;
    options.Panel5Closed = true;
    options.Save();
    EXPECT_EQ(ReadFile(Path()), "[Options]\r\nX=200\r\nY=150\r\nWidth=284\r\nHeight=650\r\n\r\n"
                                "[Panel1]\r\nClosed=0\r\n\r\n[Panel2]\r\nClosed=1\r\n\r\n"
                                "[Panel3]\r\nClosed=0\r\n\r\n[Panel4]\r\nClosed=0\r\n\r\n"
                                "[Panel5]\r\nClosed=1\r\n\r\n");
    const TTintwiseOptions again(Path());
    EXPECT_TRUE(again.Panel2Closed && again.Panel5Closed);
    EXPECT_FALSE(again.Panel1Closed || again.Panel3Closed || again.Panel4Closed);
}

TEST_F(IniTest, OptionsReadBadValuesAsDefaultsAndKeepUnknownSections)
{
    WriteFile(Path(), "garbage\x00\xFF line\r\n"
                      "[Options]\r\nX=-40\r\nY=99999999999\r\nWidth=abc\r\nHeight=0x1F4\r\n"
                      "[Panel3]\r\nClosed=2\r\n"
                      "[Mine]\r\nKeep=\x81\x00\xFE\r\n"_qba);
    TTintwiseOptions options(Path());
    EXPECT_EQ(options.X, -40); // off-screen positions are kept as they are
    EXPECT_EQ(options.Y, 150);
    EXPECT_EQ(options.Width, 284);
    EXPECT_EQ(options.Height, 500);
    EXPECT_TRUE(options.Panel3Closed);
    options.Save();
    EXPECT_EQ(ReadFile(Path()), "[Options]\r\nX=-40\r\nY=150\r\nWidth=284\r\nHeight=500\r\n\r\n"
                                "[Panel3]\r\nClosed=1\r\n\r\n"
                                "[Mine]\r\nKeep=\x81\x00\xFE\r\n\r\n"
                                "[Panel1]\r\nClosed=0\r\n\r\n[Panel2]\r\nClosed=0\r\n\r\n"
                                "[Panel4]\r\nClosed=0\r\n\r\n[Panel5]\r\nClosed=0\r\n\r\n"_qba);
}

// The contrast panel, its background and the magnifier's colour vision: read with defaults for what is
// missing or unreadable, and written only once they differ from what the file said.
TEST_F(IniTest, ContrastAndColourVisionSettings)
{
    struct Case {
        QByteArray text;
        bool closed;
        TColor background;
        bool swapped;
        TColorVision vision;
    };
    const Case cases[] = {
        {"", true, clWhite, false, TColorVision::Normal},
        {"[Panel6]\r\nClosed=0\r\n[Contrast]\r\nBackground=1E90FF\r\nSwapped=1\r\n"
         "[Magnify]\r\nSimulation=Deuteranopia\r\n",
         false, RGB(0x1E, 0x90, 0xFF), true, TColorVision::Deuteranopia},
        {"[Contrast]\r\nBackground=#00ff80\r\n[Magnify]\r\nSimulation=achromatopsia\r\n", true,
         RGB(0, 0xFF, 0x80), false, TColorVision::Achromatopsia},
        {"[Contrast]\r\nBackground=12345\r\n[Magnify]\r\nSimulation=mantis shrimp\r\n", true, clWhite, false,
         TColorVision::Normal},
        {"[Contrast]\r\nBackground=GGGGGG\r\nSwapped=x\r\n", true, clWhite, false, TColorVision::Normal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QFile::remove(Path());
        if (!c.text.isEmpty())
            WriteFile(Path(), c.text);
        TTintwiseOptions options(Path());
        EXPECT_EQ(options.Panel6Closed, c.closed);
        EXPECT_EQ(options.ContrastBackground, c.background);
        EXPECT_EQ(options.ContrastSwapped, c.swapped);
        EXPECT_EQ(options.Simulation, c.vision);
    }

    QFile::remove(Path());
    TTintwiseOptions fresh(Path());
    fresh.Save();
    // As the defaults stand, none of them is written.
    for (const char* absent : {"Panel6", "Contrast", "Magnify"})
        EXPECT_FALSE(ReadFile(Path()).contains(absent)) << absent;
    fresh.Panel6Closed = false;
    fresh.ContrastBackground = RGB(0x12, 0xAB, 0x0C);
    fresh.Simulation = TColorVision::Tritanopia;
    fresh.Save();
    const QByteArray saved = ReadFile(Path());
    EXPECT_TRUE(saved.endsWith("[Panel6]\r\nClosed=0\r\n\r\n[Contrast]\r\nBackground=12AB0C\r\n\r\n"
                               "[Magnify]\r\nSimulation=tritanopia\r\n\r\n"))
        << saved.toStdString();
    const TTintwiseOptions again(Path());
    EXPECT_FALSE(again.Panel6Closed);
    EXPECT_EQ(again.ContrastBackground, RGB(0x12, 0xAB, 0x0C));
    EXPECT_EQ(again.Simulation, TColorVision::Tritanopia);
    // Back to a default after being written: written as the default.
    fresh.Simulation = TColorVision::Normal;
    fresh.Save();
    EXPECT_TRUE(ReadFile(Path()).contains("Simulation=normal\r\n"));
}

TEST_F(IniTest, OptionsSaveSwallowsEveryFailure)
{
    // A folder in the file's place cannot be read: defaults, and saving fails quietly.
    ASSERT_TRUE(QDir(FDir.path()).mkdir("Tintwise.ini"));
    TTintwiseOptions folder(Path());
    EXPECT_EQ(folder.Width, 284);
    folder.Save();
    EXPECT_TRUE(QFileInfo(Path()).isDir());

    // A read-only file stays as it was, even for root.
    const QString readOnly = FDir.filePath("ro.ini");
    WriteFile(readOnly, "[Options]\r\nX=1\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0444), 0);
    TTintwiseOptions options(readOnly);
    EXPECT_EQ(options.X, 1);
    options.X = 2;
    options.Save();
    EXPECT_EQ(ReadFile(readOnly), "[Options]\r\nX=1\r\n");

    // A place that cannot hold a file at all.
    TTintwiseOptions nowhere(readOnly + "/Tintwise.ini");
    nowhere.Save();
    EXPECT_EQ(ReadFile(readOnly), "[Options]\r\nX=1\r\n");
}

// A disk that fails to read: the file exists but its content cannot be had.
class TUnreadable : public tw::TFileSystem {
public:
    bool ReadAll(int, QByteArray&) const override
    {
        errno = EIO;
        return false;
    }
};

TEST_F(IniTest, AFileThatCannotBeReadIsNeverReplaced)
{
    const QByteArray text = "[Options]\r\nX=1\r\n[Mine]\r\nKeep=me\r\n";
    WriteFile(Path(), text);
    TTintwiseOptions options(Path(), TUnreadable());
    EXPECT_EQ(options.X, 200);
    options.Save();
    EXPECT_EQ(ReadFile(Path()), text);

    // Permissions only stop a reader that is not root.
    ASSERT_EQ(::chmod(QFile::encodeName(Path()).constData(), 0200), 0);
    TTintwiseOptions writeOnly(Path());
    writeOnly.X = 5;
    writeOnly.Save();
    ASSERT_EQ(::chmod(QFile::encodeName(Path()).constData(), 0600), 0);
    if (::geteuid() != 0)
        EXPECT_EQ(ReadFile(Path()), text);
    else
        EXPECT_TRUE(ReadFile(Path()).startsWith("[Options]\r\nX=5\r\n"));

    // Only a missing file is created.
    ASSERT_TRUE(QFile::remove(Path()));
    TTintwiseOptions missing(Path(), TUnreadable());
    missing.Save();
    EXPECT_TRUE(ReadFile(Path()).startsWith("[Options]\r\nX=200\r\n"));
}

} // namespace

namespace {

// Another program (a second instance, a settings tool) writes the file while this image is held: what it
// added stays, what this image wrote wins, what neither touched is as the file now has it.
TEST_F(IniTest, UpdateFileKeepsWhatAnotherProgramAddedSinceTheRead)
{
    TMemIniFile ini = Load("[Options]\r\nX=1\r\nY=2\r\n[Old]\r\nGone=1\r\n");
    ini.WriteInteger("Options", "X", 10);
    ini.WriteInteger("Panel1", "Closed", 1);
    WriteFile(Path(), "[Shortcut]\r\nKey=Ctrl+Alt+T\r\n[Options]\r\nx=5\r\nY=7\r\nTheirs=yes\r\n");
    ini.UpdateFile();
    EXPECT_EQ(ReadFile(Path()), "[Shortcut]\r\nKey=Ctrl+Alt+T\r\n\r\n"
                                "[Options]\r\nx=10\r\nY=7\r\nTheirs=yes\r\n\r\n"
                                "[Panel1]\r\nClosed=1\r\n\r\n");

    // A file removed meanwhile is written from the image.
    ASSERT_TRUE(QFile::remove(Path()));
    ini.UpdateFile();
    EXPECT_EQ(ReadFile(Path()),
              "[Options]\r\nX=10\r\nY=2\r\n\r\n[Old]\r\nGone=1\r\n\r\n[Panel1]\r\nClosed=1\r\n\r\n");
}

} // namespace

namespace {

// Two instances on one folder, each holding the settings it read at its start: a save puts in only
// what that instance changed, over the file as the other left it.
TEST_F(IniTest, TwoInstancesKeepEachOthersChanges)
{
    const QByteArray start = "[Options]\r\nX=10\r\nY=20\r\nWidth=284\r\nHeight=639\r\n\r\n"
                             "[Panel1]\r\nClosed=0\r\n\r\n[Panel2]\r\nClosed=0\r\n\r\n"
                             "[Panel3]\r\nClosed=0\r\n\r\n[Panel4]\r\nClosed=0\r\n\r\n"
                             "[Panel5]\r\nClosed=0\r\n\r\n[Copy]\r\nFormat=hex\r\n\r\n";
    struct Case {
        const char* name;
        std::function<void(TTintwiseOptions&)> first, second;
        std::vector<const char*> holds; // lines the file holds after the first and then the second saved
    };
    const Case cases[] = {
        {"different keys",
         [](TTintwiseOptions& o) { o.CopyFormat = "oklch"; },
         [](TTintwiseOptions& o) { o.Panel3Closed = true; },
         {"Format=oklch\r\n", "[Panel3]\r\nClosed=1\r\n", "X=10\r\n"}},
        {"the same key: the last writer wins",
         [](TTintwiseOptions& o) { o.X = 30; },
         [](TTintwiseOptions& o) { o.X = 40; },
         {"X=40\r\n", "Format=hex\r\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(Path(), start);
        TTintwiseOptions first(Path());
        TTintwiseOptions second(Path());
        c.first(first);
        EXPECT_TRUE(first.Save());
        c.second(second);
        EXPECT_TRUE(second.Save());
        const QByteArray saved = ReadFile(Path());
        for (const char* line : c.holds)
            EXPECT_TRUE(saved.contains(line)) << line << " in " << saved.toStdString();
    }
}

// A save with nothing changed leaves the file alone, its comments included; a change that could not be
// written stays to be written by the next save.
TEST_F(IniTest, OnlyChangesAreWrittenAndAFailedOneWaitsForTheNextSave)
{
    const QByteArray text = "; mine\r\n[Options]\r\nX=10\r\nY=20\r\nWidth=284\r\nHeight=639\r\n"
                            "[Panel1]\r\nClosed=0\r\n[Panel2]\r\nClosed=0\r\n[Panel3]\r\nClosed=0\r\n"
                            "[Panel4]\r\nClosed=0\r\n[Panel5]\r\nClosed=0\r\n";
    WriteFile(Path(), text);
    TTintwiseOptions options(Path());
    EXPECT_TRUE(options.Save());
    EXPECT_EQ(ReadFile(Path()), text);
    // Written through the image and set back before the save: no change either.
    TMemIniFile ini(Path());
    ini.WriteInteger("Options", "X", 12);
    ini.WriteInteger("Options", "X", 10);
    ini.UpdateFile();
    EXPECT_EQ(ReadFile(Path()), text);

    options.X = 11;
    ASSERT_EQ(::chmod(QFile::encodeName(Path()).constData(), 0444), 0);
    QString why;
    EXPECT_FALSE(options.Save(&why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(ReadFile(Path()), text);
    ASSERT_EQ(::chmod(QFile::encodeName(Path()).constData(), 0644), 0);
    EXPECT_TRUE(options.Save());
    EXPECT_TRUE(ReadFile(Path()).startsWith("[Options]\r\nX=11\r\nY=20\r\n"))
        << ReadFile(Path()).toStdString();
}

// The name of a recovery copy is kept until it has been told: a cleared one takes its key, and the section
// it leaves empty, out of the file, even when another program wrote the file meanwhile.
TEST_F(IniTest, AClearedRecoveryCopyLeavesNoKeyBehind)
{
    WriteFile(Path(), "[Options]\r\nX=10\r\n");
    TTintwiseOptions options(Path());
    options.RecoveredPalettes = "palettes.recovered-20261218-105322.xml";
    options.Save();
    EXPECT_TRUE(
        ReadFile(Path()).contains("[Palettes]\r\nRecovered=palettes.recovered-20261218-105322.xml\r\n"));

    TTintwiseOptions next(Path());
    EXPECT_EQ(next.RecoveredPalettes, "palettes.recovered-20261218-105322.xml");
    next.RecoveredPalettes.clear();
    WriteFile(Path(), ReadFile(Path()) + "[Theirs]\r\nKey=1\r\n");
    next.Save();
    const QByteArray saved = ReadFile(Path());
    EXPECT_FALSE(saved.contains("Palettes]")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("[Theirs]\r\nKey=1\r\n")) << saved.toStdString();
}

} // namespace
