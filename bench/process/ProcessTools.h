#pragma once
// What the whole-process benchmarks share: starting a program without a shell, its CPU time and wake-ups
// from /proc, medians, and an X display to show detail on, move the pointer through XTest and read titles.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

extern char** environ;

namespace tw::bench {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

inline double MsSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Started without a shell, so that the process measured is the program itself.
inline pid_t Spawn(const std::vector<std::string>& args, const std::string& dir = std::string(), bool quiet = false)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!dir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    if (quiet)
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

inline void Stop(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// What every thread of the process has used so far. schedstat holds the time run (ns), the time waited and
// the number of times the thread was put on a CPU: each wake-up and each return after preemption.
struct Usage {
    double Cpu = 0; // seconds
    double Runs = 0;
};

inline Usage UsageOf(pid_t pid)
{
    Usage u;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    if (DIR* d = opendir(tasks.c_str())) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.')
                continue;
            std::ifstream f(tasks + "/" + e->d_name + "/schedstat");
            unsigned long long ns = 0, waited = 0, runs = 0;
            if (f >> ns >> waited >> runs) {
                u.Cpu += double(ns) * 1e-9;
                u.Runs += double(runs);
            }
        }
        closedir(d);
    }
    return u;
}

// A program's load over a window of time.
struct Load {
    double Cpu = 0;     // per cent of a core
    double Wakeups = 0; // times put on a CPU, per second
};

inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

template <class Run, class Figure>
double MedianOf(const std::vector<Run>& runs, Figure figure)
{
    std::vector<double> v;
    for (const Run& r : runs)
        v.push_back(figure(r));
    return Median(v);
}

