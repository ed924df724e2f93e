// The desktop portal client against a fake portal on a private session bus (a dbus-daemon of the test's
// own): a screenshot that answers, refuses, stays silent or is missing, the desktop's own picker as the
// fallback, a cancel while waiting, and a global shortcut bound, pressed, refused or not offered; another
// program that answers in the portal's place, a request that times out, and the portal's name changing hands.
#include "platform/DesktopPortal.h"
#include "platform/PortalRequest.h"
#include "support/PrivateBus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVirtualObject>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

using namespace tw;
using namespace tw::test;

// A shortcut as GlobalShortcuts passes it, (sa{sv}).
struct TShortcut {
    QString Id;
    QVariantMap Properties;
};
Q_DECLARE_METATYPE(TShortcut)

QDBusArgument& operator<<(QDBusArgument& arg, const TShortcut& s)
{
    arg.beginStructure();
    arg << s.Id << s.Properties;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, TShortcut& s)
{
    arg.beginStructure();
    arg >> s.Id >> s.Properties;
    arg.endStructure();
    return arg;
}

namespace {

const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalName = QStringLiteral("org.freedesktop.portal.Desktop");

// How the fake answers one method.
enum class TAnswer { Reply, Refuse, Cancel, Silent, Missing };

// Serves Screenshot, PickColor, GlobalShortcuts and Request.Close and Session.Close under
// /org/freedesktop/portal/desktop, and records what it was asked.
class FakePortal : public QDBusVirtualObject {
public:
    explicit FakePortal(QDBusConnection bus) : FBus(std::move(bus))
    {
        qDBusRegisterMetaType<TShortcut>();
        qDBusRegisterMetaType<QList<TShortcut>>();
    }

    bool HasShortcuts = true;       // whether GlobalShortcuts is offered at all
    TAnswer Bind = TAnswer::Reply;  // how BindShortcuts answers
    QString BoundId;                // the id a bind answers with; the one asked for when empty
    QList<TShortcut> BindRequested; // what the last BindShortcuts asked for
    QString Session;                // the session CreateSession made

    // The desktop's key press, as the portal signals it.
    void Activate(const QString& session, const QString& id)
    {
        QDBusMessage signal =
            QDBusMessage::createSignal(kPortalPath, QStringLiteral("org.freedesktop.portal.GlobalShortcuts"),
                                       QStringLiteral("Activated"));
        signal << QVariant::fromValue(QDBusObjectPath(session)) << id << qulonglong(1234) << QVariantMap();
        FBus.send(signal);
    }

    TAnswer Screenshot = TAnswer::Reply;
    TAnswer PickColor = TAnswer::Reply;
    QString Uri;                       // what a screenshot answers with
    double Color[3] = {0.2, 0.4, 0.6}; // what PickColor answers with
    QStringList Calls;                 // "Screenshot", "PickColor", "Close <path>"
    QVariantMap ScreenshotOptions;
    QString ParentWindow;
    QStringList Tokens;    // every handle_token a Screenshot or PickColor was sent with
    bool OwnPaths = false; // answers on a request path of its own choosing
    int AnswerDelay = 10;  // ms before a Response
    // Runs when a Screenshot or PickColor has been answered with its request path.
    std::function<void(const QString& predicted, const QString& path)> Called;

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
        if (message.interface() == QStringLiteral("org.freedesktop.portal.Session") &&
            member == QStringLiteral("Close")) {
            Calls << QStringLiteral("Close ") + message.path();
            connection.send(message.createReply());
            return true;
        }
        if (message.interface() == QStringLiteral("org.freedesktop.DBus.Properties") &&
            member == QStringLiteral("Get")) {
            const QStringList args{message.arguments().value(0).toString(),
                                   message.arguments().value(1).toString()};
            if (HasShortcuts && args == QStringList{QStringLiteral("org.freedesktop.portal.GlobalShortcuts"),
                                                    QStringLiteral("version")})
                connection.send(message.createReply(QVariant::fromValue(QDBusVariant(uint(1)))));
            else
                connection.send(
                    message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                                             QStringLiteral("no such property")));
            return true;
        }
        if (message.interface() == QStringLiteral("org.freedesktop.portal.GlobalShortcuts"))
            return Shortcut(message, connection);
        if (member != QStringLiteral("Screenshot") && member != QStringLiteral("PickColor"))
            return false;
        Calls << member;
        const bool shot = member == QStringLiteral("Screenshot");
        const TAnswer answer = shot ? Screenshot : PickColor;
        if (answer == TAnswer::Missing) {
            connection.send(
                message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                         QStringLiteral("no such method")));
            return true;
        }
        const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().value(1));
        if (shot) {
            ScreenshotOptions = options;
            ParentWindow = message.arguments().value(0).toString();
        }
        const QString token = options.value(QStringLiteral("handle_token")).toString();
        Tokens << token;
        const QString predicted = PathOf(message, QStringLiteral("request"), token);
        // An older portal names the request itself.
        const QString path =
            OwnPaths ? kPortalPath + QStringLiteral("/request/old%1").arg(Tokens.size()) : predicted;
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(path))));
        if (Called)
            Called(predicted, path);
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
        Respond(path, response, results);
        return true;
    }

