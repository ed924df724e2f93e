// The least a sampler can do: ask the X server where the pointer is every 10 ms and, when it moved, read
// the 46 x 28 block round it. The reference for the whole-process figures. Given another interval in
// milliseconds (`bench_floor 100`), it is the least a slow poll at rest can do.
#include <chrono>
#include <cstdlib>
#include <thread>
#include <xcb/xcb.h>

int main(int argc, char** argv)
{
    const int interval = argc > 1 ? std::atoi(argv[1]) : 10;
    if (interval <= 0)
        return 2;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 1;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    int lastX = -1, lastY = -1;
    auto next = std::chrono::steady_clock::now();
    for (;;) {
        next += std::chrono::milliseconds(interval);
        std::this_thread::sleep_until(next);
        xcb_query_pointer_reply_t* p = xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr);
        if (!p)
            return 1;
        if (p->root_x != lastX || p->root_y != lastY) {
            lastX = p->root_x;
            lastY = p->root_y;
            xcb_get_image_reply_t* img = xcb_get_image_reply(
                c,
                xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, std::int16_t(lastX - 23),
                              std::int16_t(lastY - 14), 46, 28, ~0u),
                nullptr);
            free(img);
        }
        free(p);
    }
}
