// The desktop portal client against a fake portal on a private session bus (a dbus-daemon of the test's
// own): a screenshot that answers, refuses, stays silent or is missing, the desktop's own picker as the
// fallback, and a cancel while waiting.
#include "platform/DesktopPortal.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace tw;

namespace {

const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");

// How the fake answers one method.
enum class TAnswer { Reply, Refuse, Cancel, Silent, Missing };

// Serves Screenshot, PickColor and Request.Close under /org/freedesktop/portal/desktop, and records
// what it was asked.
class FakePortal : public QDBusVirtualObject {
public:
    explicit FakePortal(QDBusConnection bus) : FBus(std::move(bus)) {}

    TAnswer Screenshot = TAnswer::Reply;
    TAnswer PickColor = TAnswer::Reply;
    QString Uri;                      // what a screenshot answers with
    double Color[3] = {0.2, 0.4, 0.6}; // what PickColor answers with
    QStringList Calls;                // "Screenshot", "PickColor", "Close <path>"
    QVariantMap ScreenshotOptions;
    QString ParentWindow;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QString member = message.member();
        if (message.interface() == QStringLiteral("org.freedesktop.portal.Request") &&
            member == QStringLiteral("Close")) {
            Calls << QStringLiteral("Close ") + message.path();
            connection.send(message.createReply());
            return true;
        }
        if (member != QStringLiteral("Screenshot") && member != QStringLiteral("PickColor"))
            return false;
        Calls << member;
        const bool shot = member == QStringLiteral("Screenshot");
        const TAnswer answer = shot ? Screenshot : PickColor;
        if (answer == TAnswer::Missing) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                                     QStringLiteral("no such method")));
            return true;
        }
        const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().value(1));
        if (shot) {
            ScreenshotOptions = options;
            ParentWindow = message.arguments().value(0).toString();
        }
        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString path = kPortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') +
                             options.value(QStringLiteral("handle_token")).toString();
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(path))));
        if (answer == TAnswer::Silent)
            return true;
        QVariantMap results;
        uint response = answer == TAnswer::Refuse ? 2 : answer == TAnswer::Cancel ? 1 : 0;
        if (response == 0 && shot)
            results.insert(QStringLiteral("uri"), Uri);
        if (response == 0 && !shot) {
            QDBusArgument color;
            color.beginStructure();
            color << Color[0] << Color[1] << Color[2];
            color.endStructure();
            results.insert(QStringLiteral("color"), QVariant::fromValue(color));
        }
        // As a portal does: the answer comes later, once the user or the desktop has decided.
        QTimer::singleShot(10, [bus = FBus, path, response, results] {
            QDBusMessage signal = QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.portal.Request"),
                                                             QStringLiteral("Response"));
            signal << response << results;
            bus.send(signal);
        });
        return true;
    }

private:
    QDBusConnection FBus;
};

class DesktopPortalTest : public ::testing::Test {
protected:
    QProcess Daemon;
    QTemporaryDir Dir;
    QString Address;
    std::unique_ptr<FakePortal> Portal;
    std::optional<TDesktopShot> Shot;
    std::unique_ptr<TDesktopPortal> Client;

