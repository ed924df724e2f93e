// The magnifier's costs, each against a reference measured in the same run (see the ratios at the end):
//  - a capture of the default view's block (270 x 164 at x6) and its nearest enlargement, against a bare
//    xcb_get_image of the same block;
//  - the smooth enlargement of a 1920 x 1080 view at x2, against pixman's separable cubic filter on the
//    same block, and against copying the output buffer once;
//  - pickColor with the cursor standing still, against one xcb_query_pointer;
//  - a capture and paint of the default view with a colour-vision simulation on, against the same with
//    it off; and the simulation of a 961 x 541 block of distinct colours, against its smooth enlargement.
// Runs on an X display (scripts/bench starts a private Xvfb).
#include "TimesReporter.h"
#include "X11Bench.h"
#include "magnifier/Magnifier.h"
#include "magnifier/Resamplers.h"
#include "platform/X11Platform.h"
#include "unit/magnifier/PixmanReference.h"

#include <QApplication>
#include <QPalette>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include <xcb/xcb.h>

using namespace tw;

namespace {

class BenchMagnifier : public TMagnifier {
public:
    using TMagnifier::CaptureRect;
    using TMagnifier::TMagnifier;
};

// The ratios printed after the table.
class RatioReporter : public twbench::TTimesReporter {
public:
    void Ratio(const char* what, const std::string& measured, const std::string& reference, double limit)
    {
        const auto m = Times.find(measured), ref = Times.find(reference);
        if (m == Times.end() || ref == Times.end())
            return;
        const double ratio = m->second / ref->second;
        if (limit > 0)
            std::printf("%-58s %7.3fx  (at most %.1fx: %s)\n", what, ratio, limit,
                        ratio <= limit ? "met" : "NOT MET");
        else
            std::printf("%-58s %7.3fx\n", what, ratio);
    }
};

struct Pixels {
    int Width, Height;
    std::vector<std::uint32_t> Bits;
    Pixels(int w, int h) : Width(w), Height(h), Bits(std::size_t(w) * std::size_t(h)) {}
    TPixelSource Source() const { return {Bits.data(), Width, Height, Width}; }
    TPixelTarget Target() { return {Bits.data(), Width, Height, Width}; }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::unique_ptr<TX11Platform> platform = TX11Platform::Create();
    xcb_connection_t* xcb = xcb_connect(nullptr, nullptr);
    if (!platform || xcb_connection_has_error(xcb)) {
        std::fprintf(stderr, "bench_magnifier needs an X display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(xcb)).data->root;

    // The default view: 270 x 164 at x6, so a block of 46 x 28 pixels.
    BenchMagnifier view(*platform);
    view.resize(270, 164);
    view.show();
    QCoreApplication::processEvents();
    const QPoint at(600, 400);
    platform->SetCursorPos(at);
    view.SetMagnification(6); // captures at the cursor, as every later CaptureRect here does
    const QRect R(at.x() - 135, at.y() - 82, 270, 164);
    const QRect block(R.x() + (270 - 46) / 2, R.y() + (164 - 28) / 2, 46, 28);

    benchmark::RegisterBenchmark("capture+nearest 270x164 x6", [&](benchmark::State& state) {
        for (auto _ : state) {
            benchmark::DoNotOptimize(view.CaptureRect(R));
            // The enlargement waits for the view to be shown or read: read it.
            benchmark::DoNotOptimize(view.View().constBits());
        }
    });
    benchmark::RegisterBenchmark("ref: xcb_get_image 46x28", [&](benchmark::State& state) {
        for (auto _ : state) {
            xcb_get_image_reply_t* reply = xcb_get_image_reply(
                xcb,
                xcb_get_image(xcb, XCB_IMAGE_FORMAT_Z_PIXMAP, root, std::int16_t(block.x()),
                              std::int16_t(block.y()), 46, 28, ~0u),
                nullptr);
            benchmark::DoNotOptimize(reply);
            std::free(reply);
        }
    });

    // A 1920 x 1080 view at x2: a block of 961 x 541, enlarged into 1922 x 1082.
    Pixels source(961, 541);
    std::mt19937 rng(1);
    for (auto& p : source.Bits)
        p = 0xFF000000u | (rng() & 0xFFFFFFu);
    Pixels out(1922, 1082), copy(1922, 1082);
    TMitchellEnlarger smoother(2);
    twtest::PixmanCubic pixman(source.Source(), 2, 4);
    benchmark::RegisterBenchmark("smooth 1920x1080 x2", [&](benchmark::State& state) {
        for (auto _ : state) {
            smoother.Enlarge(source.Source(), out.Target());
            benchmark::ClobberMemory();
        }
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ref: pixman separable cubic 1920x1080 x2", [&](benchmark::State& state) {
        for (auto _ : state) {
            pixman.Enlarge(out.Target());
            benchmark::ClobberMemory();
        }
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ref: copy of the 1922x1082 output", [&](benchmark::State& state) {
        for (auto _ : state) {
            std::memcpy(copy.Bits.data(), out.Bits.data(), out.Bits.size() * sizeof(std::uint32_t));
            benchmark::ClobberMemory();
        }
    })->Unit(benchmark::kMillisecond);

    benchmark::RegisterBenchmark("pickColor, cursor still", [&](benchmark::State& state) {
        view.pickColor(true);
        for (auto _ : state)
            benchmark::DoNotOptimize(view.pickColor(false));
    });
    benchmark::RegisterBenchmark("ref: xcb_query_pointer",
                                 [&](benchmark::State& state) { twbench::QueryPointers(state, xcb); });

    // A screen of other pixels than the desktop's black: a window of distinct colours under the view's
    // block, so that the simulation cannot lean on runs of one colour.
    QImage noise(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            noise.setPixel(x, y, 0xFF000000u | (rng() & 0xFFFFFFu));
    QWidget backdrop;
    backdrop.setWindowFlags(Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint);
    QPalette pal;
    pal.setBrush(QPalette::Window, QBrush(noise));
    backdrop.setPalette(pal);
    backdrop.setAutoFillBackground(true);
    backdrop.setGeometry(block.adjusted(-8, -8, 8, 8));
    backdrop.show();
    QCoreApplication::processEvents();
    for (const auto& [name, vision] :
         {std::pair{"paint 270x164 x6, normal vision", TColorVision::Normal},
          std::pair{"paint 270x164 x6, deuteranopia", TColorVision::Deuteranopia}}) {
        benchmark::RegisterBenchmark(name, [&, vision = vision](benchmark::State& state) {
            view.SetSimulation(vision);
            for (auto _ : state) {
                view.CaptureRect(R);
                view.repaint();
            }
            view.SetSimulation(TColorVision::Normal);
        });
    }
    Pixels simulated(961, 541);
    benchmark::RegisterBenchmark("simulate 961x541 distinct colours", [&](benchmark::State& state) {
        for (auto _ : state) {
            simulated.Bits = source.Bits;
            SimulateColorVision(simulated.Bits.data(), 961, 541, 961, TColorVision::Deuteranopia);
            benchmark::ClobberMemory();
        }
    })->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.Ratio("capture+nearest / xcb_get_image", "capture+nearest 270x164 x6",
                   "ref: xcb_get_image 46x28", 2.0);
    reporter.Ratio("smooth / pixman separable cubic", "smooth 1920x1080 x2",
                   "ref: pixman separable cubic 1920x1080 x2", 0.2);
    reporter.Ratio("smooth / one copy of the output", "smooth 1920x1080 x2",
                   "ref: copy of the 1922x1082 output", 0);
    reporter.Ratio("pickColor (cursor still) / xcb_query_pointer", "pickColor, cursor still",
                   "ref: xcb_query_pointer", 0);
    reporter.Ratio("paint with deuteranopia / with normal vision", "paint 270x164 x6, deuteranopia",
                   "paint 270x164 x6, normal vision", 0);
    reporter.Ratio("simulate 961x541 / smooth 1920x1080 x2", "simulate 961x541 distinct colours",
                   "smooth 1920x1080 x2", 0);
    benchmark::Shutdown();
    xcb_disconnect(xcb);
    return 0;
}
