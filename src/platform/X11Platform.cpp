#include "platform/X11Platform.h"

#include "platform/DesktopPortal.h"
#include "platform/ScreenCast.h"
#include "toolkit/Log.h"

#include <QAbstractEventDispatcher>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <algorithm>
#include <cctype>
#include <QMimeData>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>
#include <xcb/xfixes.h>
#include <xcb/xinerama.h>
#include <xcb/xinput.h>

namespace tw {

namespace {

template <typename T>
struct TFreeDeleter {
    void operator()(T* p) const { std::free(p); }
};
template <typename T>
using TReply = std::unique_ptr<T, TFreeDeleter<T>>;

std::int16_t ToInt16(int v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); }

} // namespace

std::unique_ptr<TX11Platform> TX11Platform::Create(const QByteArray& display)
{
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return nullptr;
    }
    return std::unique_ptr<TX11Platform>(new TX11Platform(c, screenNumber));
}

TX11Platform::TX11Platform(xcb_connection_t* connection, int screenNumber) : FConnection(connection)
{
    const xcb_setup_t* setup = xcb_get_setup(FConnection);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    const xcb_screen_t* screen = it.data;
    FRoot = screen->root;
    FRootWidth = screen->width_in_pixels;
    FRootHeight = screen->height_in_pixels;
    FMsbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;

    for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == screen->root_depth) {
            FBitsPerPixel = f.data->bits_per_pixel;
            FScanlinePad = f.data->scanline_pad;
        }
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d))
        for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == screen->root_visual) {
                FTrueColor = v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR ||
                             v.data->_class == XCB_VISUAL_CLASS_DIRECT_COLOR;
                FRed = ChannelOf(v.data->red_mask);
                FGreen = ChannelOf(v.data->green_mask);
                FBlue = ChannelOf(v.data->blue_mask);
            }

    // The root's size changes with the monitors (RandR): follow its ConfigureNotify rather than ask.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(FConnection, FRoot, XCB_CW_EVENT_MASK, &mask);

    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(FConnection, &xcb_xfixes_id);
    if (xfixes && xfixes->present) {
        TReply<xcb_xfixes_query_version_reply_t> version(xcb_xfixes_query_version_reply(
            FConnection, xcb_xfixes_query_version(FConnection, 5, 0), nullptr));
        FCanConfine = version && version->major_version >= 5;
    }
    // Raw events reach a client that declared XInput 2.2 or later whatever grab is active.
    const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(FConnection, &xcb_input_id);
    if (xinput && xinput->present) {
        TReply<xcb_input_xi_query_version_reply_t> version(xcb_input_xi_query_version_reply(
            FConnection, xcb_input_xi_query_version(FConnection, 2, 2), nullptr));
        if (version && version->major_version >= 2)
            FXInputOpcode = xinput->major_opcode;
    }
    // The monitor list: RandR 1.5 monitors, with their changes announced; Xinerama's heads otherwise.
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(FConnection, &xcb_randr_id);
    if (randr && randr->present) {
        TReply<xcb_randr_query_version_reply_t> version(
            xcb_randr_query_version_reply(FConnection, xcb_randr_query_version(FConnection, 1, 5), nullptr));
        FHasRandrMonitors = version && (version->major_version > 1 || version->minor_version >= 5);
        if (version) {
            FRandrEventBase = randr->first_event;
            xcb_randr_select_input(FConnection, FRoot,
                                   XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                       XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
        }
    }
    const xcb_query_extension_reply_t* xinerama = xcb_get_extension_data(FConnection, &xcb_xinerama_id);
    FHasXinerama = xinerama && xinerama->present;
    FNetWmName = InternAtom("_NET_WM_NAME");
    FNetWmIconName = InternAtom("_NET_WM_ICON_NAME");
    FUtf8String = InternAtom("UTF8_STRING");
    FClipboardAtom = InternAtom("CLIPBOARD");
    FIncrAtom = InternAtom("INCR");
    FClipProperty = InternAtom("TINTWISE_CLIPBOARD");
    FColorTarget = InternAtom(ColorMimeType);
    xcb_flush(FConnection);

    // Xwayland shows X only its own windows: a GetImage of the root fails or comes back black, and the
    // pointer is known only over X windows.
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        StopLiveSampling(QStringLiteral("WAYLAND_DISPLAY is set (a Wayland session)"));
    else if (qgetenv("XDG_SESSION_TYPE") == "wayland")
        StopLiveSampling(QStringLiteral("XDG_SESSION_TYPE is wayland"));
}

void TX11Platform::StopLiveSampling(const QString& reason)
{
    if (!FNoLive.isEmpty())
        return;
    FNoLive = reason;
    qCInfo(lcPlatform).noquote() << "live sampling unavailable:" << reason;
}