private:
    QDBusConnection FBus;

    static QString PathOf(const QDBusMessage& message, const QString& kind, const QString& token)
    {
        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        return kPortalPath + QLatin1Char('/') + kind + QLatin1Char('/') + sender + QLatin1Char('/') + token;
    }

    void Respond(const QString& path, uint response, const QVariantMap& results)
    {
        QTimer::singleShot(AnswerDelay, [bus = FBus, path, response, results] {
            QDBusMessage signal = QDBusMessage::createSignal(
                path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
            signal << response << results;
            bus.send(signal);
        });
    }

    bool Shortcut(const QDBusMessage& message, const QDBusConnection& connection)
    {
        const QString member = message.member();
        if (!HasShortcuts ||
            (member != QStringLiteral("CreateSession") && member != QStringLiteral("BindShortcuts")))
            return false;
        Calls << member;
        const bool create = member == QStringLiteral("CreateSession");
        const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().value(create ? 0 : 3));
        const QString path =
            PathOf(message, QStringLiteral("request"), options.value("handle_token").toString());
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(path))));
        if (create) {
            Session =
                PathOf(message, QStringLiteral("session"), options.value("session_handle_token").toString());
            Respond(path, 0,
                    {{QStringLiteral("session_handle"), QVariant::fromValue(QDBusObjectPath(Session))}});
            return true;
        }
        BindRequested = qdbus_cast<QList<TShortcut>>(message.arguments().value(1));
        if (message.arguments().value(0).value<QDBusObjectPath>().path() != Session)
            BindRequested.clear();
        if (Bind == TAnswer::Silent)
            return true;
        QList<TShortcut> bound;
        for (const TShortcut& s : BindRequested)
            bound.append(
                {BoundId.isEmpty() ? s.Id : BoundId, {{QStringLiteral("trigger_description"), "x"}}});
        Respond(path,
                Bind == TAnswer::Refuse   ? 2
                : Bind == TAnswer::Cancel ? 1
                                          : 0,
                {{QStringLiteral("shortcuts"), QVariant::fromValue(bound)}});
        return true;
    }
};

class DesktopPortalTest : public ::testing::Test {
protected:
    TPrivateBus Bus;
    QTemporaryDir Dir;
    QString Address;
    std::unique_ptr<FakePortal> Portal;
    std::optional<TDesktopShot> Shot;
    std::unique_ptr<TDesktopPortal> Client;

    void SetUp() override
    {
        Address = Bus.Start();
        ASSERT_FALSE(Address.isEmpty()) << Bus.Failure().toStdString();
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
        for (const char* name : {"client", "portal", "impostor"})
            QDBusConnection::disconnectFromBus(QString::fromLatin1(name));
    }

