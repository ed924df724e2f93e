// The screen-cast session against a fake portal on a private bus, whose streams are producers of known
// pixels on a private PipeWire daemon: two monitors of different scales followed by the pointer, the
// restore token kept and spent, the desktop refusing, the user declining, a token the desktop no longer
// honours, a desktop without pointer metadata, and the cast ended from the desktop's side.
#include "platform/ScreenCast.h"
#include "platform/ScreenStream.h"
#include "support/PipeWireProducer.h"
#include "support/PrivateBus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>

#include <memory>
#include <vector>

using namespace tw;
using namespace tw::test;

// A stream as Start describes it, (ua{sv}), and a position or size in it, (ii).
struct TCastStream {
    uint Node = 0;
    QVariantMap Properties;
};
struct TCastPair {
    int A = 0, B = 0;
};
Q_DECLARE_METATYPE(TCastStream)
Q_DECLARE_METATYPE(TCastPair)

QDBusArgument& operator<<(QDBusArgument& arg, const TCastStream& s)
{
    arg.beginStructure();
    arg << s.Node << s.Properties;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, TCastStream& s)
{
    arg.beginStructure();
    arg >> s.Node >> s.Properties;
    arg.endStructure();
    return arg;
}
QDBusArgument& operator<<(QDBusArgument& arg, const TCastPair& p)
{
    arg.beginStructure();
    arg << p.A << p.B;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, TCastPair& p)
{
    arg.beginStructure();
    arg >> p.A >> p.B;
    arg.endStructure();
    return arg;
}

namespace {

const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalName = QStringLiteral("org.freedesktop.portal.Desktop");
constexpr int kCastWait = 8000;
constexpr TProducerLayout kBGRx{"BGRx", SPA_VIDEO_FORMAT_BGRx, TScreenStream::TPixelFormat::BGRx, true};

// Serves the ScreenCast portal's calls as the desktop's portal does, and records what it was asked.
class FakeCastPortal : public QDBusVirtualObject {
public:
    explicit FakeCastPortal(QDBusConnection bus) : FBus(std::move(bus))
    {
        qDBusRegisterMetaType<TCastStream>();
        qDBusRegisterMetaType<QList<TCastStream>>();
        qDBusRegisterMetaType<TCastPair>();
    }

    uint CursorModes = 7;     // hidden, embedded, metadata
    uint StartAnswer = 0;     // Start's response code: 0 shared, 1 the user cancelled, 2 refused
    QString RefusedToken;     // SelectSources refuses this restore token
    QList<TCastStream> Cast;  // what Start shares
    QString PipeWireSocket;   // where OpenPipeWireRemote connects
    QStringList Calls;        // method names, "Close" for a session closed by the program
    QStringList TokensSeen;   // the restore token each SelectSources came with ("" for none)
    int Starts = 0;
    QString Session;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QString member = message.member();
        const QString iface = message.interface();
        if (iface == QStringLiteral("org.freedesktop.DBus.Properties") && member == QStringLiteral("GetAll")) {
            connection.send(message.createReply(QVariant::fromValue(
                QVariantMap{{QStringLiteral("AvailableCursorModes"), CursorModes},
                            {QStringLiteral("AvailableSourceTypes"), uint(3)},
                            {QStringLiteral("version"), uint(4)}})));
            return true;
        }
        if (iface == QStringLiteral("org.freedesktop.portal.Session") && member == QStringLiteral("Close")) {
            Calls << QStringLiteral("Close");
            connection.send(message.createReply());
            return true;
        }
        if (iface == QStringLiteral("org.freedesktop.portal.Request"))
            return connection.send(message.createReply());
        if (iface != QStringLiteral("org.freedesktop.portal.ScreenCast"))
            return false;
        Calls << member;
        if (member == QStringLiteral("OpenPipeWireRemote")) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            const QByteArray path = PipeWireSocket.toLocal8Bit();
            std::memcpy(addr.sun_path, path.constData(), std::size_t(path.size()));
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0)
                ADD_FAILURE() << "cannot reach the PipeWire daemon";
            connection.send(message.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(fd))));
            ::close(fd);
            return true;
        }
        const QVariantList args = message.arguments();
        const QVariantMap options = qdbus_cast<QVariantMap>(args.last());
        const QString request = PathOf(message, QStringLiteral("request"), options.value("handle_token").toString());
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        if (member == QStringLiteral("CreateSession")) {
            Session = PathOf(message, QStringLiteral("session"), options.value("session_handle_token").toString());
            Respond(request, 0, {{QStringLiteral("session_handle"), Session}});
        } else if (member == QStringLiteral("SelectSources")) {
            const QString token = options.value(QStringLiteral("restore_token")).toString();
            TokensSeen << token;
            const bool asked = options.value(QStringLiteral("cursor_mode")).toUInt() == 4 &&
                               options.value(QStringLiteral("types")).toUInt() == 1 &&
                               options.value(QStringLiteral("persist_mode")).toUInt() == 2;
            Respond(request, asked && (token.isEmpty() || token != RefusedToken) ? 0 : 2, {});
        } else if (member == QStringLiteral("Start")) {
            ++Starts;
            QVariantMap results;
            if (StartAnswer == 0) {
                results.insert(QStringLiteral("streams"), QVariant::fromValue(Cast));
                results.insert(QStringLiteral("restore_token"), QStringLiteral("token-%1").arg(Starts));
            }
            Respond(request, StartAnswer, results);
        } else {
            return false;
        }
        return true;
    }

    // The desktop ends the cast (its indicator's stop button).
    void CloseFromDesktop()
    {
        FBus.send(QDBusMessage::createSignal(Session, QStringLiteral("org.freedesktop.portal.Session"),
                                             QStringLiteral("Closed"))
                  << QVariantMap());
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
        QTimer::singleShot(10, [bus = FBus, path, response, results] {
            QDBusMessage signal = QDBusMessage::createSignal(
                path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
            signal << response << results;
            bus.send(signal);
        });
    }
};