TX11Platform::~TX11Platform()
{
    FMotion = nullptr;
    FClipDone = nullptr;
    FClipTimer.reset();
    DropClipboardWindow();
    UngrabShortcut();
    QObject::disconnect(FQueuedDrain);
    FEventNotifier.reset();
    if (FPortal)
        FPortal->Cancel();
    if (FShortcutPortal)
        FShortcutPortal->Unbind();
    delete FCast.data();
    QObject::disconnect(FIdleFlush);
    DestroyBarriers();
    xcb_disconnect(FConnection);
}

TX11Platform::TChannel TX11Platform::ChannelOf(std::uint32_t mask)
{
    return {mask ? std::countr_zero(mask) : 0, std::popcount(mask)};
}

std::uint32_t TX11Platform::InternAtom(const char* name)
{
    TReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        FConnection, xcb_intern_atom(FConnection, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : std::uint32_t(XCB_ATOM_NONE);
}

void TX11Platform::Sync()
{
    std::free(xcb_get_input_focus_reply(FConnection, xcb_get_input_focus(FConnection), nullptr));
}

void TX11Platform::FlushWhenIdle()
{
    // The platform is made before the application and its event loop: until there is one, flush now.
    if (!FIdleFlush) {
        if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance())
            FIdleFlush = QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock,
                                          [c = FConnection] { xcb_flush(c); });
        else
            xcb_flush(FConnection);
    }
}

void TX11Platform::DrainEvents(bool queuedOnly)
{
    // Reads only what has already arrived; no round trip but after a change of the root.
    bool rootChanged = false;
    while (xcb_generic_event_t* e =
               queuedOnly ? xcb_poll_for_queued_event(FConnection) : xcb_poll_for_event(FConnection)) {
        if ((e->response_type & 0x7F) == XCB_CONFIGURE_NOTIFY) {
            const auto* cn = reinterpret_cast<const xcb_configure_notify_event_t*>(e);
            if (cn->window == FRoot)
                rootChanged = true;
        } else if (FRandrEventBase != 0 &&
                   ((e->response_type & 0x7F) == FRandrEventBase + XCB_RANDR_NOTIFY ||
                    (e->response_type & 0x7F) == FRandrEventBase + XCB_RANDR_SCREEN_CHANGE_NOTIFY)) {
            FScreens.clear();
        } else if ((e->response_type & 0x7F) == XCB_KEY_PRESS && FShortcutPressed) {
            // Run from the event loop: this may be inside a capture or a pointer read.
            QTimer::singleShot(0, QCoreApplication::instance(), FShortcutPressed);
        } else if ((e->response_type & 0x7F) == XCB_GE_GENERIC) {
            const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(e);
            if (ge->extension == FXInputOpcode && ge->event_type == XCB_INPUT_RAW_MOTION && FMotion) {
                // Once: the watcher is told of the first motion, not of every one that follows.
                QTimer::singleShot(0, QCoreApplication::instance(), std::exchange(FMotion, nullptr));
            }
        } else if ((e->response_type & 0x7F) == XCB_SELECTION_NOTIFY) {
            const auto* sn = reinterpret_cast<const xcb_selection_notify_event_t*>(e);
            ClipboardNotified(sn->requestor, sn->selection, sn->target, sn->property);
        } else if ((e->response_type & 0x7F) == XCB_MAPPING_NOTIFY && !FShortcutKey.isEmpty() &&
                   reinterpret_cast<const xcb_mapping_notify_event_t*>(e)->request == XCB_MAPPING_KEYBOARD) {
            QTimer::singleShot(0, QCoreApplication::instance(), [this] { RegrabShortcut(); });
        }
        std::free(e);
    }
    if (rootChanged) {
        // Under Xinerama the event may give one head's size (a RandR query on a head sends one): the
        // root's own geometry is the whole desktop's.
        TReply<xcb_get_geometry_reply_t> root(
            xcb_get_geometry_reply(FConnection, xcb_get_geometry(FConnection, FRoot), nullptr));
        if (root) {
            FRootWidth = root->width;
            FRootHeight = root->height;
        }
        FScreens.clear();
    }
    PollClipboardProperty();
}

QPoint TX11Platform::CursorPos()
{
    if (CastLive())
        return CastPointer();
    DropPolledQuery();
    TReply<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(FConnection, xcb_query_pointer(FConnection, FRoot), nullptr));
    return reply ? Confined(QPoint(reply->root_x, reply->root_y)) : QPoint();
}

