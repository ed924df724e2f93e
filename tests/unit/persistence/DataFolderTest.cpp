#include "persistence/DataFolder.h"
#include "FileHelpers.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using tw::ChooseDataFolder;
using twtest::Entries;
using twtest::ReadFile;
using twtest::TFailingFileSystem;
using twtest::WriteFile;

namespace {

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FProgram = FRoot.filePath("program");
        FConfig = FRoot.filePath("home/.config/Tintwise");
        ASSERT_TRUE(QDir(FRoot.path()).mkdir("program"));
        WriteFile(FProgram + "/palettes.xml", FShipped);
        // Installed files are often read-only; the user's copy must not be.
        ASSERT_EQ(::chmod(QFile::encodeName(FProgram + "/palettes.xml").constData(), 0444), 0);
    }
    // A file system on which only the configuration folder takes new files.
    TFailingFileSystem ProgramFolderReadOnly() const
    {
        TFailingFileSystem fs(TFailingFileSystem::TStep::CreateFiles);
        fs.Writable << QDir::cleanPath(FConfig);
        return fs;
    }

    QTemporaryDir FRoot;
    QString FProgram;
    QString FConfig;
    const QByteArray FShipped = "<Palettes>\r\n  <Palette name=\"Shipped\"></Palette>\r\n</Palettes>\r\n";
};

TEST_F(DataFolderTest, AWritableProgramFolderKeepsTheFiles)
{
    EXPECT_EQ(ChooseDataFolder(FProgram, QString(), FConfig), FProgram);
    EXPECT_FALSE(QFileInfo::exists(FConfig));
    EXPECT_EQ(Entries(FProgram), QStringList{"palettes.xml"}); // the probe leaves nothing behind
}