class Desk {
public:
    explicit Desk(const char* display = nullptr)
    {
        C = xcb_connect(display, nullptr);
        if (xcb_connection_has_error(C))
            return;
        Screen = xcb_setup_roots_iterator(xcb_get_setup(C)).data;
        const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(C, &xcb_test_id);
        HasXTest = xtest && xtest->present;
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(C, xcb_intern_atom(C, 0, 11, "_NET_WM_PID"), nullptr);
        if (atom) {
            WmPid = atom->atom;
            free(atom);
        }
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(C, Screen->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(C);
    }
    ~Desk()
    {
        if (C)
            xcb_disconnect(C);
    }
    bool Ok() const { return C && !xcb_connection_has_error(C) && Screen && HasXTest; }

    // A window full of fine detail, so every move of the pointer shows the sampler a new colour. The
    // detail is the window's background pixmap, so the server keeps it on screen by itself.
    xcb_window_t ShowDetail(int x, int y, int w, int h)
    {
        const xcb_pixmap_t pix = xcb_generate_id(C);
        xcb_create_pixmap(C, Screen->root_depth, pix, Screen->root, std::uint16_t(w), std::uint16_t(h));
        const xcb_gcontext_t gc = xcb_generate_id(C);
        xcb_create_gc(C, gc, pix, 0, nullptr);
        std::vector<std::uint32_t> rows(std::size_t(w) * 8);
        std::uint32_t seed = 12345;
        for (int top = 0; top < h; top += 8) {
            for (auto& px : rows) {
                seed = seed * 1664525u + 1013904223u;
                px = seed >> 8;
            }
            xcb_put_image(C, XCB_IMAGE_FORMAT_Z_PIXMAP, pix, gc, std::uint16_t(w), 8, 0, std::int16_t(top), 0,
                          Screen->root_depth, std::uint32_t(rows.size() * 4),
                          reinterpret_cast<const std::uint8_t*>(rows.data()));
        }
        xcb_free_gc(C, gc);
        const xcb_window_t win = xcb_generate_id(C);
        const std::uint32_t values[] = {pix, 1};
        xcb_create_window(C, XCB_COPY_FROM_PARENT, win, Screen->root, std::int16_t(x), std::int16_t(y),
                          std::uint16_t(w), std::uint16_t(h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          Screen->root_visual, XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(C, win);
        xcb_flush(C);
        Drain();
        return win;
    }

    // Moves the pointer device, as a hand on the mouse does.
    void Move(int x, int y)
    {
        xcb_test_fake_input(C, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, Screen->root, std::int16_t(x),
                            std::int16_t(y), 0);
        xcb_flush(C);
    }

    void Drain()
    {
        Sync();
        while (xcb_generic_event_t* e = xcb_poll_for_event(C))
            free(e);
    }

    // Waits for a top-level window that is not override-redirect to be mapped and returns it; none after
    // `ms`.
    xcb_window_t WaitForMap(int ms)
    {
        const auto end = Clock::now() + milliseconds(ms);
        while (Clock::now() < end) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(C)) {
                xcb_window_t mapped = XCB_NONE;
                if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                    const auto* m = reinterpret_cast<xcb_map_notify_event_t*>(e);
                    if (!m->override_redirect)
                        mapped = m->window;
                }
                free(e);
                if (mapped != XCB_NONE)
                    return mapped;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return XCB_NONE;
    }

    // Waits for a top-level window of the process to be shown (any kind: a floating magnifier is
    // override-redirect) and returns it; none after `ms`.
    xcb_window_t WaitForWindowOf(pid_t pid, int ms)
    {
        const auto end = Clock::now() + milliseconds(ms);
        while (Clock::now() < end) {
            xcb_query_tree_reply_t* tree = xcb_query_tree_reply(C, xcb_query_tree(C, Screen->root), nullptr);
            xcb_window_t found = XCB_NONE;
            if (tree) {
                const xcb_window_t* w = xcb_query_tree_children(tree);
                for (int i = 0; i < xcb_query_tree_children_length(tree) && found == XCB_NONE; ++i)
                    if (Shown(w[i]) && PidOf(w[i]) == std::uint32_t(pid))
                        found = w[i];
                free(tree);
            }
            if (found != XCB_NONE)
                return found;
            std::this_thread::sleep_for(milliseconds(20));
        }
        return XCB_NONE;
    }

    // The window's title as the program set it (WM_NAME, which Qt keeps in step with _NET_WM_NAME).
    std::string Title(xcb_window_t w)
    {
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            C, xcb_get_property(C, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
        std::string text;
        if (r) {
            text.assign(static_cast<const char*>(xcb_get_property_value(r)),
                        std::size_t(xcb_get_property_value_length(r)));
            free(r);
        }
        return text;
    }

    // Where a top-level window stands, as "x,y".
    std::string Place(xcb_window_t w)
    {
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(C, xcb_get_geometry(C, w), nullptr);
        if (!g)
            return std::string();
        const std::string place = std::to_string(g->x) + "," + std::to_string(g->y);
        free(g);
        return place;
    }

    // The screen's pixel at (x, y) as the readout writes it: RRGGBB in upper-case hex. Read from the root, or
    // from a window at the root's origin where the root cannot be read (Xwayland).
    std::string PixelHex(int x, int y, xcb_window_t from = XCB_NONE)
    {
        xcb_get_image_reply_t* r =
            xcb_get_image_reply(C,
                                xcb_get_image(C, XCB_IMAGE_FORMAT_Z_PIXMAP, from ? from : Screen->root, std::int16_t(x),
                                              std::int16_t(y), 1, 1, ~0u),
                                nullptr);
        if (!r)
            return std::string();
        std::uint32_t px = 0;
        if (xcb_get_image_data_length(r) >= 4)
            std::memcpy(&px, xcb_get_image_data(r), 4);
        free(r);
        char hex[8];
        std::snprintf(hex, sizeof hex, "%06X", unsigned(px & 0xffffff));
        return hex;
    }

private:
    void Sync() { free(xcb_get_input_focus_reply(C, xcb_get_input_focus(C), nullptr)); }

    bool Shown(xcb_window_t w)
    {
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(C, xcb_get_window_attributes(C, w), nullptr);
        const bool shown = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        free(a);
        return shown;
    }

    std::uint32_t PidOf(xcb_window_t w)
    {
        xcb_get_property_reply_t* r =
            xcb_get_property_reply(C, xcb_get_property(C, 0, w, WmPid, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        std::uint32_t pid = 0;
        if (r && xcb_get_property_value_length(r) == 4)
            std::memcpy(&pid, xcb_get_property_value(r), 4);
        free(r);
        return pid;
    }

    xcb_connection_t* C = nullptr;
    xcb_screen_t* Screen = nullptr;
    bool HasXTest = false;
    xcb_atom_t WmPid = XCB_NONE;
};

} // namespace tw::bench