QPoint TX11Platform::PolledCursorPos()
{
    if (CastLive())
        return CastPointer();
    // Events read from the socket while waiting for an answer wait in xcb's queue, where the socket's
    // notifier cannot see them: the tick looks.
    if (FEventNotifier)
        DrainEvents();
    // An answer older than a few ticks (the timer was off, the window minimised) is no longer news.
    constexpr auto stale = std::chrono::milliseconds(40);
    const auto now = std::chrono::steady_clock::now();
    std::optional<QPoint> at;
    if (FPolledQuery && now - FPolledAt < stale) {
        // The answer has long arrived: read it straight from the socket, without waiting on it first.
        void* answer = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (xcb_poll_for_reply(FConnection, *FPolledQuery, &answer, &error) == 0)
            answer = xcb_query_pointer_reply(FConnection, {*FPolledQuery}, &error);
        FPolledQuery.reset();
        std::free(error);
        TReply<xcb_query_pointer_reply_t> reply(static_cast<xcb_query_pointer_reply_t*>(answer));
        if (reply)
            at = Confined(QPoint(reply->root_x, reply->root_y));
    }
    if (!at)
        at = CursorPos();
    FPolledQuery = xcb_query_pointer(FConnection, FRoot).sequence;
    FPolledAt = now;
    FlushWhenIdle();
    return *at;
}

void TX11Platform::DropPolledQuery()
{
    if (FPolledQuery)
        xcb_discard_reply(FConnection, *std::exchange(FPolledQuery, std::nullopt));
}

QPoint TX11Platform::Confined(QPoint at)
{
    // Should the pointer have got out of its rectangle anyway (a server without barriers, a warp by
    // another program), the next read brings it back, as the desktop would.
    if (FClip.isEmpty() || FClip.contains(at))
        return at;
    const QPoint inside(std::clamp(at.x(), FClip.left(), FClip.right()),
                        std::clamp(at.y(), FClip.top(), FClip.bottom()));
    SetCursorPos(inside);
    return inside;
}

void TX11Platform::SetCursorPos(QPoint p)
{
    // A warp under Xwayland moves X's idea of the pointer, not the pointer the user sees.
    if (!XLive())
        return;
    if (!FClip.isEmpty()) {
        p.setX(std::clamp(p.x(), FClip.left(), FClip.right()));
        p.setY(std::clamp(p.y(), FClip.top(), FClip.bottom()));
    }
    DropPolledQuery();
    xcb_warp_pointer(FConnection, XCB_NONE, FRoot, 0, 0, 0, 0, ToInt16(p.x()), ToInt16(p.y()));
    // Done when it returns, as the desktop's own call is: whoever reads the pointer next sees the move.
    Sync();
}

void TX11Platform::ClipCursor(const QRect& screenRect)
{
    if (!XLive())
        return;
    DestroyBarriers();
    DrainEvents();
    FClip = screenRect.normalized().intersected(QRect(0, 0, FRootWidth, FRootHeight));
    if (FClip.isEmpty()) {
        FClip = QRect();
        xcb_flush(FConnection);
        return;
    }
    CursorPos(); // brings the pointer inside
    CreateBarriers();
    xcb_flush(FConnection);
}

void TX11Platform::ReleaseCursor()
{
    DestroyBarriers();
    FClip = QRect();
    Sync();
}

void TX11Platform::CreateBarriers()
{
    if (!FCanConfine)
        return;
    // A barrier on the line x = B stops motion to the left at B and motion to the right at B - 1, so the
    // right and bottom ones lie one pixel beyond the last column and row that stay reachable. Each stops
    // motion only towards the outside. The server (Xvfb 21 at least) judges where a diagonal motion meets a
    // barrier as if the motion's component along the barrier were reversed, so a motion could pass beside
    // a barrier of the rectangle's own length; reaching one length past each corner covers every such
    // point for a pointer that starts inside.
    const int l = FClip.left(), t = FClip.top(), r = FClip.right() + 1, b = FClip.bottom() + 1;
    const int w = FClip.width() + 2, h = FClip.height() + 2;
    const int t0 = std::max(t - h, 0), b0 = std::min(b + h, 65535);
    const int l0 = std::max(l - w, 0), r0 = std::min(r + w, 65535);
    const int lines[4][5] = {{l, t0, l, b0, XCB_XFIXES_BARRIER_DIRECTIONS_POSITIVE_X},
                             {r, t0, r, b0, XCB_XFIXES_BARRIER_DIRECTIONS_NEGATIVE_X},
                             {l0, t, r0, t, XCB_XFIXES_BARRIER_DIRECTIONS_POSITIVE_Y},
                             {l0, b, r0, b, XCB_XFIXES_BARRIER_DIRECTIONS_NEGATIVE_Y}};
    for (const auto& line : lines) {
        const std::uint32_t id = xcb_generate_id(FConnection);
        const xcb_void_cookie_t cookie = xcb_xfixes_create_pointer_barrier_checked(
            FConnection, id, FRoot, std::uint16_t(line[0]), std::uint16_t(line[1]), std::uint16_t(line[2]),
            std::uint16_t(line[3]), std::uint32_t(line[4]), 0, nullptr);
        if (xcb_generic_error_t* error = xcb_request_check(FConnection, cookie)) {
            // The pointer stays free on that side; a drag still works, only less tidily.
            qCInfo(lcPlatform) << "pointer barrier refused, X error" << int(error->error_code);
            std::free(error);
        } else {
            FBarriers.push_back(id);
        }
    }
}