TEST_F(DataFolderTest, OtherwiseTheConfigFolderIsSeededOnce)
{
    // The read-only folder's settings are where the copy starts from, as its palettes are.
    WriteFile(FProgram + "/Tintwise.ini", "[Options]\r\nX=12\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(FProgram + "/Tintwise.ini").constData(), 0444), 0);
    EXPECT_EQ(ChooseDataFolder(FProgram, QString(), FConfig, ProgramFolderReadOnly()), FConfig);
    const QString seeded = FConfig + "/palettes.xml";
    EXPECT_EQ(ReadFile(seeded), FShipped);
    EXPECT_TRUE(QFileInfo(seeded).permissions() & QFile::WriteOwner);
    EXPECT_EQ(ReadFile(FConfig + "/Tintwise.ini"), "[Options]\r\nX=12\r\n");
    EXPECT_TRUE(QFileInfo(FConfig + "/Tintwise.ini").permissions() & QFile::WriteOwner);
    EXPECT_EQ(Entries(FConfig), (QStringList{"Tintwise.ini", "palettes.xml"}));

    // The user's own copies are never replaced by the program folder's.
    WriteFile(seeded, "<Palettes><Palette name=\"Mine\"/></Palettes>");
    WriteFile(FConfig + "/Tintwise.ini", "[Options]\r\nX=99\r\n");
    EXPECT_EQ(ChooseDataFolder(FProgram, QString(), FConfig, ProgramFolderReadOnly()), FConfig);
    EXPECT_EQ(ReadFile(seeded), "<Palettes><Palette name=\"Mine\"/></Palettes>");
    EXPECT_EQ(ReadFile(FConfig + "/Tintwise.ini"), "[Options]\r\nX=99\r\n");
}

TEST_F(DataFolderTest, NothingToSeedFrom)
{
    ASSERT_TRUE(QFile::remove(FProgram + "/palettes.xml"));
    EXPECT_EQ(ChooseDataFolder(FProgram, QString(), FConfig, ProgramFolderReadOnly()), FConfig);
    EXPECT_EQ(Entries(FConfig), QStringList{});
}

// When the configuration folder cannot be used, the program's folder still lets the palettes be read.
TEST_F(DataFolderTest, AnUnusableConfigFolderFallsBackToTheProgramFolder)
{
    const QString plain = FRoot.filePath("plain");
    WriteFile(plain, "x");
    TFailingFileSystem nothingWritable(TFailingFileSystem::TStep::CreateFiles);
    EXPECT_EQ(ChooseDataFolder(FProgram, QString(), plain + "/Tintwise", nothingWritable), FProgram);
    EXPECT_EQ(ChooseDataFolder(FProgram, QString(), FConfig, nothingWritable), FProgram);
    EXPECT_EQ(ChooseDataFolder(FProgram, QString(), QString(), nothingWritable), FProgram);
    // Seeding that fails half-way leaves no half-written copy behind.
    struct TSeedFails : TFailingFileSystem {
        TSeedFails() : TFailingFileSystem(TStep::CreateFiles) {}
        bool Write(int, const char*, std::size_t) const override
        {
            errno = ENOSPC;
            return false;
        }
    } seedFails;
    seedFails.Writable << QDir::cleanPath(FConfig);
    EXPECT_EQ(ChooseDataFolder(FProgram, QString(), FConfig, seedFails), FProgram);
    EXPECT_EQ(Entries(FConfig), QStringList{});
}

// Without the seam: a program "folder" below a regular file takes no files, even for root.
TEST_F(DataFolderTest, RealProbeOfAnUnwritableFolder)
{
    const QString plain = FRoot.filePath("plain");
    WriteFile(plain, "x");
    EXPECT_EQ(ChooseDataFolder(plain + "/bin", QString(), FConfig), FConfig);
    EXPECT_TRUE(QFileInfo(FConfig).isDir());
    EXPECT_EQ(Entries(FConfig), QStringList{}); // nothing to seed from; the probe leaves nothing
}

// An installed program: <prefix>/bin and <prefix>/share/tintwise.
class InstalledDataFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(FRoot.path()).mkpath("usr/bin"));
        ASSERT_TRUE(QDir(FRoot.path()).mkpath("usr/share/tintwise"));
        FBin = FRoot.filePath("usr/bin");
        FShared = FBin + "/../share/tintwise";
        FConfig = FRoot.filePath("home/.config/Tintwise");
        WriteFile(FShared + "/palettes.xml", FShipped);
        ASSERT_EQ(::chmod(QFile::encodeName(FShared + "/palettes.xml").constData(), 0444), 0);
    }

    QTemporaryDir FRoot;
    QString FBin;
    QString FShared;
    QString FConfig;
    const QByteArray FShipped = "<Palettes>\r\n  <Palette name=\"Shipped\"></Palette>\r\n</Palettes>\r\n";
};

// A prefix the user owns (or root's) is writable, and still the files go to the configuration folder.
TEST_F(InstalledDataFolderTest, TheFilesLiveInTheConfigFolderSeededOnce)
{
    EXPECT_EQ(ChooseDataFolder(FBin, FShared, FConfig), FConfig);
    EXPECT_EQ(Entries(FBin), QStringList{});
    const QString seeded = FConfig + "/palettes.xml";
    EXPECT_EQ(ReadFile(seeded), FShipped);
    EXPECT_TRUE(QFileInfo(seeded).permissions() & QFile::WriteOwner);

    WriteFile(seeded, "<Palettes><Palette name=\"Mine\"/></Palettes>");
    EXPECT_EQ(ChooseDataFolder(FBin, FShared, FConfig), FConfig);
    EXPECT_EQ(ReadFile(seeded), "<Palettes><Palette name=\"Mine\"/></Palettes>");
    EXPECT_EQ(Entries(FConfig), QStringList{"palettes.xml"});
}

TEST_F(InstalledDataFolderTest, AnUnusableConfigFolderFallsBackToTheShippedPalettes)
{
    TFailingFileSystem nothingWritable(TFailingFileSystem::TStep::CreateFiles);
    EXPECT_EQ(ChooseDataFolder(FBin, FShared, FConfig, nothingWritable), QDir::cleanPath(FShared));
    EXPECT_EQ(ChooseDataFolder(FBin, FShared, QString()), QDir::cleanPath(FShared));
    // A shared folder that is not there is a build tree.
    EXPECT_EQ(ChooseDataFolder(FBin, FBin + "/../share/elsewhere", FConfig), FBin);
}

} // namespace
