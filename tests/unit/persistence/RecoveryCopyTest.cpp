#include "persistence/RecoveryCopy.h"
#include "FileHelpers.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using twtest::Entries;
using twtest::ReadFile;
using twtest::TFailingFileSystem;
using twtest::WriteFile;

namespace {

const QDateTime kWhen(QDate(2026, 12, 18), QTime(10, 53, 22));

// A new file every time, beside the palettes, never over anything: a name that is taken, by a file or by
// a link that points elsewhere, is passed over and what it holds is untouched.
TEST(RecoveryCopy, IsANewFileBesideThePalettesNeverOverAnything)
{
    QTemporaryDir dir;
    const QString palettes = dir.filePath("palettes.xml");
    const QString first = tw::WriteRecoveryCopy(palettes, "<Palettes>one</Palettes>\r\n", kWhen);
    EXPECT_EQ(first, dir.filePath("palettes.recovered-20261218-105322.xml"));
    EXPECT_EQ(ReadFile(first), "<Palettes>one</Palettes>\r\n");

    const QString elsewhere = dir.filePath("elsewhere");
    WriteFile(elsewhere, "not yours");
    ASSERT_TRUE(QFile::link(elsewhere, dir.filePath("palettes.recovered-20261218-105322-2.xml")));
    const QString third = tw::WriteRecoveryCopy(palettes, "<Palettes>two</Palettes>\r\n", kWhen);
    EXPECT_EQ(third, dir.filePath("palettes.recovered-20261218-105322-3.xml"));
    EXPECT_EQ(ReadFile(third), "<Palettes>two</Palettes>\r\n");
    EXPECT_EQ(ReadFile(first), "<Palettes>one</Palettes>\r\n");
    EXPECT_EQ(ReadFile(elsewhere), "not yours");
}

TEST(RecoveryCopy, AFailureThrowsAndLeavesNoFile)
{
    QTemporaryDir dir;
    EXPECT_THROW(tw::WriteRecoveryCopy(dir.filePath("gone/palettes.xml"), "x", kWhen), tw::EFileError);
    EXPECT_THROW(tw::WriteRecoveryCopy(dir.filePath("palettes.xml"), QByteArray(4096, 'x'), kWhen,
                                       TFailingFileSystem(TFailingFileSystem::TStep::Write)),
                 tw::EFileError);
    EXPECT_TRUE(Entries(dir.path()).isEmpty()) << Entries(dir.path()).join(' ').toStdString();
}

} // namespace