void TX11Platform::DestroyBarriers()
{
    for (std::uint32_t id : FBarriers)
        xcb_xfixes_delete_pointer_barrier(FConnection, id);
    FBarriers.clear();
}

bool TX11Platform::CaptureScreen(const QRect& rect, QImage& into)
{
    if (CastLive())
        return CaptureCast(rect, into);
    if (!XLive())
        return false;
    if (into.size() != rect.size() || into.format() != QImage::Format_RGB32)
        into = QImage(rect.size(), QImage::Format_RGB32);
    if (into.isNull())
        return true;
    DrainEvents();
    // GetImage must stay inside the root window; the rest of the block is black.
    const QRect visible = rect.intersected(QRect(0, 0, FRootWidth, FRootHeight));
    if (visible != rect)
        into.fill(Qt::black);
    const bool depthKnown = FTrueColor && (FBitsPerPixel == 16 || FBitsPerPixel == 24 || FBitsPerPixel == 32);
    if (visible.isEmpty() || !depthKnown) {
        into.fill(Qt::black);
        return true;
    }

    xcb_generic_error_t* error = nullptr;
    TReply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
        FConnection,
        xcb_get_image(FConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, FRoot, std::int16_t(visible.x()),
                      std::int16_t(visible.y()), std::uint16_t(visible.width()),
                      std::uint16_t(visible.height()), ~0u),
        &error));
    if (error) {
        // Rootless Xwayland answers BadMatch: the screen is not X's to read.
        qCInfo(lcPlatform) << "GetImage of the root failed, X error" << int(error->error_code);
        StopLiveSampling(QStringLiteral("the X server refused to copy the screen (X error %1)")
                             .arg(int(error->error_code)));
        std::free(error);
        return false;
    }
    const int bytesPerPixel = FBitsPerPixel / 8;
    const int pad = std::max(FScanlinePad, 8);
    const int stride = (visible.width() * FBitsPerPixel + pad - 1) / pad * pad / 8;
    if (!reply || xcb_get_image_data_length(reply.get()) < stride * visible.height()) {
        StopLiveSampling(QStringLiteral("the X server's copy of the screen came back short"));
        return false;
    }

    const std::uint8_t* data = xcb_get_image_data(reply.get());
    const int dx = visible.x() - rect.x(), dy = visible.y() - rect.y();
    const bool plain = FBitsPerPixel == 32 && !FMsbFirst && FRed.Shift == 16 && FRed.Bits == 8 &&
                       FGreen.Shift == 8 && FGreen.Bits == 8 && FBlue.Shift == 0 && FBlue.Bits == 8;
    for (int y = 0; y < visible.height(); ++y) {
        const std::uint8_t* s = data + std::ptrdiff_t(y) * stride;
        QRgb* d = reinterpret_cast<QRgb*>(into.scanLine(dy + y)) + dx;
        if (plain) {
            // The common case: the server's words are already 0x..RRGGBB.
            for (int x = 0; x < visible.width(); ++x) {
                std::uint32_t v;
                std::memcpy(&v, s + 4 * x, 4);
                d[x] = 0xFF000000u | v;
            }
            continue;
        }
        for (int x = 0; x < visible.width(); ++x) {
            const std::uint8_t* b = s + x * bytesPerPixel;
            std::uint32_t v = 0;
            for (int k = 0; k < bytesPerPixel; ++k)
                v |= std::uint32_t(b[FMsbFirst ? k : bytesPerPixel - 1 - k]) << (8 * (bytesPerPixel - 1 - k));
            auto channel = [v](const TChannel& c) {
                if (c.Bits <= 0)
                    return 0u;
                const std::uint32_t max = (1u << c.Bits) - 1;
                return ((v >> c.Shift) & max) * 255u / max;
            };
            d[x] = qRgb(int(channel(FRed)), int(channel(FGreen)), int(channel(FBlue)));
        }
    }
    return true;
}

std::vector<QRect> TX11Platform::ScreenRects()
{
    // Asked at every capture (the magnifier's size limit): read once, and again only after a change.
    DrainEvents(true);
    if (FScreens.empty())
        FScreens = ReadScreenRects();
    return FScreens;
}