TCastStream Monitor(uint node, QPoint pos, QSize size)
{
    return {node,
            {{QStringLiteral("position"), QVariant::fromValue(TCastPair{pos.x(), pos.y()})},
             {QStringLiteral("size"), QVariant::fromValue(TCastPair{size.width(), size.height()})},
             {QStringLiteral("source_type"), uint(1)}}};
}

class ScreenCastTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Daemon = new TPipeWireDaemon(); }
    static void TearDownTestSuite() { delete Daemon; }

    TPrivateBus Bus;
    std::unique_ptr<FakeCastPortal> Portal;
    QString Token; // the token store's content
    int TokenWrites = 0;
    std::unique_ptr<TScreenCast> Cast;

    void SetUp() override
    {
        ASSERT_TRUE(Daemon->Failure().isEmpty()) << Daemon->Failure().toStdString();
        const QString address = Bus.Start();
        ASSERT_FALSE(address.isEmpty()) << Bus.Failure().toStdString();
        QDBusConnection portalBus = QDBusConnection::connectToBus(address, QStringLiteral("portal"));
        Portal = std::make_unique<FakeCastPortal>(portalBus);
        Portal->PipeWireSocket = Daemon->Socket();
        ASSERT_TRUE(portalBus.registerVirtualObject(kPortalPath, Portal.get(), QDBusConnection::SubPath));
        ASSERT_TRUE(portalBus.interface()->registerService(kPortalName).isValid());
    }

    void TearDown() override
    {
        Cast.reset();
        for (const char* name : {"client", "portal"})
            QDBusConnection::disconnectFromBus(QString::fromLatin1(name));
    }

    // The program's side, once the portal has said what it offers.
    void Open(TScreenCast::TState expected = TScreenCast::TState::Idle)
    {
        QDBusConnection client = QDBusConnection::connectToBus(Bus.Address(), QStringLiteral("client"));
        Cast = std::make_unique<TScreenCast>(
            client, TCastTokenStore{[this] { return Token; },
                                    [this](const QString& t) {
                                        Token = t;
                                        ++TokenWrites;
                                    }});
        ASSERT_TRUE(QTest::qWaitFor([&] { return Cast->State() != TScreenCast::TState::Probing; }, kCastWait));
        ASSERT_EQ(Cast->State(), expected) << Cast->Reason().toStdString();
    }

    // Starts the cast and links each producer to the stream reading it, as a session manager would.
    void StartAndLink(const std::vector<TProducer*>& producers)
    {
        Cast->Start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Cast->State() == TScreenCast::TState::Waiting; }, kCastWait))
            << int(Cast->State()) << " " << Cast->Reason().toStdString();
        for (std::size_t i = 0; i < producers.size(); ++i) {
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return Cast->Stream(int(i)) && Cast->Stream(int(i))->NodeId().has_value(); }, kCastWait));
            producers[i]->Link(*Cast->Stream(int(i))->NodeId());
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return producers[i]->Streaming() && Cast->Stream(int(i))->Streaming(); }, kCastWait));
        }
    }

    // Sends until it arrives: the daemon drops the first cycles while a new link settles.
    static void Deliver(TProducer& producer, const TSend& send, const std::function<bool()>& arrived)
    {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                producer.Send(send);
                return QTest::qWaitFor(arrived, 200);
            },
            kCastWait));
    }

    static std::uint32_t NodeOf(TProducer& producer)
    {
        std::optional<std::uint32_t> node;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (node = producer.NodeId()).has_value(); }, kCastWait));
        return node.value_or(0);
    }

    static inline TPipeWireDaemon* Daemon = nullptr;
};

