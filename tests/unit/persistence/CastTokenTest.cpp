// The screen-cast token's file: private from the moment it exists, replaced whole, dropped by an empty
// token; a file that is not plainly the owner's own is not trusted; one claim at a time.
#include "persistence/CastToken.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace tw;

namespace {

mode_t ModeOf(const QString& name)
{
    struct stat st {};
    return ::stat(QFile::encodeName(name).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

void Write(const QString& name, const QByteArray& bytes, mode_t mode)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    ASSERT_EQ(::chmod(QFile::encodeName(name).constData(), mode), 0);
}

TEST(CastTokenTest, TheTokenIsKeptPrivateReplacedWholeAndDroppedByAnEmptyOne)
{
    QTemporaryDir dir;
    TCastToken token(dir.path());
    EXPECT_TRUE(token.Load().isEmpty());
    // Even a file that was readable by others before comes back private.
    Write(token.FileName(), "old\n", 0644);
    token.Save(QStringLiteral("abc-123"));
    EXPECT_EQ(ModeOf(token.FileName()), mode_t(0600));
    EXPECT_EQ(token.Load(), QStringLiteral("abc-123"));
    token.Save(QStringLiteral("next"));
    EXPECT_EQ(token.Load(), QStringLiteral("next"));
    token.Save(QString());
    EXPECT_FALSE(QFile::exists(token.FileName()));
    EXPECT_TRUE(token.Load().isEmpty());
}

TEST(CastTokenTest, AFileOthersCouldReadOrThatHoldsNoTokenIsNotTrusted)
{
    QTemporaryDir dir;
    TCastToken token(dir.path());
    struct TCase {
        const char* Name;
        QByteArray Bytes;
        mode_t Mode;
    };
    for (const TCase& c : {TCase{"readable by the group", "abc\n", 0640}, TCase{"readable by all", "abc\n", 0604},
                           TCase{"a control character", "ab\x01" "c\n", 0600},
                           TCase{"a space inside", "ab c\n", 0600}, TCase{"too long", QByteArray(5000, 'a'), 0600}}) {
        SCOPED_TRACE(c.Name);
        Write(token.FileName(), c.Bytes, c.Mode);
        EXPECT_TRUE(token.Load().isEmpty());
    }
    // A link pointing elsewhere is not followed.
    QFile::remove(token.FileName());
    Write(dir.filePath(QStringLiteral("elsewhere")), "abc\n", 0600);
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("elsewhere")), token.FileName()));
    EXPECT_TRUE(token.Load().isEmpty());
}

TEST(CastTokenTest, OneClaimAtATime)
{
    QTemporaryDir dir;
    auto first = std::make_unique<TCastToken>(dir.path());
    TCastToken second(dir.path());
    EXPECT_TRUE(first->Claim());
    EXPECT_TRUE(first->Claim()) << "claiming again keeps it";
    EXPECT_FALSE(second.Claim());
    first.reset();
    EXPECT_TRUE(second.Claim()) << "the claim goes with its holder";
}

} // namespace