std::vector<QRect> TX11Platform::ReadScreenRects()
{
    std::vector<QRect> monitors;
    if (FHasRandrMonitors) {
        TReply<xcb_randr_get_monitors_reply_t> reply(xcb_randr_get_monitors_reply(
            FConnection, xcb_randr_get_monitors(FConnection, FRoot, 1), nullptr));
        if (reply)
            for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem;
                 xcb_randr_monitor_info_next(&it))
                if (it.data->width > 0 && it.data->height > 0)
                    monitors.emplace_back(it.data->x, it.data->y, it.data->width, it.data->height);
    }
    if (monitors.size() > 1)
        return monitors;
    std::vector<QRect> heads;
    if (FHasXinerama) {
        TReply<xcb_xinerama_is_active_reply_t> active(
            xcb_xinerama_is_active_reply(FConnection, xcb_xinerama_is_active(FConnection), nullptr));
        if (active && active->state) {
            TReply<xcb_xinerama_query_screens_reply_t> reply(xcb_xinerama_query_screens_reply(
                FConnection, xcb_xinerama_query_screens(FConnection), nullptr));
            if (reply)
                for (auto it = xcb_xinerama_query_screens_screen_info_iterator(reply.get()); it.rem;
                     xcb_xinerama_screen_info_next(&it))
                    if (it.data->width > 0 && it.data->height > 0)
                        heads.emplace_back(it.data->x_org, it.data->y_org, it.data->width, it.data->height);
        }
    }
    if (!heads.empty())
        return heads;
    if (!monitors.empty())
        return monitors;
    return {QRect(0, 0, FRootWidth, FRootHeight)};
}

void TX11Platform::TakeDesktopShot(std::function<void(const TDesktopShot&)> done)
{
    if (CastShot(done))
        return;
    FScreens.clear();
    if (XLive()) {
        DrainEvents();
        TDesktopShot shot;
        shot.Desktop = QRect(0, 0, FRootWidth, FRootHeight);
        if (CaptureScreen(shot.Desktop, shot.Image)) {
            shot.Result = TDesktopShot::TResult::Image;
            done(shot);
            return;
        }
    }
    if (!FPortal)
        FPortal = new TDesktopPortal(QDBusConnection::sessionBus(), QCoreApplication::instance());
    QRect desktop;
    for (const QRect& r : ScreenRects())
        desktop |= r;
    FPortal->Desktop = desktop;
    // The desktop asks for permission only over the focused window; naming it lets it do so.
    const QWidget* active = QApplication::activeWindow();
    FPortal->ParentWindow =
        active ? QStringLiteral("x11:") + QString::number(active->winId(), 16) : QString();
    FPortal->TakeShot(std::move(done));
}

void TX11Platform::CancelDesktopShot()
{
    if (FPortal)
        FPortal->Cancel();
}

bool TX11Platform::IsForegroundWindow(const QWidget& window) { return window.window()->isActiveWindow(); }

