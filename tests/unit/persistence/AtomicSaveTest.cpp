#include "persistence/AtomicSave.h"
#include "FileHelpers.h"
#include "persistence/MemIniFile.h"
#include "persistence/PaletteDocument.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using tw::EFileError;
using tw::SaveFileAtomically;
using twtest::Entries;
using twtest::ReadFile;
using twtest::TFailingFileSystem;
using twtest::WriteFile;

namespace {

mode_t ModeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(AtomicSave, CreatesAndReplacesKeepingPermissions)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("palettes.xml");
    SaveFileAtomically(path, "first");
    EXPECT_EQ(ReadFile(path), "first");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    SaveFileAtomically(path, "second, longer");
    EXPECT_EQ(ReadFile(path), "second, longer");
    EXPECT_EQ(ModeOf(path), 0640u);
    EXPECT_EQ(Entries(dir.path()), QStringList{"palettes.xml"});
}

TEST(AtomicSave, ALinkKeepsPointingAtTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("real"));
    const QString real = dir.filePath("real/palettes.xml");
    const QString link = dir.filePath("palettes.xml");
    WriteFile(real, "old");
    ASSERT_TRUE(QFile::link(real, link));
    SaveFileAtomically(link, "new");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadFile(real), "new");
    EXPECT_EQ(Entries(dir.filePath("real")), QStringList{"palettes.xml"});
}

// Each saver of the program, made to fail at the write (a full disk) and at the rename: the file keeps
// every byte it had and no temporary file stays behind.
TEST(AtomicSave, InjectedFailureLeavesTheFileAsItWas)
{
    const QByteArray original = "<Palettes>\r\n  <Palette name=\"Keep\"></Palette>\r\n</Palettes>\r\n";
    const std::function<void(const QString&, const tw::TFileSystem&)> savers[] = {
        [](const QString& path, const tw::TFileSystem& fs) {
            SaveFileAtomically(path, QByteArray(4096, 'x'), fs);
        },
        [](const QString& path, const tw::TFileSystem& fs) {
            auto doc = tw::TPaletteDocument::LoadFromFile(path);
            doc->AppendPalette("More");
            doc->Save(path, fs);
        },
        [](const QString& path, const tw::TFileSystem& fs) {
            tw::TMemIniFile ini(path);
            ini.WriteInteger("Options", "X", 5);
            ini.UpdateFile(fs);
        },
    };
    for (const auto step : {TFailingFileSystem::TStep::Write, TFailingFileSystem::TStep::Rename}) {
        for (const auto& save : savers) {
            QTemporaryDir dir;
            const QString path = dir.filePath("palettes.xml");
            WriteFile(path, original);
            EXPECT_THROW(save(path, TFailingFileSystem(step)), EFileError);
            EXPECT_EQ(ReadFile(path), original);
            EXPECT_EQ(Entries(dir.path()), QStringList{"palettes.xml"});
        }
    }
}

TEST(AtomicSave, RefusesAReadOnlyFileEvenForRoot)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("palettes.xml");
    WriteFile(path, "<Palettes></Palettes>");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    auto doc = tw::TPaletteDocument::LoadFromFile(path);
    doc->AppendPalette("New");
    EXPECT_THROW(doc->Save(path), EFileError);
    EXPECT_EQ(ReadFile(path), "<Palettes></Palettes>");
    EXPECT_EQ(ModeOf(path), 0444u);
    EXPECT_EQ(Entries(dir.path()), QStringList{"palettes.xml"});
}

TEST(AtomicSave, RefusesPlacesThatCannotHoldTheFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("plain");
    WriteFile(file, "plain");
    const QString places[] = {file + "/palettes.xml", dir.filePath("missing/palettes.xml"), dir.path(),
                              QString()};
    for (const QString& path : places)
        EXPECT_THROW(SaveFileAtomically(path, "x"), EFileError) << path.toStdString();
    EXPECT_EQ(ReadFile(file), "plain");
    EXPECT_EQ(Entries(dir.path()), QStringList{"plain"});
}

} // namespace