// A pattern colour as a captured pixel reads, alpha aside.
QRgb Rgb(TColor c) { return qRgb(RedByte(c), GreenByte(c), BlueByte(c)) & 0xFFFFFF; }

TColor PixelAt(TScreenCast& cast, QPoint p)
{
    QImage one;
    if (!cast.Capture(QRect(p, QSize(1, 1)), one))
        return TColor(0xFFFFFFFF);
    return RGB(std::uint8_t(qRed(one.pixel(0, 0))), std::uint8_t(qGreen(one.pixel(0, 0))),
               std::uint8_t(qBlue(one.pixel(0, 0))));
}

TEST_F(ScreenCastTest, ThePointerIsFollowedOverTwoMonitorsAndTheirDevicePixelsReadExactly)
{
    TProducer left(kBGRx), right(kBGRx);
    // Left at scale 1 (16 x 8 logical), right at scale 2 (8 x 4 logical, 16 x 8 device pixels): the plane
    // puts the right one at its logical x times the larger scale.
    Portal->Cast = {Monitor(NodeOf(left), {0, 0}, {16, 8}), Monitor(NodeOf(right), {16, 0}, {8, 4})};
    Open();
    StartAndLink({&left, &right});
    Deliver(left, Picture(QPoint(kEdge - 1, 3)), [&] { return Cast->State() == TScreenCast::TState::Live; });
    Deliver(right, Picture(std::nullopt, 5), [&] { return Cast->MonitorRects().size() == 2; });
    EXPECT_EQ(Token, QStringLiteral("token-1")) << "the start's token is kept";
    const QPoint rightOrigin(32, 0);
    EXPECT_EQ(Cast->MonitorRects(), (std::vector<QRect>{QRect(0, 0, 16, 8), QRect(rightOrigin, QSize(16, 8))}));

    struct TCase {
        TProducer* On;
        TProducer* Off;
        QPoint Cursor; // on `On`, in its device pixels
        QPoint Plane;
        int Shift; // which picture `On` holds
    };
    for (const TCase& c : {TCase{&left, &right, {kEdge - 1, 3}, {kEdge - 1, 3}, 0},
                           TCase{&left, &right, {kEdge, 3}, {kEdge, 3}, 0},
                           TCase{&right, &left, {0, 0}, rightOrigin, 5},
                           TCase{&right, &left, {15, 7}, rightOrigin + QPoint(15, 7), 5}}) {
        SCOPED_TRACE(testing::Message() << "pointer at " << c.Plane.x() << "," << c.Plane.y());
        // As the desktop does: the monitor the pointer left says so, the other says where it is.
        c.Off->Send(PointerOnly(std::nullopt));
        Deliver(*c.On, PointerOnly(c.Cursor), [&] { return Cast->Pointer() == c.Plane; });
        EXPECT_FALSE(Cast->PointerOffShared());
        EXPECT_EQ(PixelAt(*Cast, c.Plane), Pattern(c.Cursor.x(), c.Cursor.y(), c.Shift));
    }
    // Near the seam the pointer's image lies on both monitors and both report it: the one whose picture
    // holds the hot spot keeps it.
    left.Send(PointerOnly(QPoint(kWidth + 1, 7)));
    Deliver(right, PointerOnly(QPoint(15, 7)), [&] { return Cast->Pointer() == rightOrigin + QPoint(15, 7); });
    QTest::qWait(100);
    EXPECT_EQ(Cast->Pointer(), rightOrigin + QPoint(15, 7));
    // Past the monitor's edge the block is black, even where another monitor lies in the plane.
    QImage block;
    ASSERT_TRUE(Cast->Capture(QRect(rightOrigin + QPoint(14, 6), QSize(4, 4)), block));
    EXPECT_EQ(block.pixel(1, 1) & 0xFFFFFF, Rgb(Pattern(15, 7, 5)));
    EXPECT_EQ(block.pixel(2, 2) & 0xFFFFFF, 0u);

    // The pointer leaves for a monitor the user did not share.
    Deliver(right, PointerOnly(std::nullopt), [&] { return Cast->PointerOffShared(); });
    EXPECT_FALSE(Cast->Pointer());

    // A pick's still image: both monitors at their places in the plane, device pixels one to one.
    TDesktopShot shot;
    ASSERT_TRUE(Cast->Shot(shot));
    EXPECT_EQ(shot.Desktop, QRect(0, 0, 48, 8));
    EXPECT_EQ(shot.Image.pixel(kEdge, 3) & 0xFFFFFF, Rgb(Pattern(kEdge, 3)));
    EXPECT_EQ(shot.Image.pixel(32 + 15, 7) & 0xFFFFFF, Rgb(Pattern(15, 7, 5)));
    EXPECT_EQ(shot.Image.pixel(20, 3) & 0xFFFFFF, 0u) << "between the monitors lies nothing";
}