void TX11Platform::RequestClipboardText(std::function<void(const TClipboardText&)> done)
{
    // A request still under way is dropped with its window, so that its late answer is not taken.
    if (FClipDone) {
        FClipDone = nullptr;
        if (FClipPropertyQuery)
            xcb_discard_reply(FConnection, *std::exchange(FClipPropertyQuery, std::nullopt));
        DropClipboardWindow();
    }
    FClipDone = std::move(done);
    if (!FClipTimer) {
        FClipTimer = std::make_unique<QTimer>();
        FClipTimer->setSingleShot(true);
        QObject::connect(FClipTimer.get(), &QTimer::timeout, [this] {
            FinishClipboardRequest({TClipboardText::TResult::NoAnswer, {}, {}});
        });
    }
    FClipTimer->start(ClipboardTimeLimitMs);
    if (!FClipWindow) {
        FClipWindow = xcb_generate_id(FConnection);
        xcb_create_window(FConnection, 0, FClipWindow, FRoot, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
    }
    // The program's own type first: a colour copied here pastes back exactly.
    ConvertClipboard(FColorTarget != XCB_ATOM_NONE ? FColorTarget
                     : FUtf8String != XCB_ATOM_NONE ? FUtf8String
                                                    : std::uint32_t(XCB_ATOM_STRING));
    ListenForEvents();
}

void TX11Platform::ConvertClipboard(std::uint32_t target)
{
    FClipTarget = target;
    xcb_convert_selection(FConnection, FClipWindow, FClipboardAtom, target, FClipProperty, XCB_CURRENT_TIME);
    xcb_flush(FConnection);
}

void TX11Platform::ClipboardNotified(std::uint32_t requestor, std::uint32_t selection, std::uint32_t target,
                                     std::uint32_t property)
{
    if (!FClipDone || requestor != FClipWindow || selection != FClipboardAtom || FClipPropertyQuery)
        return;
    if (property == XCB_ATOM_NONE) {
        // Not the program's own type: text then. No UTF-8 from this owner: perhaps Latin-1.
        if (target == FColorTarget && target != XCB_ATOM_NONE)
            ConvertClipboard(FUtf8String != XCB_ATOM_NONE ? FUtf8String : std::uint32_t(XCB_ATOM_STRING));
        else if (target == FUtf8String && target != XCB_ATOM_STRING)
            ConvertClipboard(XCB_ATOM_STRING);
        else
            FinishClipboardRequest({TClipboardText::TResult::NoText, {}, {}});
        return;
    }
    // One byte past the limit would do; the request counts in 32-bit units.
    FClipPropertyQuery = xcb_get_property(FConnection, 0, FClipWindow, property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                                          ClipboardSizeLimit / 4)
                             .sequence;
    xcb_flush(FConnection);
}

void TX11Platform::PollClipboardProperty()
{
    if (!FClipPropertyQuery)
        return;
    void* answer = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (xcb_poll_for_reply(FConnection, *FClipPropertyQuery, &answer, &error) == 0)
        return;
    FClipPropertyQuery.reset();
    std::free(error);
    TReply<xcb_get_property_reply_t> reply(static_cast<xcb_get_property_reply_t*>(answer));
    // An owner without the program's own type may answer its request with nothing, or with whatever it
    // holds: anything but "#RRGGBB" sends the request on to the text. (Too much is too much for either.)
    const bool askedOwn = FClipTarget == FColorTarget && FColorTarget != XCB_ATOM_NONE;
    if (askedOwn && reply && reply->type != FIncrAtom && reply->bytes_after == 0) {
        const QByteArray own(static_cast<const char*>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
        const bool color = reply->format == 8 && own.size() == 7 && own.startsWith('#') &&
                           std::all_of(own.begin() + 1, own.end(), [](char c) { return std::isxdigit(
                                                                                    static_cast<unsigned char>(c)); });
        if (!color) {
            xcb_delete_property(FConnection, FClipWindow, FClipProperty);
            ConvertClipboard(FUtf8String != XCB_ATOM_NONE ? FUtf8String : std::uint32_t(XCB_ATOM_STRING));
            return;
        }
    } else if (askedOwn && !reply) {
        ConvertClipboard(FUtf8String != XCB_ATOM_NONE ? FUtf8String : std::uint32_t(XCB_ATOM_STRING));
        return;
    }
    if (!reply || reply->type == XCB_ATOM_NONE) {
        FinishClipboardRequest({TClipboardText::TResult::NoText, {}, {}});
        return;
    }
    if (reply->type == FIncrAtom || reply->bytes_after > 0) {
        FinishClipboardRequest({TClipboardText::TResult::TooLarge, {}, {}});
        return;
    }
    xcb_delete_property(FConnection, FClipWindow, FClipProperty);
    xcb_flush(FConnection);
    if (reply->format != 8) {
        FinishClipboardRequest({TClipboardText::TResult::NoText, {}, {}});
        return;
    }
    const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
    const int length = xcb_get_property_value_length(reply.get());
    if (askedOwn) {
        FinishClipboardRequest({TClipboardText::TResult::Text, {}, QByteArray(bytes, length)});
        return;
    }
    FinishClipboardRequest({TClipboardText::TResult::Text, reply->type == XCB_ATOM_STRING
                                                               ? QString::fromLatin1(bytes, length)
                                                               : QString::fromUtf8(bytes, length),
                            {}});
}

void TX11Platform::FinishClipboardRequest(TClipboardText answer)
{
    auto done = std::exchange(FClipDone, nullptr);
    if (!done)
        return;
    FClipTimer->stop();
    if (FClipPropertyQuery)
        xcb_discard_reply(FConnection, *std::exchange(FClipPropertyQuery, std::nullopt));
    // An owner that is late, or still sending pieces, then writes to a window that is gone and stops.
    if (answer.Result != TClipboardText::TResult::Text)
        DropClipboardWindow();
    ListenForEvents();
    if (answer.Result != TClipboardText::TResult::Text)
        qCInfo(lcPlatform) << "clipboard not read:"
                           << (answer.Result == TClipboardText::TResult::NoAnswer ? "its owner did not answer"
                               : answer.Result == TClipboardText::TResult::TooLarge ? "too large"
                                                                                    : "no text");
    // Run from the event loop: this may be inside a pointer read.
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [done = std::move(done), answer = std::move(answer)] { done(answer); });
}

void TX11Platform::DropClipboardWindow()
{
    if (!FClipWindow)
        return;
    xcb_destroy_window(FConnection, std::exchange(FClipWindow, 0));
    xcb_flush(FConnection);
}

void TX11Platform::SetClipboardText(const QString& text)
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::clipboard()->setText(text);
}

void TX11Platform::SetClipboardColor(const QString& text, const QByteArray& own)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    auto* data = new QMimeData;
    data->setText(text);
    data->setData(QString::fromLatin1(ColorMimeType), own);
    QGuiApplication::clipboard()->setMimeData(data);
}

void TX11Platform::SetTransientFor(QWidget& window, const QWidget* owner)
{
    const auto id = static_cast<xcb_window_t>(window.window()->winId());
    if (owner) {
        const auto parent = static_cast<xcb_window_t>(owner->window()->winId());
        xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW,
                            32, 1, &parent);
    } else {
        xcb_delete_property(FConnection, id, XCB_ATOM_WM_TRANSIENT_FOR);
    }
    xcb_flush(FConnection);
}