    void SetUp() override
    {
        // No service directories: nothing on this bus is started on demand (not the machine's own portal).
        QFile config(Dir.filePath(QStringLiteral("bus.conf")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write("<busconfig><type>session</type><listen>unix:dir=" + Dir.path().toUtf8() +
                     "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" "
                     "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                     "</busconfig>\n");
        config.close();
        Daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config.fileName(),
                                                    QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        ASSERT_TRUE(Daemon.waitForStarted()) << "dbus-daemon did not start";
        ASSERT_TRUE(Daemon.waitForReadyRead(10000));
        Address = QString::fromLatin1(Daemon.readLine()).trimmed();
        ASSERT_FALSE(Address.isEmpty());
        QDBusConnection portalBus = QDBusConnection::connectToBus(Address, QStringLiteral("portal"));
        ASSERT_TRUE(portalBus.isConnected());
        Portal = std::make_unique<FakePortal>(portalBus);
        QDBusConnection clientBus = QDBusConnection::connectToBus(Address, QStringLiteral("client"));
        ASSERT_TRUE(clientBus.isConnected());
        Client = std::make_unique<TDesktopPortal>(clientBus);
        Client->ScreenshotTimeout = std::chrono::milliseconds(300);
        Client->Desktop = QRect(0, 0, 40, 30);
    }

    void TearDown() override
    {
        Client.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
        Daemon.terminate();
        Daemon.waitForFinished();
    }

    // Serves the portal: the well-known name and the object, as xdg-desktop-portal does.
    void Serve()
    {
        QDBusConnection bus(QStringLiteral("portal"));
        ASSERT_TRUE(bus.registerVirtualObject(kPortalPath, Portal.get(), QDBusConnection::SubPath));
        ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }

    QString WriteImage(const QString& name)
    {
        QImage image(80, 60, QImage::Format_RGB32); // twice the desktop: a scale of 2
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(x, y, 200));
        const QString path = Dir.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    void Take()
    {
        Shot.reset();
        Client->TakeShot([this](const TDesktopShot& s) { Shot = s; });
    }
    bool Answered(int ms = 5000) { return QTest::qWaitFor([this] { return Shot.has_value(); }, ms); }
};

TEST_F(DesktopPortalTest, AScreenshotIsReadFromItsFileWhichIsThenDeleted)
{
    Serve();
    const QString path = WriteImage(QStringLiteral("shot.png"));
    Portal->Uri = QUrl::fromLocalFile(path).toString();
    Client->ParentWindow = QStringLiteral("x11:1c00007");
    Take();
    ASSERT_TRUE(Answered());
    ASSERT_EQ(Shot->Result, TDesktopShot::TResult::Image);
    EXPECT_EQ(Shot->Image.size(), QSize(80, 60));
    EXPECT_EQ(Shot->Image.pixel(13, 7), qRgb(13, 7, 200));
    EXPECT_EQ(Shot->Desktop, QRect(0, 0, 40, 30));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(Portal->Calls, QStringList{QStringLiteral("Screenshot")});
    EXPECT_EQ(Portal->ScreenshotOptions.value(QStringLiteral("interactive")), QVariant(false));
    EXPECT_EQ(Portal->ParentWindow, QStringLiteral("x11:1c00007"));
    EXPECT_FALSE(Client->Busy());
}

// Refused, unanswered, unusable or missing, the screenshot gives way to the desktop's own picker.
TEST_F(DesktopPortalTest, WithoutAScreenshotTheDesktopsPickerChooses)
{
    struct Case {
        const char* Name;
        TAnswer Screenshot;
        QString Uri;
        bool Closed; // the unanswered request is closed
    };
    const QString kept = WriteImage(QStringLiteral("not-ours.png"));
    const Case cases[] = {
        {"refused", TAnswer::Refuse, {}, false},
        {"cancelled by the user", TAnswer::Cancel, {}, false},
        {"silent", TAnswer::Silent, {}, true},
        {"missing", TAnswer::Missing, {}, false},
        {"not a local file", TAnswer::Reply, QStringLiteral("https://example.org/shot.png"), false},
        {"a file that is not there", TAnswer::Reply, QUrl::fromLocalFile(Dir.filePath("gone.png")).toString(),
         false},
    };
    Serve();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Portal->Calls.clear();
        Portal->Screenshot = c.Screenshot;
        Portal->Uri = c.Uri;
        Take();
        ASSERT_TRUE(Answered());
        EXPECT_EQ(Shot->Result, TDesktopShot::TResult::Color);
        EXPECT_EQ(Shot->Color, RGB(51, 102, 153));
        EXPECT_FALSE(Shot->Message.isEmpty());
        QStringList calls{QStringLiteral("Screenshot"), QStringLiteral("PickColor")};
        if (c.Closed)
            calls.insert(1, QStringLiteral("Close ") + kPortalPath + QStringLiteral("/request/"));
        ASSERT_EQ(Portal->Calls.size(), calls.size()) << Portal->Calls.join(u',').toStdString();
        for (int i = 0; i < calls.size(); ++i)
            EXPECT_TRUE(Portal->Calls[i].startsWith(calls[i])) << Portal->Calls[i].toStdString();
    }
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_TRUE(Shot->Message.contains(QStringLiteral("permission")) ||
                Shot->Message.contains(QStringLiteral("screenshot")));
}

TEST_F(DesktopPortalTest, ThePickersOwnAnswersAndNoPortalAtAll)
{
    Serve();
    Portal->Screenshot = TAnswer::Refuse;
    Portal->PickColor = TAnswer::Cancel;
    Take();
    ASSERT_TRUE(Answered());
    EXPECT_EQ(Shot->Result, TDesktopShot::TResult::Cancelled);

    Portal->PickColor = TAnswer::Missing;
    Portal->Screenshot = TAnswer::Missing;
    Take();
    ASSERT_TRUE(Answered());
    EXPECT_EQ(Shot->Result, TDesktopShot::TResult::Failed);
    EXPECT_TRUE(Shot->Message.contains(QStringLiteral("org.freedesktop.portal.Screenshot")))
        << Shot->Message.toStdString();
}

TEST_F(DesktopPortalTest, NoServiceOnTheBusNamesWhatIsMissing)
{
    Take();
    ASSERT_TRUE(Answered());
    EXPECT_EQ(Shot->Result, TDesktopShot::TResult::Failed);
    EXPECT_TRUE(Shot->Message.contains(QStringLiteral("org.freedesktop.portal.Desktop")))
        << Shot->Message.toStdString();
    EXPECT_TRUE(Shot->Message.contains(QStringLiteral("ServiceUnknown"))) << Shot->Message.toStdString();
}

TEST_F(DesktopPortalTest, ACancelWhileWaitingClosesTheRequestAndAnswersNothing)
{
    Serve();
    Portal->Screenshot = TAnswer::Silent;
    Take();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Portal->Calls.isEmpty(); }, 5000));
    Client->Cancel();
    EXPECT_FALSE(Client->Busy());
    ASSERT_TRUE(QTest::qWaitFor([this] { return Portal->Calls.size() == 2; }, 5000));
    EXPECT_TRUE(Portal->Calls[1].startsWith(QStringLiteral("Close ")));
    // Past the time a silent screenshot is given up: still nothing.
    QTest::qWait(500);
    EXPECT_FALSE(Shot.has_value());
    EXPECT_EQ(Portal->Calls.size(), 2);
}

} // namespace