TEST_F(ScreenCastTest, EachStartSpendsTheKeptTokenAndKeepsTheNextOne)
{
    TProducer screen(kBGRx);
    Portal->Cast = {Monitor(NodeOf(screen), {0, 0}, {16, 8})};
    Open();
    StartAndLink({&screen});
    EXPECT_EQ(Token, QStringLiteral("token-1"));
    // Minimised: the session closes, and comes back with the token (no dialog on a real desktop).
    Cast->Pause();
    EXPECT_EQ(Cast->State(), TScreenCast::TState::Paused);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Portal->Calls.contains(QStringLiteral("Close")); }, kCastWait));
    Cast->Resume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Cast->State() == TScreenCast::TState::Waiting; }, kCastWait));
    EXPECT_EQ(Portal->TokensSeen, (QStringList{QString(), QStringLiteral("token-1")}));
    EXPECT_EQ(Token, QStringLiteral("token-2"));
    Cast->Stop();
    EXPECT_EQ(Cast->State(), TScreenCast::TState::Stopped);
    EXPECT_FALSE(Cast->Stream(0)) << "the streams go with the session";
}

TEST_F(ScreenCastTest, WhatTheDesktopOrTheUserRefusesEndsInAStateThatSaysSo)
{
    struct TCase {
        const char* Name;
        uint StartAnswer;
        QString Kept;      // the token kept before the start
        QString Refused;   // the token the desktop no longer honours
        TScreenCast::TState Expected;
        QString TokenAfter;
    };
    for (const TCase& c : {TCase{"the user cancels the dialog", 1, {}, {}, TScreenCast::TState::Declined, {}},
                           TCase{"the desktop refuses", 2, {}, {}, TScreenCast::TState::Refused, {}},
                           // A token refused is dropped and the user is to be asked again.
                           TCase{"an expired token", 0, "old", "old", TScreenCast::TState::Idle, {}}}) {
        SCOPED_TRACE(c.Name);
        Portal->StartAnswer = c.StartAnswer;
        Portal->RefusedToken = c.Refused;
        Token = c.Kept;
        Open();
        Cast->Start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Cast->State() != TScreenCast::TState::Starting; }, kCastWait));
        EXPECT_EQ(Cast->State(), c.Expected) << Cast->Reason().toStdString();
        EXPECT_EQ(Token, c.TokenAfter);
        EXPECT_FALSE(Cast->Reason().isEmpty());
        EXPECT_TRUE(QTest::qWaitFor([&] { return Portal->Calls.contains(QStringLiteral("Close")); }, kCastWait))
            << "the half-made session is closed";
        Portal->Calls.clear();
        Cast.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    }
}

TEST_F(ScreenCastTest, ADesktopThatCannotSayWhereThePointerIsOffersNoLiveSampling)
{
    Portal->CursorModes = 3; // hidden and embedded only, as a wlroots desktop
    Open(TScreenCast::TState::Unavailable);
    Cast->Start();
    EXPECT_EQ(Cast->State(), TScreenCast::TState::Unavailable);
    EXPECT_TRUE(Portal->Calls.isEmpty());
}

TEST_F(ScreenCastTest, TheCastEndedOnTheDesktopsSideEndsLiveSampling)
{
    for (const bool fromIndicator : {true, false}) {
        SCOPED_TRACE(fromIndicator ? "the session closed" : "the stream gone");
        TProducer screen(kBGRx);
        Portal->Cast = {Monitor(NodeOf(screen), {0, 0}, {16, 8})};
        Open();
        StartAndLink({&screen});
        Deliver(screen, Picture(QPoint(1, 1)), [&] { return Cast->State() == TScreenCast::TState::Live; });
        if (fromIndicator)
            Portal->CloseFromDesktop();
        else
            screen.Stop();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Cast->State() == TScreenCast::TState::Ended; }, kCastWait));
        QImage block;
        EXPECT_FALSE(Cast->Capture(QRect(0, 0, 2, 2), block)) << "no stale picture is read";
        EXPECT_FALSE(Cast->Pointer());
        Cast.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    }
}

} // namespace
