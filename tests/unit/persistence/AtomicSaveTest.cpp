/*
 * Tests that saving replaces a file completely or leaves it untouched, and that temporary files do
 * not pile up. The cases cover ordinary saves, links, injected write and rename failures,
 * read-only files and impossible paths, then real processes killed in the middle of a save. Most
 * of them finish by listing the folder, since a leftover temporary file is a failure even when the
 * target is right. The last two tests rely on temporary names that carry the process number of the
 * saver, which is how ReclaimTemporaryFiles tells dead saves from running ones.
 */
#include "persistence/AtomicSave.h"
#include "FileHelpers.h"
#include "persistence/MemIniFile.h"
#include "persistence/PaletteDocument.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using tw::EFileError;
using tw::SaveFileAtomically;
using twtest::Entries;
using twtest::ReadFile;
using twtest::TFailingFileSystem;
using twtest::WriteFile;

namespace {

// Returns the permission bits without the file type, or 0 when stat fails; stat follows links, so
// a link reports its target's mode.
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
    // Replacing a file by rename brings in a new file with its own mode, so the old mode survives
    // only if the save carries it over.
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
    // Checks the real folder, where a temporary file would be left if the save wrote next to the
    // link's target.
    EXPECT_EQ(Entries(dir.filePath("real")), QStringList{"palettes.xml"});
}

// Each saver of the program, made to fail at the write (a full disk) and at the rename: the file keeps
// every byte it had and no temporary file stays behind.
TEST(AtomicSave, InjectedFailureLeavesTheFileAsItWas)
{
    // The CRLF line ends and the spacing make a rewritten document differ from the original even
    // when its meaning is the same.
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
            // The ini saver runs on the same XML bytes; what it parses from them does not matter,
            // only that its failed update leaves them alone.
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

// Root passes the permission checks on opening, and a rename needs write access to the folder
// rather than to the file. The refusal therefore has to come from looking at the mode itself.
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
    // In turn: a path that treats a plain file as a folder, a folder that does not exist, a folder
    // in place of a file, and no path at all.
    const QString places[] = {file + "/palettes.xml", dir.filePath("missing/palettes.xml"), dir.path(),
                              QString()};
    for (const QString& path : places)
        EXPECT_THROW(SaveFileAtomically(path, "x"), EFileError) << path.toStdString();
    EXPECT_EQ(ReadFile(file), "plain");
    EXPECT_EQ(Entries(dir.path()), QStringList{"plain"});
}

// Temporary files whose save is over: every name in the folder but the targets'.
QStringList Leftovers(const QString& folder)
{
    // Hidden is needed because the temporary names begin with a dot; without it the list would
    // look empty after a killed save.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.removeAll("palettes.xml");
    names.removeAll("Tintwise.ini");
    return names;
}

TEST(AtomicSave, ReclaimRemovesOnlyTheTemporaryFilesOfSavesThatDied)
{
    QTemporaryDir dir;
    // The child exits at once and is then waited for, which gives a process number that was real
    // but no longer runs. Without the wait it would remain as a zombie, and its number would still
    // count as existing.
    pid_t dead = ::fork();
    if (dead == 0)
        ::_exit(0);
    ASSERT_GT(dead, 0);
    ::waitpid(dead, nullptr, 0);
    const QByteArray deadPid = QByteArray::number(dead);
    const QByteArray livePid = QByteArray::number(::getpid());
    for (const char* name : {"palettes.xml", "Tintwise.ini"})
        WriteFile(dir.filePath(name), "target");
    const QByteArray stale[] = {".palettes.xml.tintwise-save-" + deadPid + "-k3x9",
                                ".Tintwise.ini.tintwise-save-" + deadPid + "-0"};
    // Each name misses the pattern or the condition in one way: a live process, capitals in the
    // suffix, a plus sign that a lenient number parser would accept, another target, no leading
    // dot, and no save marker.
    const QByteArray kept[] = {
        ".palettes.xml.tintwise-save-" + livePid + "-abc", // a save still running
        ".palettes.xml.tintwise-save-" + deadPid + "-ABC", // not our pattern
        ".palettes.xml.tintwise-save-+" + deadPid + "-abc", ".other.xml.tintwise-save-" + deadPid + "-abc",
        "palettes.xml.tintwise-save-" + deadPid + "-abc",   ".palettes.xml." + deadPid,
    };
    for (const QByteArray& name : stale)
        WriteFile(dir.filePath(QString::fromLatin1(name)), "partial");
    for (const QByteArray& name : kept)
        WriteFile(dir.filePath(QString::fromLatin1(name)), "other");
    // A link of that pattern is not ours to follow or remove.
    const QString linked =
        dir.filePath(QString::fromLatin1(".palettes.xml.tintwise-save-" + deadPid + "-link"));
    ASSERT_TRUE(QFile::link(dir.filePath("palettes.xml"), linked));

    // The count is 2 for the two stale names; the link carries a dead process number too but must
    // not be counted.
    EXPECT_EQ(tw::ReclaimTemporaryFiles(dir.path(), {"palettes.xml", "Tintwise.ini"}), 2);
    for (const QByteArray& name : stale)
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QString::fromLatin1(name)))) << name.constData();
    for (const QByteArray& name : kept)
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(QString::fromLatin1(name)))) << name.constData();
    // isSymLink looks at the link itself, whereas exists() would follow it and report on the
    // target.
    EXPECT_TRUE(QFileInfo(linked).isSymLink());
    EXPECT_EQ(ReadFile(dir.filePath("palettes.xml")), "target");
    EXPECT_EQ(ReadFile(dir.filePath("Tintwise.ini")), "target");
}

// A saving process killed at random moments: the file is always the old or the new complete content,
// and the next start removes what the killed saves left.
TEST(AtomicSave, KilledSavesNeverTearTheFileAndLeaveNothingAfterTheNextStart)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("palettes.xml");
    // The two contents differ in both letter and length, so a cut-off file or a mix of the two
    // equals neither.
    const QByteArray contents[] = {QByteArray(300 * 1024, 'a'), QByteArray(200 * 1024, 'b')};
    SaveFileAtomically(path, contents[0]);
    int interrupted = 0;
    for (int round = 0; round < 150; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child saves without end until it is killed. On an error it leaves through _exit,
            // which skips destructors, so the child's copy of QTemporaryDir cannot delete the
            // folder the parent still uses.
            for (int i = 0;; ++i) {
                try {
                    SaveFileAtomically(path, contents[i % 2]);
                } catch (...) {
                    ::_exit(1);
                }
            }
        }
        ::usleep(QRandomGenerator::global()->bounded(1000, 20000));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child that left through _exit(1) did not die from a signal, so a save that threw is
        // reported here rather than passing as a kill.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child failed";
        const QByteArray now = ReadFile(path);
        ASSERT_TRUE(now == contents[0] || now == contents[1]) << "torn file of " << now.size() << " bytes";
        // Counts the rounds in which the kill left a temporary file; if there were none, the test
        // would have proved nothing about interrupted saves.
        interrupted += Leftovers(dir.path()).isEmpty() ? 0 : 1;
        // This must come after waitpid, since the temporary file carries the child's process
        // number and is removed only once that process is gone.
        tw::ReclaimTemporaryFiles(dir.path(), {"palettes.xml", "Tintwise.ini"});
        ASSERT_EQ(Leftovers(dir.path()), QStringList());
    }
    // The kills did land in the middle of saves.
    EXPECT_GT(interrupted, 0);
}

} // namespace
