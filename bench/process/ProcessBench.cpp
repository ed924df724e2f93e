// Whole-process cost of following the pointer, measured from outside: CPU time from /proc while a mover
// warps the pointer every 10 ms over a detailed image (or leaves it still), and time from exec to the
// window being mapped. Each figure is set beside a minimal reference program run at the same time, and
// every verdict is on the median of the repetitions.
//
// The CPU runs start the program from a folder without palettes.xml: the shipped file fills every chip
// with a grabbed colour, and a grabbed chip pins the readout, so the program would not follow the pointer
// at all. Before each moving run the readout is checked against the pixel under the pointer, and during it
// the caption is read now and then; a run whose readout did not follow is reported as invalid.
//
//   process_bench TINTWISE_FOLDER LIVE_FOLDER FLOOR QT_TIMER QT_WINDOW [SECONDS] [REPETITIONS]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <set>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

pid_t Spawn(const std::string& path, const std::string& dir = std::string())
{
    // exec, so that the process measured is the program and not a shell waiting for it.
    std::string cmd = "exec '" + path + "'";
    if (!dir.empty())
        cmd = "cd '" + dir + "' && " + cmd;
    const char* argv[] = {"/bin/sh", "-c", cmd.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return -1;
    return pid;
}

void Stop(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// CPU time of every thread of the process, in seconds.
double CpuSeconds(pid_t pid)
{
    double total = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    if (DIR* d = opendir(tasks.c_str())) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.')
                continue;
            std::ifstream f(tasks + "/" + e->d_name + "/schedstat");
            unsigned long long ns = 0;
            if (f >> ns)
                total += double(ns) * 1e-9;
        }
        closedir(d);
    }
    return total;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

class Desk {
public:
    Desk()
    {
        C = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(C))
            return;
        Screen = xcb_setup_roots_iterator(xcb_get_setup(C)).data;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(C, Screen->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(C);
    }
    ~Desk()
    {
        if (C)
            xcb_disconnect(C);
    }
    bool Ok() const { return C && !xcb_connection_has_error(C) && Screen; }

    // A window full of fine detail, so every move of the pointer shows the sampler a new colour. The
    // detail is the window's background pixmap, so the server keeps it on screen by itself.
    void ShowDetail(int x, int y, int w, int h)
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
    }

    void Warp(int x, int y)
    {
        xcb_warp_pointer(C, XCB_NONE, Screen->root, 0, 0, 0, 0, std::int16_t(x), std::int16_t(y));
        xcb_flush(C);
    }

    void Drain()
    {
        xcb_aux_sync();
        while (xcb_generic_event_t* e = xcb_poll_for_event(C))
            free(e);
    }

    // Waits for a top-level window that is not override-redirect to be mapped and returns it; none after
    // `ms`.
    xcb_window_t WaitForMap(int ms)
    {
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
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

    // The screen's pixel at (x, y) as the readout writes it: RRGGBB in upper-case hex.
    std::string PixelHex(int x, int y)
    {
        xcb_get_image_reply_t* r =
            xcb_get_image_reply(C,
                                xcb_get_image(C, XCB_IMAGE_FORMAT_Z_PIXMAP, Screen->root, std::int16_t(x),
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
    void xcb_aux_sync() { free(xcb_get_input_focus_reply(C, xcb_get_input_focus(C), nullptr)); }

    xcb_connection_t* C = nullptr;
    xcb_screen_t* Screen = nullptr;
};

// Milliseconds from exec to the window being mapped.
double StartUp(Desk& desk, const std::string& program, const std::string& dir)
{
    desk.Drain();
    const auto t0 = Clock::now();
    const pid_t pid = Spawn(program, dir);
    const bool ok = desk.WaitForMap(20000) != XCB_NONE;
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    Stop(pid);
    return ok ? ms : -1;
}

// Where the mover puts the pointer at step `step`: a slow zigzag over the detail, every step on new pixels.
void MoverPoint(int step, int& x, int& y)
{
    x = 620 + (step * 3) % 560;
    y = 120 + (step / 187 * 7) % 360;
}

// Whether the readout follows the pointer: at a few points over the detail the pointer rests for a
// moment, and the caption must name the pixel under it. Returns the number of points that matched.
int ReadoutMatches(Desk& desk, xcb_window_t w, int points)
{
    int matched = 0;
    for (int i = 0; i < points; ++i) {
        int x = 0, y = 0;
        MoverPoint(i * 997 + 13, x, y);
        desk.Warp(x, y);
        const std::string want = "Tintwise - " + desk.PixelHex(x, y);
        // A few ticks of 10 ms: the program samples on its own clock.
        for (int wait = 0; wait < 20; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (desk.Title(w) == want) {
                ++matched;
                break;
            }
        }
    }
    return matched;
}

struct Side {
    double A = 0, B = 0; // per cent of a core
    int Matched = -1;    // readout checks that matched, before the run (moving runs only)
    int Checks = 0;
    std::size_t Titles = 0; // distinct captions read during the run
};

// CPU per cent of a core for each of two programs run side by side for `seconds`, the pointer moving
// every 10 ms over the detail (or standing on it).
Side SideBySide(Desk& desk, const std::string& a, const std::string& aDir, const std::string& b,
                double seconds, bool moving)
{
    Side side;
    desk.Warp(700, 300);
    desk.Drain();
    const pid_t pa = Spawn(a, aDir);
    const xcb_window_t wa = desk.WaitForMap(20000);
    const pid_t pb = Spawn(b);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // past start-up
    if (moving && wa != XCB_NONE) {
        side.Checks = 10;
        side.Matched = ReadoutMatches(desk, wa, side.Checks);
        desk.Warp(700, 300);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    std::set<std::string> titles;
    const double a0 = CpuSeconds(pa), b0 = CpuSeconds(pb);
    const auto t0 = Clock::now();
    auto next = t0;
    int step = 0;
    while (Clock::now() - t0 < std::chrono::duration<double>(seconds)) {
        next += std::chrono::milliseconds(10);
        std::this_thread::sleep_until(next);
        if (moving) {
            ++step;
            int x = 0, y = 0;
            MoverPoint(step, x, y);
            desk.Warp(x, y);
            // One round trip every half second: too rare to weigh on either side.
            if (step % 50 == 0 && wa != XCB_NONE)
                titles.insert(desk.Title(wa));
        }
    }
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    const double a1 = CpuSeconds(pa), b1 = CpuSeconds(pb);
    Stop(pa);
    Stop(pb);
    side.A = 100 * (a1 - a0) / wall;
    side.B = 100 * (b1 - b0) / wall;
    side.Titles = titles.size();
    return side;
}

void Verdict(const char* what, double ratio, double limit)
{
    std::printf("%-44s %6.2fx  (target <= %.1fx) %s\n", what, ratio, limit,
                ratio <= limit ? "met" : "NOT MET");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 6) {
        std::fprintf(
            stderr,
            "usage: %s TINTWISE_FOLDER LIVE_FOLDER FLOOR QT_TIMER QT_WINDOW [SECONDS] [REPETITIONS]\n",
            argv[0]);
        return 2;
    }
    const std::string folder = argv[1], live = argv[2], floorProgram = argv[3], qtTimer = argv[4],
                      qtWindow = argv[5];
    const std::string tintwise = folder + "/Tintwise", liveTintwise = live + "/Tintwise";
    const double seconds = argc > 6 ? std::atof(argv[6]) : 10.0;
    const int reps = argc > 7 ? std::atoi(argv[7]) : 3;
    Desk desk;
    if (!desk.Ok()) {
        std::fprintf(stderr, "process_bench needs an X display\n");
        return 1;
    }
    desk.ShowDetail(600, 100, 600, 400);

    std::vector<double> moveT, moveF, moveR, stillT, stillQ, stillR, upT, upQ, upR;
    bool followed = true;
    for (int r = 0; r < reps; ++r) {
        std::remove((live + "/Tintwise.ini").c_str()); // every run starts at the design size
        const Side move = SideBySide(desk, liveTintwise, live, floorProgram, seconds, true);
        moveT.push_back(move.A);
        moveF.push_back(move.B);
        moveR.push_back(move.A / move.B);
        // Each caption read lands on a new pixel of the detail, so a following readout shows nearly as
        // many captions as reads; a pinned one shows one.
        const std::size_t reads = std::size_t(seconds * 2);
        if (move.Matched != move.Checks || move.Titles * 2 < reads)
            followed = false;
        std::remove((live + "/Tintwise.ini").c_str());
        const Side still = SideBySide(desk, liveTintwise, live, qtTimer, seconds, false);
        stillT.push_back(still.A);
        stillQ.push_back(still.B);
        stillR.push_back(still.A / still.B);
        std::printf("run %d: readout matched the pixel under the pointer %d/%d, %zu distinct captions in %zu "
                    "reads; moving %.2f%% vs floor %.2f%%; still %.2f%% vs Qt timer %.2f%%\n",
                    r + 1, move.Matched, move.Checks, move.Titles, reads, move.A, move.B, still.A, still.B);
        std::fflush(stdout);
    }
    for (int r = 0; r < std::max(reps, 5); ++r) {
        std::remove((folder + "/Tintwise.ini").c_str());
        const double t = StartUp(desk, tintwise, folder);
        const double q = StartUp(desk, qtWindow, std::string());
        upT.push_back(t);
        upQ.push_back(q);
        upR.push_back(t / q);
    }
    std::printf(
        "median of %d runs of %.0f s: moving %.2f%% of a core vs floor %.2f%%; still %.2f%% vs Qt timer "
        "%.2f%%\n",
        reps, seconds, Median(moveT), Median(moveF), Median(stillT), Median(stillQ));
    std::printf("median start-up of %zu: %.1f ms vs minimal Qt window %.1f ms\n", upT.size(), Median(upT),
                Median(upQ));
    if (followed)
        Verdict("pointer moving / xcb floor", Median(moveR), 3.0);
    else
        std::printf("%-44s %6.2fx  INVALID: the readout did not follow the pointer\n",
                    "pointer moving / xcb floor", Median(moveR));
    Verdict("pointer still / bare Qt 10 ms timer", Median(stillR), 1.2);
    Verdict("start-up / minimal Qt window", Median(upR), 1.3);
    return followed ? 0 : 1;
}
