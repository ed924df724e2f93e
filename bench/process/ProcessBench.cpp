// Whole-process cost of following the pointer, measured from outside. CPU time and wake-ups come from
// /proc while a mover moves the pointer every 10 ms over a detailed image (or leaves it still); start-up is
// the time from exec to the window being mapped. Each figure is set beside programs run at the same time
// (a minimal xcb sampler, the least a Qt Widgets window does to show the same readout, a peer picker's
// floating magnifier, a bare Qt timer, a minimal Qt window), and every verdict is on the median of the
// repetitions.
//
// The pointer moves as a hand moves it: XTest motion of the pointer device, which a sampler asleep at rest
// hears as raw motion, where a warp would be caught by a slow poll only.
//
// The CPU runs start the program from a folder without palettes.xml, so that whatever the shipped file
// holds, no chip starts grabbed (a grabbed chip pins the readout and the program would not follow the
// pointer at all). A run counts only if the readout followed: in a moving run the caption must name the pixel
// under the pointer at a few points before the run and change during it; in a still run it must name the
// pixel under the still pointer at the end and follow each motion made after a rest.
//
//   process_bench TINTWISE_FOLDER LIVE_FOLDER FLOOR QT_READOUT QT_TIMER QT_WINDOW SECONDS REPETITIONS
//                 [PEER ARGS...]
//
// PEER ARGS is the command line of gpick's floating picker; without it that figure is skipped.
#include "ProcessTools.h"

