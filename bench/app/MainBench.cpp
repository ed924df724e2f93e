// The main window's idle tick against the cheapest thing a tick must do, one pointer query to the X
// server; and a forced readout of a changing colour. Both with each mixer page showing (the argument),
// since every readout syncs the visible page's mixer. Runs on the current X display.
#include "app/MainForm.h"
#include "magnifier/Magnifier.h"
#include "platform/X11Platform.h"
#include "toolkit/Application.h"
#include "toolkit/PageControl.h"
#include "toolkit/StaticText.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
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

void ShowPage(const benchmark::State& state)
{
    gForm->pagesMixer->SetActivePageIndex(int(state.range(0)));
    QCoreApplication::processEvents();
}

void BM_IdleTick(benchmark::State& state)
{
    ShowPage(state);
    gForm->timTintwiseTimer(); // the pointer stands still from here on
    QCoreApplication::processEvents();
    for (auto _ : state)
        gForm->timTintwiseTimer();
}
BENCHMARK(BM_IdleTick)->DenseRange(0, 3);

void BM_ForcedReadout(benchmark::State& state)
{
    ShowPage(state);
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
        for (const Run& r : runs)
            Times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const double ref = Times["BM_XcbQueryPointer"];
        static const char* const pages[] = {"Hex", "Rainbow", "Hue", "Sliders"};
        for (const char* name : {"BM_IdleTick", "BM_ForcedReadout"})
            for (int page = 0; page < 4; ++page) {
                const std::string run = std::string(name) + "/" + std::to_string(page);
                if (ref > 0 && Times.count(run))
                    std::printf("%s (%s page) / one xcb pointer query = %.2fx\n", name, pages[page],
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