void TX11Platform::SetTaskbarTitle(QWidget& window, const QString& title)
{
    const unsigned long long id = window.window()->winId();
    if (id == FTitleWindow && title == FTitle)
        return;
    FTitleWindow = id;
    FTitle = title;
    WriteNames(static_cast<xcb_window_t>(id), FNetWmIconName, XCB_ATOM_WM_ICON_NAME, title);
}

void TX11Platform::WriteNames(std::uint32_t window, std::uint32_t utf8Name, std::uint32_t latin1Name,
                              const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    const QByteArray latin1 = text.toLatin1();
    if (utf8Name != XCB_ATOM_NONE && FUtf8String != XCB_ATOM_NONE)
        xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, window, utf8Name, FUtf8String, 8,
                            std::uint32_t(utf8.size()), utf8.constData());
    xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, window, latin1Name, XCB_ATOM_STRING, 8,
                        std::uint32_t(latin1.size()), latin1.constData());
    FlushWhenIdle();
}

void TX11Platform::SetWindowCaption(QWidget& window, const QString& caption)
{
    // The caption follows the pointer, a new one every tick. Qt's path converts each through Xlib's
    // locale functions, asks for the widget's accessible name and flushes its connection; here it is two
    // properties, sent with the tick's other requests. Latin-1 is what WM_NAME holds as a STRING, which
    // is what Qt writes for such a caption too.
    QWidget& top = *window.window();
    const bool latin1 =
        std::all_of(caption.cbegin(), caption.cend(), [](QChar ch) { return ch.unicode() < 0x100; });
    if (!latin1 || !top.testAttribute(Qt::WA_WState_Created) || QAccessible::isActive() ||
        FNetWmName == XCB_ATOM_NONE || FUtf8String == XCB_ATOM_NONE) {
        top.setWindowTitle(caption);
        return;
    }
    WriteNames(static_cast<xcb_window_t>(top.winId()), FNetWmName, XCB_ATOM_WM_NAME, caption);
}

void TX11Platform::OpenUrl(const QUrl& url)
{
    QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromLatin1(url.toEncoded())});
}

QString TX11Platform::ProgramFolder() { return QCoreApplication::applicationDirPath(); }

namespace {

// The X keysym of a Qt key: Latin-1 keys are their own (letters in lower case), function keys and a few
// named keys have fixed values.
std::uint32_t KeysymOf(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return std::uint32_t(key - Qt::Key_A + 'a');
    if (key >= 0x20 && key <= 0xFF)
        return std::uint32_t(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return std::uint32_t(0xFFBE + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Print: return 0xFF61;
    case Qt::Key_Pause: return 0xFF13;
    case Qt::Key_Insert: return 0xFF63;
    case Qt::Key_Home: return 0xFF50;
    case Qt::Key_End: return 0xFF57;
    case Qt::Key_Escape: return 0xFF1B;
    default: return 0;
    }
}

} // namespace

void TX11Platform::UngrabShortcut()
{
    ReleaseShortcutKeys();
    FShortcutKey = {};
    FShortcutPressed = nullptr;
    ListenForEvents();
}

void TX11Platform::ReleaseShortcutKeys()
{
    for (const auto& [code, mods] : FShortcutGrabs)
        xcb_ungrab_key(FConnection, code, FRoot, mods);
    FShortcutGrabs.clear();
    xcb_flush(FConnection);
}

bool TX11Platform::SetGlobalShortcut(const QKeySequence& key, std::function<void()> pressed,
                                     std::function<void(const QString&)> refused, QString& why)
{
    UngrabShortcut();
    if (FShortcutPortal)
        FShortcutPortal->Unbind();
    if (key.isEmpty())
        return true;
    // On a Wayland desktop X sees keys only while a Tintwise window has the focus: the desktop's portal
    // is asked instead, and it may ask the user before it answers.
    if (!XLive() && !FNoLive.startsWith(QStringLiteral("the X server"))) {
        if (!FShortcutPortal)
            FShortcutPortal =
                new TPortalShortcut(QDBusConnection::sessionBus(), QCoreApplication::instance());
        const QWidget* active = QApplication::activeWindow();
        FShortcutPortal->ParentWindow =
            active ? QStringLiteral("x11:") + QString::number(active->winId(), 16) : QString();
        FShortcutPortal->Bind(key, std::move(pressed), std::move(refused));
        return true;
    }
    if (!GrabShortcutKeys(key, why))
        return false;
    FShortcutKey = key;
    FShortcutPressed = std::move(pressed);
    FShortcutRefused = std::move(refused);
    ListenForEvents();
    return true;
}

void TX11Platform::ListenForEvents()
{
    // Only while something waits for an event: otherwise the answer to each pointer query sent ahead would
    // wake the program once more every tick. The tick reads what came meanwhile.
    const bool listen = FShortcutPressed || FMotion || FClipDone;
    if (FEventNotifier) {
        FEventNotifier->setEnabled(listen);
        return;
    }
    if (!listen || !QCoreApplication::instance())
        return;
    FEventNotifier =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(FConnection), QSocketNotifier::Read);
    QObject::connect(FEventNotifier.get(), &QSocketNotifier::activated, [this] { DrainEvents(); });
    // What xcb read from the socket while it waited for a reply waits in its queue, where the notifier
    // cannot see it: looked at before the loop sleeps, without a system call.
    if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance())
        FQueuedDrain = QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock,
                                        [this] { DrainEvents(true); });
}

