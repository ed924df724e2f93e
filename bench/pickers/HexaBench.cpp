// The hexagon picker of the Hex page (142 x 138): a full cell build, an intensity write (build, new
// selection, redraw), one paint and one SelectedColor write. Paint and write are set against a build
// measured in the same run; the run fails if a paint computes the cells.
#include "pickers/HexaColorPicker.h"

#include <QImage>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

using namespace tw;

std::unique_ptr<THexaColorPicker> MainWindowPicker()
{
    auto w = std::make_unique<THexaColorPicker>();
    w->resize(142, 138);
    w->setAttribute(Qt::WA_DontShowOnScreen);
    w->show(); // delivers the size: R = 60
    w->SetSelectedColor(RGB(255, 212, 255));
    return w;
}

void BuildCells(int radius, int cellSize)
{
    TCombArray colour = BuildColorCells(radius, {0.5f, 0.5f, 0.5f});
    TCombArray grey = BuildGreyCells(cellSize);
    AssignKeyOrder(colour, grey);
    benchmark::DoNotOptimize(colour.data());
    benchmark::DoNotOptimize(grey.data());
}

void BM_CellBuild(benchmark::State& state)
{
    for (auto _ : state)
        BuildCells(60, 11);
}
BENCHMARK(BM_CellBuild)->Name("Hexa/CellBuild");

void BM_IntensityWrite(benchmark::State& state)
{
    auto w = MainWindowPicker();
    int v = 0;
    for (auto _ : state)
        w->SetIntensity((v++ & 1) ? 40 : 60);
}
BENCHMARK(BM_IntensityWrite)->Name("Hexa/IntensityWrite");

void BM_Paint(benchmark::State& state)
{
    auto w = MainWindowPicker();
    QImage target(w->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        w->render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_Paint)->Name("Hexa/Paint142x138");

void BM_SelectedColorWrite(benchmark::State& state)
{
    auto w = MainWindowPicker();
    int v = 0;
    for (auto _ : state)
        w->SetSelectedColor((v++ & 1) ? clRed : RGB(30, 30, 30));
}
BENCHMARK(BM_SelectedColorWrite)->Name("Hexa/SelectedColorWrite");

// Builds, paints and writes in alternating blocks, so all three see the same machine state.
void BM_PerBuild(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    constexpr int Block = 32;
    auto w = MainWindowPicker();
    QImage target(w->size(), QImage::Format_RGB32);
    Clock::duration build{}, paint{}, write{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < Block; ++i)
            BuildCells(60, 11);
        const auto t1 = Clock::now();
        const int builds = w->CellBuilds();
        for (int i = 0; i < Block; ++i)
            w->render(&target);
        const auto t2 = Clock::now();
        for (int i = 0; i < Block; ++i)
            w->SetSelectedColor((i & 1) ? clRed : RGB(30, 30, 30));
        const auto t3 = Clock::now();
        if (w->CellBuilds() != builds) {
            state.SkipWithError("a paint or a colour write computed the cells");
            break;
        }
        build += t1 - t0;
        paint += t2 - t1;
        write += t3 - t2;
        benchmark::DoNotOptimize(target.constBits());
    }
    if (build.count() > 0) {
        state.counters["paint_per_build"] = double(paint.count()) / double(build.count());
        state.counters["write_per_build"] = double(write.count()) / double(build.count());
    }
}
BENCHMARK(BM_PerBuild)->Name("Hexa/PerBuild");

} // namespace
