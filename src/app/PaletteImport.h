#pragma once
// One palette import off the GUI thread. A worker opens, reads and parses the file; the window gets the
// palette back on its own thread, in one call, or nothing at all once the user cancelled. A progress box
// appears only when the import takes longer than a moment, and it never blocks the window.
#include "persistence/PaletteExchange.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <thread>

class QProgressDialog;
class QTimer;
class QWidget;

namespace tw {

// One import adds at most this many palettes of 16 colours; a file that holds more gives its first ones.
constexpr int kMaxImportPalettes = 256;

class TPaletteImport : public QObject {
public:
    enum class TResult { Imported, Refused, Cancelled };
    struct TOutcome {
        TResult Result = TResult::Refused;
        TExchangePalette Palette;
        QString Reason; // why it was refused, in the user's words
    };

    // Starts at once. `done` runs later on `owner`'s thread, never inside this constructor, and not at
    // all when the import object goes first. `onChunk` runs on the worker after each piece read.
    TPaletteImport(QWidget* owner, const QString& fileName, std::size_t maxColors,
                   std::function<void(TOutcome&)> done, std::function<void()> onChunk = {});
    // Cancels, and waits for the worker, which stops at its next look (one piece of the file at most).
    ~TPaletteImport() override;
    TPaletteImport(const TPaletteImport&) = delete;
    TPaletteImport& operator=(const TPaletteImport&) = delete;

    // Stops the worker; `done` then runs with Cancelled.
    void Cancel();
    // How long an import may take before the progress box appears.
    static constexpr int ProgressDelayMs = 300;

private:
    void Finish();
    void ShowProgress();

    QWidget* FOwner;
    QString FFileName;
    std::function<void(TOutcome&)> FDone;
    TReadControl FControl;
    TOutcome FOutcome; // written by the worker, read on the owner's thread after it ended
    std::thread FWorker;
    QTimer* FProgressTimer = nullptr;
    QPointer<QProgressDialog> FProgress;
};

} // namespace tw
