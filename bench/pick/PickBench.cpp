// Pick mode on X11: the work of one pointer move over the still image against one live-sampling tick
// after the pointer moved, and the time from the pick key to the image shown on screen. Ratios are against
// one xcb pointer query measured in the same run. Runs on the current X display.
#include "TimesReporter.h"
#include "X11Bench.h"
#include "app/PickMode.h"
#include "app/PickOverlay.h"
#include "magnifier/Magnifier.h"
#include "toolkit/StaticText.h"

#include <QElapsedTimer>
#include <QWindow>
#include <cstdio>

namespace {

tw::TfrmMain* gForm = nullptr;
tw::TPlatform* gPlatform = nullptr;
xcb_connection_t* gConnection = nullptr;
// Two places of different colour, away from the window (two solid windows the bench puts there).
const QPoint kA(900, 400), kB(1000, 500);

void BM_XcbQueryPointer(benchmark::State& state) { twbench::QueryPointers(state, gConnection); }
BENCHMARK(BM_XcbQueryPointer);

// A tick of the live loop that finds the pointer moved: pointer query, capture, enlargement, readout.
// The move itself (a warp and its round trip) is outside the timing.
void BM_LiveTickAfterMove(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        gPlatform->SetCursorPos((i ^= 1) ? kA : kB);
        state.ResumeTiming();
        gForm->timTintwiseTimer();
    }
}
BENCHMARK(BM_LiveTickAfterMove);

// One pointer move over the still image: the sampling point, the capture from the image, the readout
// and the loupe's repaint request.
void BM_PickPointerMove(benchmark::State& state)
{
    gForm->StartPick();
    QCoreApplication::processEvents();
    tw::TPickMode& pick = gForm->PickMode();
    if (pick.State() != tw::TPickMode::TState::Picking) {
        state.SkipWithError("no pick mode");
        return;
    }
    int i = 0;
    for (auto _ : state)
        pick.MoveTo((i ^= 1) ? kA : kB);
    pick.Cancel();
    QCoreApplication::processEvents();
}
BENCHMARK(BM_PickPointerMove);

// From the pick key to every overlay exposed on the screen (the image taken, the windows mapped and
// painted by the server's answer).
void BM_PickKeyToOverlayShown(benchmark::State& state)
{
    tw::TPickMode& pick = gForm->PickMode();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        gForm->StartPick();
        bool shown = false;
        while (!shown && t.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            shown = !pick.Overlays().empty();
            for (const auto& o : pick.Overlays())
                shown = shown && o->windowHandle() && o->windowHandle()->isExposed();
        }
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        if (!shown)
            state.SkipWithError("the overlay did not show");
        pick.Cancel();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_PickKeyToOverlayShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

class RatioReporter : public twbench::TTimesReporter {
public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const double ref = Times["BM_XcbQueryPointer"], live = Times["BM_LiveTickAfterMove"],
                     move = Times["BM_PickPointerMove"],
                     shown = Times["BM_PickKeyToOverlayShown/iterations:20/manual_time"];
        if (ref > 0 && live > 0 && move > 0)
            std::printf("pick-mode pointer move / live tick after a move = %.2fx (%.1f us / %.1f us)\n",
                        move / live, move * 1e6, live * 1e6);
        if (ref > 0 && shown > 0)
            std::printf("pick key to overlay shown: %.1f ms median = %.0fx one xcb pointer query\n",
                        shown * 1e3, shown / ref);
    }
};

// Two solid windows under the places the pointer alternates between.
void Blocks()
{
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(gConnection)).data;
    const std::pair<QPoint, std::uint32_t> blocks[] = {{kA, 0x1E90FF}, {kB, 0xFF8000}};
    for (const auto& [at, rgb] : blocks) {
        const xcb_window_t win = xcb_generate_id(gConnection);
        const std::uint32_t values[] = {rgb, 1};
        xcb_create_window(gConnection, XCB_COPY_FROM_PARENT, win, screen->root, std::int16_t(at.x() - 40),
                          std::int16_t(at.y() - 40), 80, 80, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(gConnection, win);
    }
    xcb_flush(gConnection);
}

} // namespace

int main(int argc, char** argv)
{
    twbench::TMainWindowBench bench(argc, argv, "bench_pick");
    if (!bench.Ready())
        return 1;
    gConnection = bench.Connection();
    Blocks();
    gForm = &bench.ShowForm();
    gPlatform = &bench.Platform();
    RatioReporter reporter;
    return bench.Run(reporter);
}