namespace {

using namespace tw::bench;

// Milliseconds from exec to the window being mapped.
double StartUp(Desk& desk, const std::string& program, const std::string& dir)
{
    desk.Drain();
    const auto t0 = Clock::now();
    const pid_t pid = Spawn({program}, dir);
    const bool ok = desk.WaitForMap(20000) != XCB_NONE;
    const double ms = MsSince(t0);
    Stop(pid);
    return ok ? ms : -1;
}

// Where the mover puts the pointer at step `step`: a slow zigzag over the detail, every step on new pixels.
void MoverPoint(int step, int& x, int& y)
{
    x = 620 + (step * 3) % 560;
    y = 120 + (step / 187 * 7) % 360;
}

constexpr int HomeX = 700, HomeY = 300; // where the pointer stands while programs start and rest

std::string Caption(Desk& desk, int x, int y) { return "Tintwise - " + desk.PixelHex(x, y); }

// Moves the pointer to step `step`'s point and returns the milliseconds until the caption names the pixel
// there; -1 when it did not within `ms`. Polled every millisecond: the program samples on its own clock.
double MoveAndWaitForCaption(Desk& desk, xcb_window_t w, int step, int ms)
{
    int x = 0, y = 0;
    MoverPoint(step, x, y);
    const std::string want = Caption(desk, x, y);
    const auto t0 = Clock::now();
    desk.Move(x, y);
    while (MsSince(t0) < ms) {
        if (desk.Title(w) == want)
            return MsSince(t0);
        std::this_thread::sleep_for(milliseconds(1));
    }
    return -1;
}

// A program run side by side with others. `Watch`, when set, reads what shows that it follows the pointer
// (its caption, its window's place), every half second while the pointer moves.
struct Child {
    pid_t Pid = -1;
    xcb_window_t Window = XCB_NONE;
    std::function<std::string()> Watch;
    std::set<std::string> Seen; // distinct values Watch read
    Usage From;
    Load Used;
};

// Measures the children for `seconds`, the pointer moving every 10 ms over the detail or standing still.
// Returns how many times each watched child was read.
int Measure(Desk& desk, const std::vector<Child*>& children, double seconds, bool moving)
{
    for (Child* c : children)
        c->From = UsageOf(c->Pid);
    const auto t0 = Clock::now();
    auto next = t0;
    int step = 0, reads = 0;
    while (MsSince(t0) < seconds * 1000) {
        next += milliseconds(10);
        std::this_thread::sleep_until(next);
        if (!moving)
            continue;
        int x = 0, y = 0;
        MoverPoint(++step, x, y);
        desk.Move(x, y);
        // One round trip each every half second: too rare to weigh on anyone.
        if (step % 50 == 0) {
            ++reads;
            for (Child* c : children)
                if (c->Watch)
                    c->Seen.insert(c->Watch());
        }
    }
    const double wall = MsSince(t0) / 1000;
    for (Child* c : children) {
        const Usage to = UsageOf(c->Pid);
        c->Used = {100 * (to.Cpu - c->From.Cpu) / wall, (to.Runs - c->From.Runs) / wall};
    }
    return reads;
}

// Each read during a moving run lands on new pixels of the detail and a new pointer place, so a follower
// shows nearly as many distinct values as reads; a pinned readout or a still window shows one.
bool Followed(const Child& c, int reads) { return c.Window != XCB_NONE && int(c.Seen.size()) * 2 >= reads; }

struct MovingRun {
    Load Tintwise, Floor, Readout, Peer;
    int Checks = 10, Matched = 0, Reads = 0;
    std::size_t Captions = 0, Places = 0;
    bool Valid = false, ReadoutValid = false, PeerValid = false;
};

// The program, the xcb floor, the Qt Widgets readout and the peer (when there is one) side by side under
// one mover.
MovingRun Moving(Desk& desk, const std::string& tintwise, const std::string& dir, const std::string& floor,
                 const std::string& readout, const std::vector<std::string>& peerArgs, double seconds)
{
    MovingRun run;
    desk.Move(HomeX, HomeY);
    desk.Drain();
    Child t, f, r, p;
    t.Pid = Spawn({tintwise}, dir);
    t.Window = desk.WaitForMap(20000);
    t.Watch = [&] { return desk.Title(t.Window); };
    f.Pid = Spawn({floor});
    r.Pid = Spawn({readout}, std::string(), true);
    r.Window = desk.WaitForWindowOf(r.Pid, 20000);
    r.Watch = [&] { return desk.Title(r.Window); };
    std::vector<Child*> children{&t, &f, &r};
    if (!peerArgs.empty()) {
        p.Pid = Spawn(peerArgs, std::string(), true);
        p.Window = desk.WaitForWindowOf(p.Pid, 20000);
        p.Watch = [&] { return desk.Place(p.Window); };
        children.push_back(&p);
    }
    std::this_thread::sleep_for(milliseconds(1500)); // past start-up
    if (t.Window != XCB_NONE)
        for (int i = 0; i < run.Checks; ++i)
            run.Matched += MoveAndWaitForCaption(desk, t.Window, i * 997 + 13, 200) >= 0;
    desk.Move(HomeX, HomeY);
    std::this_thread::sleep_for(milliseconds(200));
    run.Reads = Measure(desk, children, seconds, true);
    for (Child* c : children)
        Stop(c->Pid);
    run.Tintwise = t.Used;
    run.Floor = f.Used;
    run.Readout = r.Used;
    run.Peer = p.Used;
    run.Captions = t.Seen.size();
    run.Places = p.Seen.size();
    run.Valid = run.Matched == run.Checks && Followed(t, run.Reads);
    run.ReadoutValid = Followed(r, run.Reads);
    run.PeerValid = Followed(p, run.Reads);
    return run;
}

struct StillRun {
    Load Tintwise, Timer, Poll;
    bool Matched = false;     // the caption named the pixel under the still pointer
    std::vector<double> Wake; // ms from a motion after a rest to the caption following it; -1: it did not
    bool Valid = false;
};

// The program, the bare Qt timer and the xcb floor polling every 100 ms (what a slow poll at rest costs at
// the least) side by side with the pointer still; then, for information, the time the program takes to
// follow a motion after a rest of two seconds.
StillRun Still(Desk& desk, const std::string& tintwise, const std::string& dir, const std::string& timer,
               const std::string& floor, double seconds, int repetition)
{
    StillRun run;
    desk.Move(HomeX, HomeY);
    desk.Drain();
    Child t, q, f;
    t.Pid = Spawn({tintwise}, dir);
    t.Window = desk.WaitForMap(20000);
    q.Pid = Spawn({timer});
    f.Pid = Spawn({floor, "100"});
    std::this_thread::sleep_for(milliseconds(1500)); // past start-up
    Measure(desk, {&t, &q, &f}, seconds, false);
    Stop(q.Pid);
    Stop(f.Pid);
    run.Tintwise = t.Used;
    run.Timer = q.Used;
    run.Poll = f.Used;
    run.Matched = t.Window != XCB_NONE && desk.Title(t.Window) == Caption(desk, HomeX, HomeY);
    run.Valid = run.Matched;
    for (int i = 0; i < 3 && run.Valid; ++i) {
        std::this_thread::sleep_for(milliseconds(2000));
        run.Wake.push_back(MoveAndWaitForCaption(desk, t.Window, repetition * 3001 + i * 613 + 7, 1000));
        run.Valid = run.Wake.back() >= 0;
    }
    Stop(t.Pid);
    return run;
}

struct StartUpRun {
    double Tintwise = 0, Window = 0;
};

// One goal line: met or NOT MET, or INVALID and why when the runs behind it do not count.
void Goal(const char* what, double value, const char* unit, double limit, const char* invalid,
          const std::string& beside = std::string())
{
    if (invalid)
        std::printf("%-46s %7.2f%-3s INVALID: %s\n", what, value, unit, invalid);
    else
        std::printf("%-46s %7.2f%-3s (target <= %g%s) %s%s\n", what, value, unit, limit, unit,
                    value <= limit ? "met" : "NOT MET", beside.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 9) {
        std::fprintf(stderr,
                     "usage: %s TINTWISE_FOLDER LIVE_FOLDER FLOOR QT_READOUT QT_TIMER QT_WINDOW SECONDS "
                     "REPETITIONS [PEER ARGS...]\n",
                     argv[0]);
        return 2;
    }
    const std::string folder = argv[1], live = argv[2], floorProgram = argv[3], qtReadout = argv[4],
                      qtTimer = argv[5], qtWindow = argv[6];
    const std::string tintwise = folder + "/Tintwise", liveTintwise = live + "/Tintwise";
    const double seconds = std::atof(argv[7]);
    const int reps = std::atoi(argv[8]);
    const std::vector<std::string> peer(argv + 9, argv + argc);
    Desk desk;
    if (!desk.Ok()) {
        std::fprintf(stderr, "process_bench needs an X display with the XTEST extension\n");
        return 1;
    }
    desk.ShowDetail(600, 100, 600, 400);

    std::vector<MovingRun> moving;
    std::vector<StillRun> still;
    std::vector<double> wake;
    for (int r = 0; r < reps; ++r) {
        std::remove((live + "/Tintwise.ini").c_str()); // every run starts at the design size
        const MovingRun& m =
            moving.emplace_back(Moving(desk, liveTintwise, live, floorProgram, qtReadout, peer, seconds));
        std::remove((live + "/Tintwise.ini").c_str());
        const StillRun& s =
            still.emplace_back(Still(desk, liveTintwise, live, qtTimer, floorProgram, seconds, r));
        std::copy_if(s.Wake.begin(), s.Wake.end(), std::back_inserter(wake),
                     [](double ms) { return ms >= 0; });
        std::printf(
            "run %d: moving: readout matched the pixel under the pointer %d/%d, %zu distinct captions "
            "in %d reads",
            r + 1, m.Matched, m.Checks, m.Captions, m.Reads);
        if (!peer.empty())
            std::printf(", gpick's magnifier in %zu places", m.Places);
        std::printf("; Tintwise %.2f%% vs floor %.2f%% vs Qt Widgets readout %.2f%%", m.Tintwise.Cpu,
                    m.Floor.Cpu, m.Readout.Cpu);
        if (!peer.empty())
            std::printf(" vs gpick %.2f%%", m.Peer.Cpu);
        std::printf(
            "\n       still: caption %s the pixel under the pointer; Tintwise %.2f%%, %.1f wake-ups/s vs "
            "Qt timer %.2f%%, %.1f wake-ups/s vs 100 ms xcb poll %.2f%%, %.1f wake-ups/s",
            s.Matched ? "named" : "DID NOT NAME", s.Tintwise.Cpu, s.Tintwise.Wakeups, s.Timer.Cpu,
            s.Timer.Wakeups, s.Poll.Cpu, s.Poll.Wakeups);
        if (!s.Wake.empty())
            std::printf("; after 2 s at rest a motion was followed in");
        for (double ms : s.Wake)
            ms >= 0 ? std::printf(" %.1f ms", ms) : std::printf(" NOT WITHIN 1 s");
        std::printf("\n");
        std::fflush(stdout);
    }
    std::vector<StartUpRun> up;
    for (int r = 0; r < std::max(reps, 5); ++r) {
        std::remove((folder + "/Tintwise.ini").c_str());
        up.push_back({StartUp(desk, tintwise, folder), StartUp(desk, qtWindow, std::string())});
    }

    const bool valid = std::all_of(moving.begin(), moving.end(), [](const MovingRun& m) { return m.Valid; });
    const bool peerValid =
        std::all_of(moving.begin(), moving.end(), [](const MovingRun& m) { return m.PeerValid; });
    const bool stillValid =
        std::all_of(still.begin(), still.end(), [](const StillRun& s) { return s.Valid; });
    std::printf("medians of %d runs of %.0f s:\n", reps, seconds);
    std::printf("  moving: Tintwise %.2f%% of a core, xcb floor %.2f%%, Qt Widgets readout %.2f%%",
                MedianOf(moving, [](auto& m) { return m.Tintwise.Cpu; }),
                MedianOf(moving, [](auto& m) { return m.Floor.Cpu; }),
                MedianOf(moving, [](auto& m) { return m.Readout.Cpu; }));
    if (!peer.empty())
        std::printf(", gpick -p %.2f%%", MedianOf(moving, [](auto& m) { return m.Peer.Cpu; }));
    std::printf("\n  still: Tintwise %.2f%% of a core, %.1f wake-ups/s; bare Qt timer %.2f%%, %.1f "
                "wake-ups/s; 100 ms "
                "xcb poll %.2f%%, %.1f wake-ups/s\n",
                MedianOf(still, [](auto& s) { return s.Tintwise.Cpu; }),
                MedianOf(still, [](auto& s) { return s.Tintwise.Wakeups; }),
                MedianOf(still, [](auto& s) { return s.Timer.Cpu; }),
                MedianOf(still, [](auto& s) { return s.Timer.Wakeups; }),
                MedianOf(still, [](auto& s) { return s.Poll.Cpu; }),
                MedianOf(still, [](auto& s) { return s.Poll.Wakeups; }));
    std::printf("  start-up (%zu runs): Tintwise %.1f ms, minimal Qt window %.1f ms\n", up.size(),
                MedianOf(up, [](auto& u) { return u.Tintwise; }),
                MedianOf(up, [](auto& u) { return u.Window; }));
    std::printf("  rest to motion (information): the caption followed one motion after a 2 s rest in %.1f ms "
                "(median of %zu)\n",
                Median(wake), wake.size());

    const char* lost = "the readout did not follow the pointer";
    Goal("pointer moving / xcb floor", MedianOf(moving, [](auto& m) { return m.Tintwise.Cpu / m.Floor.Cpu; }),
         "x", 4.5, valid ? nullptr : lost);
    const char* peerWhat = "pointer moving / gpick -p floating magnifier";
    if (peer.empty())
        std::printf("%-46s skipped: gpick is not installed\n", peerWhat);
    else
        Goal(peerWhat, MedianOf(moving, [](auto& m) { return m.Tintwise.Cpu / m.Peer.Cpu; }), "x", 0.9,
             !valid       ? lost
             : !peerValid ? "gpick's magnifier did not follow the pointer"
                          : nullptr);
    // Information: what the same readout costs any Qt Widgets window, beside the program and the peer.
    const bool readoutValid =
        std::all_of(moving.begin(), moving.end(), [](const MovingRun& m) { return m.ReadoutValid; });
    if (!readoutValid) {
        std::printf("%-46s INVALID: its readout did not follow the pointer\n",
                    "Qt Widgets readout (information)");
    } else {
        std::printf("%-46s %7.2fx  (information)\n", "pointer moving / Qt Widgets readout",
                    MedianOf(moving, [](auto& m) { return m.Tintwise.Cpu / m.Readout.Cpu; }));
        std::printf("%-46s %7.2fx  (information: the floor of the first goal)\n",
                    "Qt Widgets readout / xcb floor",
                    MedianOf(moving, [](auto& m) { return m.Readout.Cpu / m.Floor.Cpu; }));
        if (!peer.empty() && peerValid)
            std::printf("%-46s %7.2fx  (information: the floor of the second goal)\n",
                        "Qt Widgets readout / gpick -p",
                        MedianOf(moving, [](auto& m) { return m.Readout.Cpu / m.Peer.Cpu; }));
    }
    Goal("pointer still / bare Qt 10 ms timer",
         MedianOf(still, [](auto& s) { return s.Tintwise.Cpu / s.Timer.Cpu; }), "x", 0.5,
         stillValid ? nullptr : lost);
    if (stillValid)
        std::printf("%-46s %7.2fx  (information: a 100 ms poll costs the bare timer at least this)\n",
                    "100 ms xcb poll / bare Qt 10 ms timer",
                    MedianOf(still, [](auto& s) { return s.Poll.Cpu / s.Timer.Cpu; }));
    char timer[48];
    std::snprintf(timer, sizeof timer, "  (bare Qt timer: %.1f/s)",
                  MedianOf(still, [](auto& s) { return s.Timer.Wakeups; }));
    Goal("wake-ups per second, pointer still", MedianOf(still, [](auto& s) { return s.Tintwise.Wakeups; }),
         "/s", 25, stillValid ? nullptr : lost, timer);
    const bool upValid =
        std::all_of(up.begin(), up.end(), [](auto& u) { return u.Tintwise > 0 && u.Window > 0; });
    Goal("start-up / minimal Qt window", MedianOf(up, [](auto& u) { return u.Tintwise / u.Window; }), "x",
         1.7, upValid ? nullptr : "a window was not mapped");
    return valid && stillValid && upValid && (peer.empty() || peerValid) ? 0 : 1;
}
