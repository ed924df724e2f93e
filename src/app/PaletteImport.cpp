/*
 * Runs ReadPaletteFileAt on a std::thread and turns its return value, or the exceptions caught
 * here, into one TOutcome. The worker's last act is to queue Finish on the thread this object
 * lives in; Finish joins the worker before it touches FOutcome, and that join orders the worker's
 * writes before the reads there. While the worker runs, FControl is shared: this side sets
 * Cancelled and polls Permille.
 */
#include "app/PaletteImport.h"

#include <QFileInfo>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>

namespace tw {

TPaletteImport::TPaletteImport(QWidget* owner, const QString& fileName, std::size_t maxColors,
                               std::function<void(TOutcome&)> done, std::function<void()> onChunk)
    : QObject(owner), FOwner(owner), FFileName(fileName), FDone(std::move(done))
{
    FControl.MaxColors = maxColors;
    FControl.OnChunk = std::move(onChunk);
    FProgressTimer = new QTimer(this);
    FProgressTimer->setSingleShot(true);
    connect(FProgressTimer, &QTimer::timeout, this, [this] { ShowProgress(); });
    FProgressTimer->start(ProgressDelayMs);
    // Started last, since the worker reads FFileName and FControl from its first step.
    FWorker = std::thread([this] {
        try {
            FOutcome.Palette = ReadPaletteFileAt(FFileName, FControl);
            FOutcome.Result = TResult::Imported;
        } catch (const EPaletteFormatError& e) {
            FOutcome.Result = TResult::Refused;
            FOutcome.Reason = e.Message();
        } catch (const EImportCancelled&) {
            FOutcome.Result = TResult::Cancelled;
        } catch (const std::bad_alloc&) {
            FOutcome.Result = TResult::Refused;
            FOutcome.Reason = QStringLiteral("there is not enough memory to read it");
        }
        // Posted to this object: the destructor joins the worker before the object goes, and the posted
        // call goes with it.
        QMetaObject::invokeMethod(
            this, [this] { Finish(); }, Qt::QueuedConnection);
    });
}

TPaletteImport::~TPaletteImport()
{
    FControl.Cancelled = true;
    if (FWorker.joinable())
        FWorker.join();
    // The box is a child of FOwner, not of this object, so left open it would outlive the import.
    if (FProgress)
        FProgress->close();
}

void TPaletteImport::Cancel() { FControl.Cancelled = true; }

void TPaletteImport::ShowProgress()
{
    FProgress = new QProgressDialog(FOwner);
    FProgress->setAttribute(Qt::WA_DeleteOnClose);
    FProgress->setWindowTitle(QStringLiteral("Tintwise"));
    FProgress->setLabelText(QStringLiteral("Importing %1…").arg(QFileInfo(FFileName).fileName()));
    FProgress->setWindowModality(Qt::NonModal);
    FProgress->setRange(0, 1000);
    FProgress->setMinimumDuration(0);
    // Otherwise reaching 1000 would hide the box while the worker may still be busy.
    FProgress->setAutoClose(false);
    FProgress->setAutoReset(false);
    connect(FProgress, &QProgressDialog::canceled, this, [this] { Cancel(); });
    auto* follow = new QTimer(FProgress);
    connect(follow, &QTimer::timeout, FProgress, [this] { FProgress->setValue(FControl.Permille); });
    follow->start(100);
    FProgress->setValue(FControl.Permille);
    FProgress->show();
}

void TPaletteImport::Finish()
{
    if (FWorker.joinable())
        FWorker.join();
    // An import that ends before ProgressDelayMs has passed shows no box; unstopped, the timer
    // would open one after the outcome was delivered.
    FProgressTimer->stop();
    if (FProgress)
        FProgress->close();
    // A cancel that came after the worker's last look still wins: nothing is imported.
    if (FControl.Cancelled)
        FOutcome.Result = TResult::Cancelled;
    if (FDone)
        FDone(FOutcome);
}

} // namespace tw
