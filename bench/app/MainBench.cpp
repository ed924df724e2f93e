// The main window's idle tick against the cheapest thing a tick must do, one pointer query to the X
// server; and a forced readout of a changing colour. Both with each mixer page showing, since every readout
// syncs the visible page's mixer. Runs on the current X display.
#include "app/MainForm.h"
#include "magnifier/Magnifier.h"
#include "platform/X11Platform.h"
#include "toolkit/Application.h"
#include "toolkit/Image.h"
#include "toolkit/PageControl.h"
#include "toolkit/StaticText.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <xcb/xcb.h>

namespace {

tw::TfrmMain* gForm = nullptr;
xcb_connection_t* gConnection = nullptr;

void BM_XcbQueryPointer(benchmark::State& state)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(gConnection)).data->root;
    for (auto _ : state) {
        xcb_query_pointer_reply_t* r =
            xcb_query_pointer_reply(gConnection, xcb_query_pointer(gConnection, root), nullptr);
        benchmark::DoNotOptimize(r);
        free(r);
    }
}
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
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions only the median counts; a single run counts as it stands.
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate ? r.aggregate_name == "median" : r.iterations > 0)
                Times[r.run_name.str()] =
                    r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
    }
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
    std::map<std::string, double> Times;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    auto platform = tw::TX11Platform::Create();
    if (!platform) {
        std::fprintf(stderr, "bench_app needs an X display\n");
        return 1;
    }
    tw::TApplication app(argc, argv);
    QTemporaryDir dir;
    tw::TfrmMain form(*platform, dir.path());
    form.show();
    QCoreApplication::processEvents();
    gForm = &form;
    gConnection = xcb_connect(nullptr, nullptr);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    xcb_disconnect(gConnection);
    return 0;
}
