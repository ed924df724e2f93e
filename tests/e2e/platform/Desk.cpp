/*
 * Draws known pixels on an X server and reads state back over a raw xcb connection of its own,
 * independent of Qt's. The constructor picks the screen whose root, depth and visual the windows
 * are then made with, so Connected must be checked before anything else is called. Requests are
 * only queued by xcb; the methods that change something end in Sync, so their effect is visible to
 * other clients on return. Those that read wait for their reply and turn a failed one into a plain
 * default value.
 */
#include "e2e/platform/Desk.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace twtest {

Desk::Desk(const QString& display)
{
    int screenNumber = 0;
    FConnection = xcb_connect(display.toLatin1().constData(), &screenNumber);
    // xcb_connect returns an object even on failure, so the error has to be asked for. The ids
    // then stay 0, and the destructor still releases the object.
    if (xcb_connection_has_error(FConnection))
        return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(FConnection));
    // The display name chooses the screen: ":1.2" takes two steps from the first, ":1" none.
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    FRoot = it.data->root;
    FDepth = it.data->root_depth;
    FVisual = it.data->root_visual;
}

Desk::~Desk() { xcb_disconnect(FConnection); }

bool Desk::Connected() const { return !xcb_connection_has_error(FConnection); }

void Desk::Sync()
{
    // The server handles a client's requests in order, so the reply to this cheap one proves that
    // the earlier ones are done. The focus itself is thrown away.
    std::free(xcb_get_input_focus_reply(FConnection, xcb_get_input_focus(FConnection), nullptr));
}

QPoint Desk::Pointer()
{
    xcb_query_pointer_reply_t* r =
        xcb_query_pointer_reply(FConnection, xcb_query_pointer(FConnection, FRoot), nullptr);
    // (-1, -1) stands for a failed query.
    const QPoint at = r ? QPoint(r->root_x, r->root_y) : QPoint(-1, -1);
    std::free(r);
    return at;
}

void Desk::SetRootBackground(std::uint32_t rgb)
{
    xcb_change_window_attributes(FConnection, FRoot, XCB_CW_BACK_PIXEL, &rgb);
    // A new background shows only where the window is cleared; width and height 0 reach to its far
    // edges.
    xcb_clear_area(FConnection, 0, FRoot, 0, 0, 0, 0);
    Sync();
}

// `values` must follow the order of the mask bits, lowest first, as the protocol reads them by
// position.
std::uint32_t Desk::Create(const QRect& r, std::uint32_t mask, const std::vector<std::uint32_t>& values)
{
    const xcb_window_t w = xcb_generate_id(FConnection);
    xcb_create_window(FConnection, FDepth, w, FRoot, std::int16_t(r.x()), std::int16_t(r.y()),
                      std::uint16_t(r.width()), std::uint16_t(r.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      FVisual, mask, values.data());
    xcb_map_window(FConnection, w);
    Sync();
    return w;
}

std::uint32_t Desk::Window(const QRect& r, std::uint32_t rgb)
{
    return Create(r, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, {rgb, 1});
}

std::uint32_t Desk::PatternWindow(const QRect& r, const std::function<std::uint32_t(int x, int y)>& rgb)
{
    const xcb_pixmap_t pixmap = xcb_generate_id(FConnection);
    xcb_create_pixmap(FConnection, FDepth, pixmap, FRoot, std::uint16_t(r.width()),
                      std::uint16_t(r.height()));
    const xcb_gcontext_t gc = xcb_generate_id(FConnection);
    xcb_create_gc(FConnection, gc, pixmap, 0, nullptr);
    // Row by row keeps every request small. A 24-bit root has 32-bit little-endian ZPixmap pixels.
    std::vector<std::uint32_t> row(std::size_t(r.width()));
    for (int y = 0; y < r.height(); ++y) {
        for (int x = 0; x < r.width(); ++x)
            row[std::size_t(x)] = rgb(x, y);
        // One row at a time: a window 64 pixels wide sends 256 bytes per request, placed at line
        // y.
        xcb_put_image(FConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, std::uint16_t(r.width()), 1, 0,
                      std::int16_t(y), 0, FDepth, std::uint32_t(row.size() * 4),
                      reinterpret_cast<const std::uint8_t*>(row.data()));
    }
    xcb_free_gc(FConnection, gc);
    const std::uint32_t w = Create(r, XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT, {pixmap, 1});
    // The server keeps the pixmap's contents as long as the window uses them as background; only
    // the id is given up.
    xcb_free_pixmap(FConnection, pixmap);
    Sync();
    return w;
}

void Desk::Destroy(std::uint32_t window)
{
    xcb_destroy_window(FConnection, window);
    Sync();
}

std::uint32_t Desk::Atom(const char* name)
{
    // The 0 for only_if_exists creates a name not known yet; the result is 0 only when the request
    // fails.
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        FConnection, xcb_intern_atom(FConnection, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const std::uint32_t atom = r ? r->atom : 0;
    std::free(r);
    return atom;
}

QByteArray Desk::Property(std::uint32_t window, const char* name)
{
    // The limit counts 32-bit units, so at most 16384 bytes come back and a longer value is cut. A
    // missing property gives an empty array.
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        FConnection, xcb_get_property(FConnection, 0, window, Atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
        nullptr);
    QByteArray value;
    if (r)
        value =
            QByteArray(static_cast<const char*>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
    std::free(r);
    return value;
}

void Desk::SetProperty(std::uint32_t window, const char* name, const char* type, const QByteArray& value)
{
    // Format 8 makes the length a count of bytes.
    xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, window, Atom(name), Atom(type), 8,
                        std::uint32_t(value.size()), value.constData());
    Sync();
}

void Desk::TakeClipboard(bool none)
{
    // Made at the first call and reused, so taking the clipboard again keeps the same owner id. It
    // is never mapped.
    if (!FClipboardWindow) {
        FClipboardWindow = xcb_generate_id(FConnection);
        xcb_create_window(FConnection, 0, FClipboardWindow, FRoot, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
    }
    xcb_set_selection_owner(FConnection, none ? XCB_NONE : FClipboardWindow, Atom("CLIPBOARD"),
                            XCB_CURRENT_TIME);
    Sync();
}

std::uint32_t Desk::ClipboardOwner()
{
    xcb_get_selection_owner_reply_t* r = xcb_get_selection_owner_reply(
        FConnection, xcb_get_selection_owner(FConnection, Atom("CLIPBOARD")), nullptr);
    const std::uint32_t owner = r ? r->owner : 0;
    std::free(r);
    return owner;
}

} // namespace twtest
