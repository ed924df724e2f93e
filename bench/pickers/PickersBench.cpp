// Gradient rebuilds of the four sliders and one paint of a mixer-page slider. The paint is set against
// a rebuild of the same slider measured in the same run: painting stretches the cached gradient and
// must cost far less than building it.
#include "pickers/HColorPicker.h"
#include "pickers/LColorPicker.h"
#include "pickers/SColorPicker.h"
#include "pickers/VColorPicker.h"

#include "PaintPerRebuild.h"

#include <QImage>
#include <benchmark/benchmark.h>


namespace {

using namespace tw;

template <typename T>
void BM_GradientRebuild(benchmark::State& state)
{
    T w;
    for (auto _ : state) {
        w.CreateGradient();
        benchmark::DoNotOptimize(w.Gradient().constBits());
    }
    state.counters["pixels"] = double(w.Gradient().width()) * w.Gradient().height();
}
BENCHMARK(BM_GradientRebuild<THColorPicker>)->Name("GradientRebuild/Hue");
BENCHMARK(BM_GradientRebuild<TSColorPicker>)->Name("GradientRebuild/Saturation");
BENCHMARK(BM_GradientRebuild<TVColorPicker>)->Name("GradientRebuild/Value");
BENCHMARK(BM_GradientRebuild<TLColorPicker>)->Name("GradientRebuild/Luminance");

// Two sliders of the mixer page (26 x 143, vertical, new arrows): the hue slider and the red one.
void ConfigureMixerSlider(THColorPicker& w)
{
    w.resize(26, 143);
    w.SetLayout(lyVertical);
    w.SetNewArrowStyle(true);
    w.SetHue(200);
}

void ConfigureMixerSlider(TVColorPicker& w)
{
    w.resize(26, 143);
    w.SetNewArrowStyle(true);
    w.SetSaturation(255);
    w.SetValue(128);
}

template <typename T>
void BM_Paint26x143(benchmark::State& state)
{
    T w;
    ConfigureMixerSlider(w);
    QImage target(w.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        w.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_Paint26x143<THColorPicker>)->Name("Paint26x143/Hue");
BENCHMARK(BM_Paint26x143<TVColorPicker>)->Name("Paint26x143/Value");

// Paint and rebuild of the same slider. The run fails if a paint rebuilds the gradient.
template <typename T>
void BM_PaintPerRebuild(benchmark::State& state)
{
    T w;
    ConfigureMixerSlider(w);
    MeasurePaintPerRebuild(
        state, w, 64, [&] { w.CreateGradient(); }, [&] { return w.GradientBuilds(); },
        "a paint rebuilt the gradient");
}
BENCHMARK(BM_PaintPerRebuild<THColorPicker>)->Name("PaintPerRebuild/Hue26x143");
BENCHMARK(BM_PaintPerRebuild<TVColorPicker>)->Name("PaintPerRebuild/Value26x143");

} // namespace
