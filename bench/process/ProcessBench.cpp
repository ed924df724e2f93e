// Whole-process cost of following the pointer, measured from outside: CPU time from /proc while a mover
// warps the pointer every 10 ms over a detailed image (or leaves it still), and time from exec to the
// window being mapped. Each figure is set beside a minimal reference program run at the same time, and
// every verdict is on the median of the repetitions.
//
//   process_bench TINTWISE_FOLDER FLOOR QT_TIMER QT_WINDOW [SECONDS] [REPETITIONS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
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

    // Waits for a top-level window that is not override-redirect to be mapped; false after `ms`.
    bool WaitForMap(int ms)
    {
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < end) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(C)) {
                const bool mapped = (e->response_type & 0x7f) == XCB_MAP_NOTIFY &&
                                    !reinterpret_cast<xcb_map_notify_event_t*>(e)->override_redirect;
                free(e);
                if (mapped)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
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
    const bool ok = desk.WaitForMap(20000);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    Stop(pid);
    return ok ? ms : -1;
}

// CPU per cent of a core for each of two programs run side by side for `seconds`, the pointer moving
// every 10 ms over the detail (or standing on it).
std::pair<double, double> SideBySide(Desk& desk, const std::string& a, const std::string& aDir,
                                     const std::string& b, double seconds, bool moving)
{
    desk.Warp(700, 300);
    desk.Drain();
    const pid_t pa = Spawn(a, aDir);
    desk.WaitForMap(20000);
    const pid_t pb = Spawn(b);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // past start-up
    const double a0 = CpuSeconds(pa), b0 = CpuSeconds(pb);
    const auto t0 = Clock::now();
    auto next = t0;
    int step = 0;
    while (Clock::now() - t0 < std::chrono::duration<double>(seconds)) {
        next += std::chrono::milliseconds(10);
        std::this_thread::sleep_until(next);
        if (moving) {
            // A slow zigzag over the detail: every step lands on new pixels.
            ++step;
            desk.Warp(620 + (step * 3) % 560, 120 + (step / 187 * 7) % 360);
        }
    }
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    const double a1 = CpuSeconds(pa), b1 = CpuSeconds(pb);
    Stop(pa);
    Stop(pb);
    return {100 * (a1 - a0) / wall, 100 * (b1 - b0) / wall};
}

void Verdict(const char* what, double ratio, double limit)
{
    std::printf("%-44s %6.2fx  (target <= %.1fx) %s\n", what, ratio, limit,
                ratio <= limit ? "met" : "NOT MET");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s TINTWISE_FOLDER FLOOR QT_TIMER QT_WINDOW [SECONDS] [REPETITIONS]\n",
                     argv[0]);
        return 2;
    }
    const std::string folder = argv[1], floorProgram = argv[2], qtTimer = argv[3], qtWindow = argv[4];
    const std::string tintwise = folder + "/Tintwise";
    const double seconds = argc > 5 ? std::atof(argv[5]) : 10.0;
    const int reps = argc > 6 ? std::atoi(argv[6]) : 3;
    Desk desk;
    if (!desk.Ok()) {
        std::fprintf(stderr, "process_bench needs an X display\n");
        return 1;
    }
    desk.ShowDetail(600, 100, 600, 400);

    std::vector<double> moveT, moveF, moveR, stillT, stillQ, stillR, upT, upQ, upR;
    for (int r = 0; r < reps; ++r) {
        std::remove((folder + "/Tintwise.ini").c_str()); // every run starts at the design size
        const auto [mt, mf] = SideBySide(desk, tintwise, folder, floorProgram, seconds, true);
        moveT.push_back(mt);
        moveF.push_back(mf);
        moveR.push_back(mt / mf);
        std::remove((folder + "/Tintwise.ini").c_str());
        const auto [st, sq] = SideBySide(desk, tintwise, folder, qtTimer, seconds, false);
        stillT.push_back(st);
        stillQ.push_back(sq);
        stillR.push_back(st / sq);
        std::printf("run %d: moving %.2f%% vs floor %.2f%%; still %.2f%% vs Qt timer %.2f%%\n", r + 1, mt, mf,
                    st, sq);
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
    Verdict("pointer moving / xcb floor", Median(moveR), 3.0);
    Verdict("pointer still / bare Qt 10 ms timer", Median(stillR), 1.2);
    Verdict("start-up / minimal Qt window", Median(upR), 1.3);
    return 0;
}