    // Serves the portal: the well-known name and the object, as xdg-desktop-portal does. Another program
    // may take the name over.
    void Serve()
    {
        QDBusConnection bus(QStringLiteral("portal"));
        ASSERT_TRUE(bus.registerVirtualObject(kPortalPath, Portal.get(), QDBusConnection::SubPath));
        ClaimName(bus);
    }
    // Takes the portal's name, from whoever holds it when `replace`; the next owner may take it over.
    static void ClaimName(const QDBusConnection& bus, bool replace = false)
    {
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
            bus.interface()->registerService(kPortalName,
                                             replace ? QDBusConnectionInterface::ReplaceExistingService
                                                     : QDBusConnectionInterface::DontQueueService,
                                             QDBusConnectionInterface::AllowReplacement);
        ASSERT_TRUE(reply.isValid()) << reply.error().message().toStdString();
        ASSERT_EQ(reply.value(), QDBusConnectionInterface::ServiceRegistered);
    }

    // Another program on the same bus.
    QDBusConnection Impostor()
    {
        QDBusConnection bus = QDBusConnection::connectToBus(Address, QStringLiteral("impostor"));
        EXPECT_TRUE(bus.isConnected());
        return bus;
    }

    QString WriteImage(const QString& name, int blue = 200)
    {
        QImage image(80, 60, QImage::Format_RGB32); // twice the desktop: a scale of 2
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(x, y, blue));
        const QString path = Dir.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    void Take()
    {
        Shot.reset();
        Client->TakeShot([this](const TDesktopShot& s) { Shot = s; });
    }
    bool Answered(int ms = 5000)
    {
        return QTest::qWaitFor([this] { return Shot.has_value(); }, ms);
    }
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

// Anyone on the bus can send a Response that looks like the portal's, and before it: only the portal's
// answer counts, and only the file it named is deleted. The impostor answers on the path the request
// was predicted to have and on the one the portal chose, to everyone and to the client alone.
TEST_F(DesktopPortalTest, OnlyThePortalsAnswerIsTaken)
{
    struct Case {
        const char* Name;
        bool OwnPaths; // the portal names the request itself, as older ones do
        bool Targeted; // the impostor's signal is addressed to the client
    };
    const Case cases[] = {
        {"predicted path, broadcast", false, false},
        {"predicted path, to the client", false, true},
        {"portal's own path, broadcast", true, false},
        {"portal's own path, to the client", true, true},
    };
    Serve();
    QDBusConnection impostor = Impostor();
    const QString client = QDBusConnection(QStringLiteral("client")).baseService();
    const QString bait = WriteImage(QStringLiteral("bait.png"), 50);
    const QString baitUri = QUrl::fromLocalFile(bait).toString();
    int sent = 0;
    bool targeted = false;
    Portal->Called = [&](const QString& predicted, const QString& path) {
        for (const QString& p : {predicted, path}) {
            QDBusMessage signal =
                targeted
                    ? QDBusMessage::createTargetedSignal(client, p,
                                                         QStringLiteral("org.freedesktop.portal.Request"),
                                                         QStringLiteral("Response"))
                    : QDBusMessage::createSignal(p, QStringLiteral("org.freedesktop.portal.Request"),
                                                 QStringLiteral("Response"));
            signal << uint(0) << QVariantMap{{QStringLiteral("uri"), baitUri}};
            EXPECT_TRUE(impostor.send(signal));
            ++sent;
        }
    };
    Portal->AnswerDelay = 300;
    Client->ScreenshotTimeout = std::chrono::milliseconds(10000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Portal->OwnPaths = c.OwnPaths;
        targeted = c.Targeted;
        const QString genuine = WriteImage(QStringLiteral("genuine.png"));
        Portal->Uri = QUrl::fromLocalFile(genuine).toString();
        Take();
        ASSERT_TRUE(Answered(10000));
        ASSERT_EQ(Shot->Result, TDesktopShot::TResult::Image) << Shot->Message.toStdString();
        EXPECT_EQ(Shot->Image.pixel(13, 7), qRgb(13, 7, 200));
        EXPECT_TRUE(QFile::exists(bait));
        EXPECT_FALSE(QFile::exists(genuine));
    }
    EXPECT_EQ(sent, 8);
    // Every request had a token of its own, too long to guess.
    ASSERT_EQ(Portal->Tokens.size(), 4);
    EXPECT_EQ(QSet<QString>(Portal->Tokens.begin(), Portal->Tokens.end()).size(), 4);
    for (const QString& token : Portal->Tokens) {
        const QString hex = token.section(QLatin1Char('_'), -1);
        EXPECT_GE(hex.size(), 32) << token.toStdString();
        bool ok = false;
        hex.left(8).toUInt(&ok, 16);
        EXPECT_TRUE(ok) << token.toStdString();
    }
}

// A request nobody answers in time ends: the portal is asked to close it, `done` hears so once, and the
// object is gone.
TEST_F(DesktopPortalTest, ARequestThatTimesOutClosesAndFreesItself)
{
    Serve();
    Portal->Screenshot = TAnswer::Silent;
    QPointer<TPortalRequest> request = new TPortalRequest(
        QDBusConnection(QStringLiteral("client")), QStringLiteral("org.freedesktop.portal.Screenshot"),
        QStringLiteral("Screenshot"), {QString()}, {}, std::chrono::milliseconds(300));
    std::vector<TPortalRequest::TEnd> ends;
    request->Start([&](const TPortalRequest::TOutcome& o) { ends.push_back(o.End); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ends.empty(); }, 10000));
    EXPECT_EQ(ends, std::vector{TPortalRequest::TEnd::TimedOut});
    ASSERT_EQ(Portal->Tokens.size(), 1);
    const QString path = TPortalRequest::ObjectPath(QDBusConnection(QStringLiteral("client")),
                                                    QStringLiteral("request"), Portal->Tokens[0]);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return Portal->Calls.contains(QStringLiteral("Close ") + path); }, 5000))
        << Portal->Calls.join(u',').toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return request.isNull(); }, 5000));
    EXPECT_EQ(ends.size(), 1u);
}

