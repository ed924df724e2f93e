// The square pickers: the saturation/brightness plane rebuilt on every hue change, set against one copy
// of an image of the same size; the hue/saturation plane; and one paint of each composite at the mixer
// pages' size, set against a plane rebuild measured in the same run. A paint must not rebuild.
#include "pickers/HSColorPicker.h"
#include "pickers/HSLColorPicker.h"
#include "pickers/SLColorPicker.h"
#include "pickers/SLHColorPicker.h"
#include "pickers/SquarePlanes.h"

#include "PaintPerRebuild.h"

#include <QImage>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

namespace {

using namespace tw;
using Clock = std::chrono::steady_clock;
constexpr int Block = 32;

void BM_SLPlaneRebuild(benchmark::State& state)
{
    TSLColorPicker w;
    int hue = 0;
    for (auto _ : state) {
        w.SetHue(hue = (hue + 1) % 361);
        benchmark::DoNotOptimize(w.Plane().constBits());
    }
}
BENCHMARK(BM_SLPlaneRebuild)->Name("SLPlaneRebuild/256x256");

void BM_ImageCopy(benchmark::State& state)
{
    TSLColorPicker w;
    QImage target(w.Plane().size(), w.Plane().format());
    for (auto _ : state) {
        std::memcpy(target.bits(), w.Plane().constBits(), w.Plane().sizeInBytes());
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_ImageCopy)->Name("ImageCopy/256x256");

// Rebuild and copy alternating in blocks, so both see the same machine state.
void BM_RebuildPerCopy(benchmark::State& state)
{
    TSLColorPicker w;
    QImage target(w.Plane().size(), w.Plane().format());
    Clock::duration rebuild{}, copy{};
    int hue = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < Block; ++i)
            w.SetHue(hue = (hue + 1) % 361);
        const auto t1 = Clock::now();
        for (int i = 0; i < Block; ++i) {
            std::memcpy(target.bits(), w.Plane().constBits(), w.Plane().sizeInBytes());
            benchmark::ClobberMemory();
        }
        const auto t2 = Clock::now();
        rebuild += t1 - t0;
        copy += t2 - t1;
        benchmark::DoNotOptimize(target.constBits());
    }
    if (copy.count() > 0)
        state.counters["rebuild_per_copy"] = double(rebuild.count()) / double(copy.count());
}
BENCHMARK(BM_RebuildPerCopy)->Name("SLPlaneRebuildPerCopy/256x256");

void BM_HSPlaneBuild(benchmark::State& state)
{
    for (auto _ : state) {
        QImage plane = CreateHSPlane();
        benchmark::DoNotOptimize(plane.constBits());
    }
}
BENCHMARK(BM_HSPlaneBuild)->Name("HSPlaneBuild/239x240");

template <typename T>
int PlaneBuilds(const T& w);
template <>
int PlaneBuilds(const THSLColorPicker& w)
{
    return w.HSSquare().PlaneBuilds();
}
template <>
int PlaneBuilds(const TSLHColorPicker& w)
{
    return w.SLSquare().PlaneBuilds();
}

// A plane rebuild of the composite's own square: a new hue (saturation/brightness square) or the whole
// hue/saturation plane.
void Rebuild(TSLHColorPicker& w, int i) { w.SetHue(i % 361); }
void Rebuild(THSLColorPicker&, int)
{
    QImage plane = CreateHSPlane();
    benchmark::DoNotOptimize(plane.constBits());
}

template <typename T>
void BM_CompositePaint(benchmark::State& state)
{
    T w;
    w.resize(169, 143);
    w.SetSelectedColor(RGB(200, 120, 40));
    QImage target(w.size(), QImage::Format_RGB32);
    w.render(&target);
    const int builds = PlaneBuilds(w);
    for (auto _ : state) {
        w.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    if (PlaneBuilds(w) != builds)
        state.SkipWithError("a paint rebuilt the plane");
}
BENCHMARK(BM_CompositePaint<THSLColorPicker>)->Name("CompositePaint/HSL169x143");
BENCHMARK(BM_CompositePaint<TSLHColorPicker>)->Name("CompositePaint/SLH169x143");

// Paint and plane rebuild of the same composite. The run fails if a paint rebuilds the plane.
template <typename T>
void BM_PaintPerRebuild(benchmark::State& state)
{
    T w;
    w.resize(169, 143);
    w.SetSelectedColor(RGB(200, 120, 40));
    int n = 0;
    MeasurePaintPerRebuild(
        state, w, Block, [&] { Rebuild(w, ++n); }, [&] { return PlaneBuilds(w); }, "a paint rebuilt the plane");
}
BENCHMARK(BM_PaintPerRebuild<THSLColorPicker>)->Name("PaintPerRebuild/HSL169x143");
BENCHMARK(BM_PaintPerRebuild<TSLHColorPicker>)->Name("PaintPerRebuild/SLH169x143");

} // namespace
