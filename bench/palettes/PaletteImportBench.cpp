// The largest import a user can make (256 palettes of 16 colours) and the save that follows, as the main
// window runs them: the longest time the window's event loop did not turn, against the whole import and
// save, and against one save of the same palettes done on the window's thread. With a palettes.xml of
// usual size and a large one. Runs on the fake platform (any Qt platform plugin).
#include "TimesReporter.h"
#include "app/MainForm.h"
#include "app/PaletteImport.h"
#include "persistence/PaletteDocument.h"
#include "persistence/PaletteFile.h"
#include "platform/FakePlatform.h"
#include "toolkit/Application.h"
#include "toolkit/ComboBox.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>

namespace {

// The shipped palettes.xml holds 10 palettes; 4096 is sixteen of the largest imports.
constexpr int kUsual = 10;
constexpr int kLarge = 4096;

QByteArray PalettesXml(int count)
{
    QByteArray xml = "<Palettes>\r\n";
    for (int p = 0; p < count; ++p) {
        xml += "  <Palette name=\"Palette " + QByteArray::number(p) + "\">";
        for (int c = 0; c < 16; ++c)
            xml +=
                "<Color COLOR=\"#" + QByteArray::number(0x100000 + p * 16 + c, 16).toUpper() + "\"></Color>";
        xml += "</Palette>\r\n";
    }
    return xml + "</Palettes>\r\n";
}

// 256 palettes of 16 colours, the most one import takes.
QByteArray LargestImport()
{
    QByteArray gpl = "GIMP Palette\nName: Imported\n";
    for (int i = 0; i < tw::kMaxImportPalettes * 16; ++i)
        gpl += QByteArray::number(i % 256) + ' ' + QByteArray::number(i / 256) + " 7\n";
    return gpl;
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}

// A window on a fresh folder holding a palettes.xml of `existing` palettes.
struct TWindow {
    QTemporaryDir Dir;
    tw::TFakePlatform Platform;
    std::unique_ptr<tw::TfrmMain> Form;

    explicit TWindow(int existing)
    {
        Platform.Folder = Dir.path();
        Platform.Screen = QImage(320, 240, QImage::Format_RGB32);
        Platform.Screen.fill(Qt::gray);
        Write(Dir.filePath(QStringLiteral("palettes.xml")), PalettesXml(existing));
        Write(Dir.filePath(QStringLiteral("import.gpl")), LargestImport());
        Form = std::make_unique<tw::TfrmMain>(Platform, Dir.path());
        Form->MessageDialog = [](const QString&) {};
        const QString import = Dir.filePath(QStringLiteral("import.gpl"));
        Form->OpenFileDialog = [import](const QString&, const QString&) { return import; };
        Form->show();
        // What the window does once after it first shows (painting, the first ticks) is not the import's.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    ~TWindow()
    {
        Form->close();
        Form.reset();
    }
};

// Measures the gaps between turns of the event loop: a zero-time timer runs once at every turn.
class TStallProbe {
public:
    TStallProbe()
    {
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Turn(); });
        FTimer.start(0);
        FSince.start();
    }
    void Turn()
    {
        FLongest = std::max(FLongest, FSince.nsecsElapsed() / 1e6);
        FSince.start();
    }
    double LongestMs()
    {
        Turn();
        return FLongest;
    }

private:
    QTimer FTimer;
    QElapsedTimer FSince;
    double FLongest = 0;
};

std::map<int, double> gStallMs; // the longest stall of each run, by the palettes in palettes.xml

void BM_ImportAndSave(benchmark::State& state)
{
    double longest = 0;
    for (auto _ : state) {
        TWindow window(int(state.range(0)));
        QElapsedTimer whole;
        whole.start();
        TStallProbe probe;
        window.Form->ImportPalette();
        while (window.Form->ImportRunning() || window.Form->PaletteFile->SaveRunning())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        state.SetIterationTime(whole.nsecsElapsed() / 1e9);
        longest = std::max(longest, probe.LongestMs());
        if (window.Form->cboPalettes->count() != int(state.range(0)) + tw::kMaxImportPalettes)
            state.SkipWithError("the import did not add its palettes");
    }
    state.counters["longest_stall_ms"] = longest;
    double& kept = gStallMs[int(state.range(0))];
    kept = std::max(kept, longest);
}
BENCHMARK(BM_ImportAndSave)
    ->Arg(kUsual)
    ->Arg(kLarge)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseManualTime();

// The reference: the same palettes, saved on the window's thread, as every save ran before.
void BM_SaveOnTheWindowsThread(benchmark::State& state)
{
    for (auto _ : state) {
        TWindow window(int(state.range(0)));
        const std::vector<tw::TColor> colors(16, 0x123456);
        for (int p = 0; p < tw::kMaxImportPalettes; ++p)
            window.Form->PaletteDocument->AppendPalette(QStringLiteral("Imported %1").arg(p))
                .StoreColors(colors);
        QElapsedTimer save;
        save.start();
        window.Form->PaletteFile->Save(window.Form->PaletteDocument, QString(), std::nullopt);
        state.SetIterationTime(save.nsecsElapsed() / 1e9);
    }
}
BENCHMARK(BM_SaveOnTheWindowsThread)
    ->Arg(kUsual)
    ->Arg(kLarge)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseManualTime();

// The median time of the run of benchmark `name` with argument `arg`.
double TimeOf(const std::map<std::string, double>& times, const char* name, int arg)
{
    char prefix[96];
    std::snprintf(prefix, sizeof prefix, "%s/%d/", name, arg);
    for (const auto& [run, seconds] : times)
        if (run.rfind(prefix, 0) == 0)
            return seconds;
    return 0;
}

class RatioReporter : public twbench::TTimesReporter {
public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const int existing : {kUsual, kLarge}) {
            const double whole = TimeOf(Times, "BM_ImportAndSave", existing);
            const double save = TimeOf(Times, "BM_SaveOnTheWindowsThread", existing);
            if (whole <= 0 || !gStallMs.count(existing))
                continue;
            const double stall = gStallMs[existing] / 1000;
            std::printf("palettes.xml of %d palettes: longest stall of the window = %.3f of the whole import "
                        "and save",
                        existing, stall / whole);
            if (save > 0)
                std::printf(", %.3f of one save on the window's thread", stall / save);
            std::printf(" (%.1f ms; bound 250 ms: %s)\n", stall * 1000, stall < 0.25 ? "met" : "NOT MET");
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    tw::TApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