// The name changing hands while a request waits ends it: the request was the old owner's, so the new
// owner's answer is not taken, and the old owner is asked to close it.
TEST_F(DesktopPortalTest, ThePortalsNameChangingHandsEndsTheRequest)
{
    struct Case {
        const char* Name;
        bool Replaced; // another program takes the name; otherwise the portal gives it up
    };
    const Case cases[] = {{"released", false}, {"taken over", true}};
    Serve();
    QDBusConnection other = Impostor();
    Portal->Screenshot = TAnswer::Silent;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Portal->Calls.clear();
        Portal->Tokens.clear();
        std::vector<TPortalRequest::TOutcome> outcomes;
        QPointer<TPortalRequest> request = new TPortalRequest(
            QDBusConnection(QStringLiteral("client")), QStringLiteral("org.freedesktop.portal.Screenshot"),
            QStringLiteral("Screenshot"), {QString()}, {}, std::chrono::milliseconds(20000));
        request->Start([&](const TPortalRequest::TOutcome& o) { outcomes.push_back(o); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Portal->Tokens.isEmpty(); }, 10000));
        const QString path = TPortalRequest::ObjectPath(QDBusConnection(QStringLiteral("client")),
                                                        QStringLiteral("request"), Portal->Tokens[0]);
        QDBusConnection portal(QStringLiteral("portal"));
        if (c.Replaced) {
            ClaimName(other, true);
        } else {
            ASSERT_TRUE(portal.unregisterService(kPortalName));
        }
        if (c.Replaced) {
            // The new owner answers on the old request's path.
            QDBusMessage signal = QDBusMessage::createSignal(
                path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
            signal << uint(0) << QVariantMap();
            other.send(signal);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !outcomes.empty(); }, 5000));
        EXPECT_EQ(outcomes[0].End, TPortalRequest::TEnd::OwnerGone);
        EXPECT_EQ(outcomes[0].Owner, portal.baseService());
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return Portal->Calls.contains(QStringLiteral("Close ") + path); }, 5000))
            << Portal->Calls.join(u',').toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return request.isNull(); }, 5000));
        EXPECT_EQ(outcomes.size(), 1u);
        // The name back with the portal for the next case.
        if (c.Replaced) {
            ASSERT_TRUE(other.unregisterService(kPortalName));
        }
        ClaimName(portal);
    }
}

