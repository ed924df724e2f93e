#pragma once
// Paints of a widget set against rebuilds of what it paints from, alternating in blocks so that both see
// the same machine state. The ratio of their times is the counter "paint_per_rebuild"; the run fails if a
// paint rebuilt anything itself.
#include <QImage>
#include <benchmark/benchmark.h>

#include <chrono>

template <typename Widget, typename Rebuild, typename Builds>
void MeasurePaintPerRebuild(benchmark::State& state, Widget& w, int block, Rebuild rebuild, Builds builds,
                            const char* rebuiltWhat)
{
    using Clock = std::chrono::steady_clock;
    QImage target(w.size(), QImage::Format_RGB32);
    w.render(&target);
    Clock::duration paint{}, rebuilt{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < block; ++i)
            rebuild();
        const auto t1 = Clock::now();
        const int before = builds();
        for (int i = 0; i < block; ++i)
            w.render(&target);
        const auto t2 = Clock::now();
        if (builds() != before) {
            state.SkipWithError(rebuiltWhat);
            break;
        }
        rebuilt += t1 - t0;
        paint += t2 - t1;
        benchmark::DoNotOptimize(target.constBits());
    }
    if (rebuilt.count() > 0)
        state.counters["paint_per_rebuild"] = double(paint.count()) / double(rebuilt.count());
}
