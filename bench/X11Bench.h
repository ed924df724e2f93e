#pragma once
// What the benches on an X display share: the reference most of them are measured against, and the main
// window set up as the program shows it.
#include "app/MainForm.h"
#include "platform/X11Platform.h"
#include "toolkit/Application.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

namespace twbench {

// One pointer query to the X server per iteration: the least a tick of the program can do.
inline void QueryPointers(benchmark::State& state, xcb_connection_t* c)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    for (auto _ : state) {
        xcb_query_pointer_reply_t* r = xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr);
        benchmark::DoNotOptimize(r);
        std::free(r);
    }
}

// The main window on the current X display with its files in a folder of its own, and a connection of
// the bench's own to the same server. Messages go to the terminal: a message box would wait for a click
// that never comes.
class TMainWindowBench {
public:
    // `name` is the bench's, for the message when there is no X display (Ready() is false then).
    TMainWindowBench(int& argc, char** argv, const char* name) : FArgc(argc), FArgv(argv)
    {
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
        FPlatform = tw::TX11Platform::Create();
        if (!FPlatform) {
            std::fprintf(stderr, "%s needs an X display\n", name);
            return;
        }
        FApp.emplace(argc, argv);
        FConnection = xcb_connect(nullptr, nullptr);
    }
    ~TMainWindowBench()
    {
        if (FConnection)
            xcb_disconnect(FConnection);
    }
    TMainWindowBench(const TMainWindowBench&) = delete;
    TMainWindowBench& operator=(const TMainWindowBench&) = delete;

    bool Ready() const { return FPlatform != nullptr; }
    tw::TX11Platform& Platform() { return *FPlatform; }
    xcb_connection_t* Connection() const { return FConnection; }

    tw::TfrmMain& ShowForm()
    {
        FForm = std::make_unique<tw::TfrmMain>(*FPlatform, FDir.path());
        FForm->MessageDialog = [](const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); };
        // Each read of the loop's clock a frame after the last: every tick and pick move measured here
        // shows its sample, as the first sample after a frame does.
        FForm->Clock = [t = tw::TSamplingPace::TTime()]() mutable { return t += std::chrono::milliseconds(20); };
        FForm->show();
        QCoreApplication::processEvents();
        return *FForm;
    }

    // Runs the benchmarks the command line chooses, reported through `reporter`.
    int Run(benchmark::BenchmarkReporter& reporter)
    {
        benchmark::Initialize(&FArgc, FArgv);
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
        return 0;
    }

private:
    int& FArgc;
    char** FArgv;
    std::unique_ptr<tw::TX11Platform> FPlatform;
    std::optional<tw::TApplication> FApp;
    QTemporaryDir FDir;
    std::unique_ptr<tw::TfrmMain> FForm;
    xcb_connection_t* FConnection = nullptr;
};

} // namespace twbench