// The key as the portal writes a trigger; a key it has no name for is not sent at all.
TEST(PortalShortcut, TriggerSyntax)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Ctrl+Alt+P", "CTRL+ALT+p"},
        {"Shift+Meta+F5", "SHIFT+LOGO+F5"},
        {"Alt+7", "ALT+7"},
        {"Print", "Print"},
        {"Ctrl+,", ""},
        {"Ctrl+A, B", ""},
    };
    for (const auto& [key, trigger] : cases)
        EXPECT_EQ(TPortalShortcut::Trigger(QKeySequence(QString::fromLatin1(key))),
                  QString::fromLatin1(trigger))
            << key;
}

class PortalShortcutTest : public DesktopPortalTest {
protected:
    std::unique_ptr<TPortalShortcut> Shortcut;
    int Pressed = 0;
    QStringList Refusals;

    void SetUp() override
    {
        DesktopPortalTest::SetUp();
        Shortcut = std::make_unique<TPortalShortcut>(QDBusConnection(QStringLiteral("client")));
    }
    void TearDown() override
    {
        Shortcut.reset();
        DesktopPortalTest::TearDown();
    }
    void Bind()
    {
        Shortcut->Bind(
            QKeySequence(QStringLiteral("Ctrl+Alt+P")), [this] { ++Pressed; },
            [this](const QString& why) { Refusals << why; });
    }
};

TEST_F(PortalShortcutTest, ABoundKeyStartsOnItsOwnActivationUntilUnbound)
{
    Serve();
    Bind();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Shortcut->Bound(); }, 5000))
        << Portal->Calls.join(u',').toStdString();
    EXPECT_EQ(Portal->Calls, (QStringList{QStringLiteral("CreateSession"), QStringLiteral("BindShortcuts")}));
    ASSERT_EQ(Portal->BindRequested.size(), 1);
    EXPECT_EQ(Portal->BindRequested[0].Properties.value(QStringLiteral("preferred_trigger")),
              QVariant(QStringLiteral("CTRL+ALT+p")));
    EXPECT_FALSE(
        Portal->BindRequested[0].Properties.value(QStringLiteral("description")).toString().isEmpty());

    // The same activation from another program, to everyone or to the client alone, is not the portal's.
    QDBusConnection impostor = Impostor();
    for (bool targeted : {false, true}) {
        const QString interface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
        QDBusMessage signal =
            targeted
                ? QDBusMessage::createTargetedSignal(QDBusConnection(QStringLiteral("client")).baseService(),
                                                     kPortalPath, interface, QStringLiteral("Activated"))
                : QDBusMessage::createSignal(kPortalPath, interface, QStringLiteral("Activated"));
        signal << QVariant::fromValue(QDBusObjectPath(Portal->Session)) << Portal->BindRequested[0].Id
               << qulonglong(1) << QVariantMap();
        EXPECT_TRUE(impostor.send(signal));
    }
    QTest::qWait(200);
    EXPECT_EQ(Pressed, 0);

    // Another shortcut id, or another session's activation, is not ours; signals arrive in order.
    Portal->Activate(Portal->Session, QStringLiteral("other"));
    Portal->Activate(Portal->Session + QStringLiteral("x"), Portal->BindRequested[0].Id);
    Portal->Activate(Portal->Session, Portal->BindRequested[0].Id);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Pressed > 0; }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(Pressed, 1);
    EXPECT_TRUE(Refusals.isEmpty());

    Shortcut->Unbind();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Portal->Calls.size() == 3; }, 5000));
    EXPECT_EQ(Portal->Calls[2], QStringLiteral("Close ") + Portal->Session);
    Portal->Activate(Portal->Session, Portal->BindRequested[0].Id);
    QTest::qWait(200);
    EXPECT_EQ(Pressed, 1);
}

