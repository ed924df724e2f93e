// The main window's idle tick against the cheapest thing a tick must do, one pointer query to the X
// server; and a forced readout of a changing colour. Both with each mixer page showing, since every readout
// syncs the visible page's mixer. Runs on the current X display.
#include "TimesReporter.h"
#include "X11Bench.h"
#include "magnifier/Magnifier.h"
#include "toolkit/Image.h"
#include "toolkit/PageControl.h"
#include "toolkit/StaticText.h"

#include <cstdio>
#include <string>

namespace {

tw::TfrmMain* gForm = nullptr;
xcb_connection_t* gConnection = nullptr;

void BM_XcbQueryPointer(benchmark::State& state) { twbench::QueryPointers(state, gConnection); }
BENCHMARK(BM_XcbQueryPointer);

const char* const kPages[] = {"Hex", "Rainbow", "Hue", "Sliders"};

void ShowPage(int page)
{
    gForm->pagesMixer->SetActivePageIndex(page);
    QCoreApplication::processEvents();
}

// Arguments: the mixer page; 0 with the magnifier shown, 1 with the Magnify panel collapsed.
void BM_IdleTick(benchmark::State& state)
{
    ShowPage(int(state.range(0)));
    const bool collapse = state.range(1) == 1;
    if (collapse)
        gForm->TogglePanel(gForm->imgToggleMagnify, true);
    QCoreApplication::processEvents();
    gForm->timTintwiseTimer(); // the pointer stands still from here on
    QCoreApplication::processEvents();
    for (auto _ : state)
        gForm->timTintwiseTimer();
    if (collapse)
        gForm->TogglePanel(gForm->imgToggleMagnify, true);
}
BENCHMARK(BM_IdleTick)->ArgsProduct({{0, 1, 2, 3}, {0, 1}});

void BM_ForcedReadout(benchmark::State& state)
{
    ShowPage(int(state.range(0)));
    if (gForm->CurrentChip->Tag() == 0)
        gForm->ToggleGrab();
    const tw::TColor colors[2] = {tw::RGB(255, 128, 0), tw::RGB(30, 144, 255)};
    int i = 0;
    for (auto _ : state) {
        gForm->CurrentChip->SetColor(colors[i ^= 1]);
        gForm->SampleCurrentColor();
        gForm->UpdateColorReadout(true);
    }
    gForm->ToggleGrab();
}
BENCHMARK(BM_ForcedReadout)->DenseRange(0, 3);

// Prints each benchmark's time as a ratio to the pointer query measured in the same run.
class RatioReporter : public twbench::TTimesReporter {
public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const double ref = Times["BM_XcbQueryPointer"];
        if (ref <= 0)
            return;
        for (int page = 0; page < 4; ++page)
            for (int collapsed = 0; collapsed < 2; ++collapsed) {
                const std::string run =
                    "BM_IdleTick/" + std::to_string(page) + "/" + std::to_string(collapsed);
                if (Times.count(run))
                    std::printf("BM_IdleTick (%s page, magnifier %s) / one xcb pointer query = %.2fx%s\n",
                                kPages[page], collapsed ? "collapsed" : "shown", Times[run] / ref,
                                Times[run] / ref <= 1.5 ? "  (at most 1.5x: met)"
                                                        : "  (at most 1.5x: NOT MET)");
            }
        for (int page = 0; page < 4; ++page) {
            const std::string run = "BM_ForcedReadout/" + std::to_string(page);
            if (Times.count(run))
                std::printf("BM_ForcedReadout (%s page) / one xcb pointer query = %.2fx\n", kPages[page],
                            Times[run] / ref);
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    twbench::TMainWindowBench bench(argc, argv, "bench_app");
    if (!bench.Ready())
        return 1;
    gForm = &bench.ShowForm();
    gConnection = bench.Connection();
    RatioReporter reporter;
    return bench.Run(reporter);
}