bool TX11Platform::WatchMotion(std::function<void()> moved)
{
    if (CastLive()) {
        // The cast's next picture or pointer move wakes the reader (X11ScreenShare.cpp).
        FMotion = std::move(moved);
        return true;
    }
    if (FXInputOpcode == 0)
        return false;
    const bool watch = bool(moved);
    FMotion = std::move(moved);
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, watch ? std::uint32_t(XCB_INPUT_XI_EVENT_MASK_RAW_MOTION) : 0u};
    xcb_input_xi_select_events(FConnection, FRoot, 1, &mask.head);
    xcb_flush(FConnection);
    ListenForEvents();
    return true;
}

void TX11Platform::RegrabShortcut()
{
    // A new keyboard map may put the key on another key code: the grab follows it.
    if (FShortcutKey.isEmpty())
        return;
    ReleaseShortcutKeys();
    QString why;
    if (GrabShortcutKeys(FShortcutKey, why))
        return;
    qCInfo(lcPlatform).noquote() << "the global pick shortcut is lost after a keyboard map change:" << why;
    const auto refused = std::move(FShortcutRefused);
    UngrabShortcut();
    if (refused)
        refused(why);
}

bool TX11Platform::GrabShortcutKeys(const QKeySequence& key, QString& why)
{
    const QString name = key.toString(QKeySequence::NativeText);
    const QKeyCombination combination = key[0];
    const std::uint32_t keysym = KeysymOf(int(combination.key()));
    const xcb_setup_t* setup = xcb_get_setup(FConnection);
    const int first = setup->min_keycode, count = setup->max_keycode - setup->min_keycode + 1;
    TReply<xcb_get_keyboard_mapping_reply_t> map(xcb_get_keyboard_mapping_reply(
        FConnection, xcb_get_keyboard_mapping(FConnection, std::uint8_t(first), std::uint8_t(count)),
        nullptr));
    std::uint8_t code = 0;
    if (map && keysym != 0) {
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
        const int perCode = map->keysyms_per_keycode;
        for (int i = 0; i < count && code == 0; ++i)
            for (int j = 0; j < perCode; ++j)
                if (syms[i * perCode + j] == keysym) {
                    code = std::uint8_t(first + i);
                    break;
                }
    }
    if (code == 0) {
        why = QStringLiteral("The keyboard has no key %1 for the global pick shortcut.").arg(name);
        return false;
    }
    std::uint16_t mods = 0;
    const Qt::KeyboardModifiers qtMods = combination.keyboardModifiers();
    if (qtMods & Qt::ShiftModifier)
        mods |= XCB_MOD_MASK_SHIFT;
    if (qtMods & Qt::ControlModifier)
        mods |= XCB_MOD_MASK_CONTROL;
    if (qtMods & Qt::AltModifier)
        mods |= XCB_MOD_MASK_1;
    if (qtMods & Qt::MetaModifier)
        mods |= XCB_MOD_MASK_4;
    // Caps Lock and Num Lock are modifiers to X: the key must work with either on.
    std::vector<xcb_void_cookie_t> cookies;
    for (const int locks :
         {0, int(XCB_MOD_MASK_LOCK), int(XCB_MOD_MASK_2), int(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2)}) {
        cookies.push_back(xcb_grab_key_checked(FConnection, 1, FRoot, std::uint16_t(mods | locks), code,
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        FShortcutGrabs.emplace_back(code, std::uint16_t(mods | locks));
    }
    bool taken = false;
    for (const xcb_void_cookie_t cookie : cookies)
        if (xcb_generic_error_t* error = xcb_request_check(FConnection, cookie)) {
            qCInfo(lcPlatform) << "GrabKey of" << name << "failed, X error" << int(error->error_code);
            taken = true;
            std::free(error);
        }
    if (taken) {
        ReleaseShortcutKeys();
        why = QStringLiteral("The global pick shortcut %1 is already held by another program; choose another "
                             "key in the PickShortcut section of Tintwise.ini.")
                  .arg(name);
        return false;
    }
    return true;
}

} // namespace tw