// Refused, declined, bound under another id, not offered by the portal, or no portal at all: a message
// naming the key, and nothing left open.
TEST_F(PortalShortcutTest, ARefusalOrAMissingPortalIsToldOnce)
{
    struct Case {
        const char* Name;
        bool Serve;
        bool HasShortcuts;
        TAnswer Bind;
        QString BoundId;
        const char* Says;
    };
    const Case cases[] = {
        {"no portal", false, true, TAnswer::Reply, {}, "offers no global shortcuts"},
        {"refused", true, true, TAnswer::Refuse, {}, "another program"},
        {"cancelled", true, true, TAnswer::Cancel, {}, "cancelled"},
        {"bound under another id", true, true, TAnswer::Reply, QStringLiteral("other"), "did not bind"},
        {"no GlobalShortcuts", true, false, TAnswer::Reply, {}, "offers no global shortcuts"},
    };
    bool served = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Serve && !served) {
            Serve();
            served = true;
        }
        ASSERT_EQ(served, c.Serve) << "the case without a portal comes first";
        Portal->Calls.clear();
        Portal->Session.clear();
        Portal->HasShortcuts = c.HasShortcuts;
        Portal->Bind = c.Bind;
        Portal->BoundId = c.BoundId;
        Refusals.clear();
        Bind();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Refusals.isEmpty(); }, 5000));
        QTest::qWait(50);
        ASSERT_EQ(Refusals.size(), 1);
        EXPECT_TRUE(Refusals[0].contains(QStringLiteral("Ctrl+Alt+P"))) << Refusals[0].toStdString();
        EXPECT_TRUE(Refusals[0].contains(QString::fromLatin1(c.Says))) << Refusals[0].toStdString();
        EXPECT_FALSE(Shortcut->Bound());
        if (!Portal->Session.isEmpty())
            EXPECT_TRUE(QTest::qWaitFor(
                [this] { return Portal->Calls.contains(QStringLiteral("Close ") + Portal->Session); }, 5000))
                << Portal->Calls.join(u',').toStdString();
        else
            EXPECT_FALSE(Portal->Calls.contains(QStringLiteral("CreateSession")));
    }
    EXPECT_EQ(Pressed, 0);
}

// The session lived in the portal that made it: when the name leaves it, the key is gone and the user is
// told once.
TEST_F(PortalShortcutTest, APortalThatGoesAwayTakesTheKeyWithIt)
{
    Serve();
    Bind();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Shortcut->Bound(); }, 5000));
    QDBusConnection impostor = Impostor();
    ClaimName(impostor, true);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Refusals.isEmpty(); }, 5000));
    EXPECT_TRUE(Refusals[0].contains(QStringLiteral("has gone"))) << Refusals[0].toStdString();
    EXPECT_FALSE(Shortcut->Bound());
    QTest::qWait(50);
    EXPECT_EQ(Refusals.size(), 1);
}

// A key replaced while the desktop still decides: the old request is closed and its answer never told.
TEST_F(PortalShortcutTest, ARebindWhileWaitingDropsTheFirstRequest)
{
    Serve();
    Portal->Bind = TAnswer::Silent;
    Bind();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Portal->Calls.size() == 2; }, 5000));
    const QString first = Portal->Session;
    Portal->Bind = TAnswer::Refuse;
    Bind();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Refusals.isEmpty(); }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(Refusals.size(), 1);
    EXPECT_TRUE(Portal->Calls.contains(QStringLiteral("Close ") + first))
        << Portal->Calls.join(u',').toStdString();
    EXPECT_NE(Portal->Session, first);
}

} // namespace
