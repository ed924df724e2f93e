// The palette list and its commands, and palettes.xml. Each document step runs in its own guard: an error
// ends that step, leaves what it did, and shows the error item; the command goes on after the guard. A
// save that fails is the exception: it is reported, and the list stays. Other programs may change the
// file too: saves merge with what they wrote (TPaletteFile), and a change while idle refreshes the list.
#include "app/MainForm.h"

#include "persistence/FileSystem.h"
#include "persistence/PaletteDocument.h"
#include "persistence/PaletteFile.h"
#include "persistence/PaletteExchange.h"
#include "persistence/RecoveryCopy.h"
#include "persistence/TintwiseOptions.h"
#include "toolkit/ComboBox.h"
#include "toolkit/GroupBox.h"
#include "toolkit/Log.h"
#include "toolkit/StaticText.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSignalBlocker>
#include <QTimer>

namespace tw {

namespace {

const QString kPaletteError = QStringLiteral("Error loading Palettes.xml");
const QString kPalettesCaption = QStringLiteral(" Palettes ");

QString WithoutAmpersands(QString name) { return name.remove(u'&'); }

QString SaveFailureText(const QString& path, const std::exception& e)
{
    const QString why = QString::fromStdString(e.what());
    if (dynamic_cast<const EPaletteKept*>(&e))
        return QStringLiteral("The palettes could not be saved: %1 is kept as it is, because %2.")
            .arg(path, why);
    return QStringLiteral("The palettes could not be saved to %1.\n\n%2").arg(path, why);
}

// A command waiting for an answer, or a list dropped down, goes on with the list it showed.
bool ListMayChange() { return !QApplication::activeModalWidget() && !QApplication::activePopupWidget(); }

} // namespace

// Runs `step`; any error in it shows the error item instead of the list.
template <typename Step>
static void Guarded(TfrmMain& form, Step step)
{
    try {
        step();
    } catch (const std::exception&) {
        form.ShowPaletteError();
    }
}

static TPaletteDocument& Document(const std::unique_ptr<TPaletteDocument>& doc)
{
    if (!doc)
        throw EPaletteError(kPaletteError);
    return *doc;
}

void TfrmMain::ShowPaletteError()
{
    cboPalettes->clear();
    cboPalettes->addItem(kPaletteError);
    cboPalettes->SetItemIndex(0);
}

// A save that fails says so and changes nothing else: the file stays as it was, and the list and the
// chips keep what the user sees, so that nothing is lost before the user can act.
bool TfrmMain::SavePalettes()
{
    if (!PaletteDocument)
        return false;
    // While a save runs on the worker, this one follows it there. The close and the session manager need
    // the file written when this returns: they wait for that save, and this one then does what it left.
    if (PaletteFile->SaveRunning()) {
        if (!FClosed && !FUnattended) {
            FPaletteSaveQueued = true;
            return false;
        }
        try {
            PaletteFile->FinishSave(PaletteDocument, cboPalettes->Text(), ChipColorTexts(), false);
        } catch (const std::exception& e) {
            qCInfo(lcFiles) << "palettes.xml: the save on the worker failed; saving again:" << e.what();
        }
        FPaletteSaveQueued = false;
    }
    const QString path = QDir::toNativeSeparators(PalettesFileName());
    const QString selected = cboPalettes->Text();
    TPaletteFile::TSaveOutcome outcome;
    grpPalettes->SetCaption(kPalettesCaption);
    try {
        outcome = PaletteFile->Save(PaletteDocument, selected, ChipColorTexts(), *FileSystem);
    } catch (const std::exception& e) {
        PaletteSaveFailed(SaveFailureText(path, e));
        return false;
    }
    if (outcome.Busy) {
        PaletteSaveWaits();
        return false;
    }
    FPaletteWaitingSince.reset();
    if (!outcome.Merged)
        return false;
    ShowMergedPalettes(selected, outcome.Merge);
    return true;
}

void TfrmMain::SavePalettesInBackground()
{
    if (!PaletteDocument)
        return;
    if (FClosed || FUnattended || PaletteFile->SaveRunning()) {
        SavePalettes();
        return;
    }
    FPaletteSaveQueued = false;
    try {
        PaletteFile->StartSave(*PaletteDocument, cboPalettes->Text(), ChipColorTexts(), FileSystem, this,
                               [this](std::uint64_t serial) { PaletteSaveEnded(serial); });
    } catch (const std::exception& e) {
        // No copy of the palettes to save from (memory): saved here instead.
        qCInfo(lcFiles) << "palettes.xml: cannot save on a worker:" << e.what();
        SavePalettes();
    }
}

void TfrmMain::PaletteSaveEnded(std::uint64_t Serial)
{
    // A save that had to be done when it returned took this one in already.
    if (PaletteFile->RunningSave() != Serial)
        return;
    const QString selected = cboPalettes->Text();
    const bool mayShow = ListMayChange();
    TPaletteFile::TSaveOutcome outcome;
    try {
        outcome = PaletteFile->FinishSave(PaletteDocument, selected, ChipColorTexts(), mayShow);
    } catch (const std::exception& e) {
        PaletteSaveFailed(SaveFailureText(QDir::toNativeSeparators(PalettesFileName()), e));
        // A save asked for meanwhile still runs, as it would have after a failed one before it.
        if (std::exchange(FPaletteSaveQueued, false))
            FPaletteRetry->start(0);
        return;
    }
    if (outcome.Busy) {
        FPaletteSaveQueued = false;
        PaletteSaveWaits();
        return;
    }
    grpPalettes->SetCaption(kPalettesCaption);
    FPaletteWaitingSince.reset();
    if (outcome.Merged)
        ShowMergedPalettes(selected, outcome.Merge);
    // The file holds a merge the list does not show yet, or a command changed the palettes meanwhile.
    if (std::exchange(FPaletteSaveQueued, false) || outcome.Behind)
        FPaletteRetry->start(0);
}

void TfrmMain::PaletteSaveFailed(const QString& Text)
{
    if (!FUnattended) {
        MessageDialog(Text);
        return;
    }
    ReportUnattended(Text);
    KeepUnsavedPalettes();
}

// The document as it stands, the chips stored, in a file of its own: the session is ending, and what the
// user collected since the last save would otherwise go with it.
void TfrmMain::KeepUnsavedPalettes()
{
    QByteArray bytes;
    try {
        bytes = PaletteDocument->Serialize();
    } catch (const std::exception& e) {
        ReportUnattended(QStringLiteral("The palettes could not be kept in a recovery copy either: %1")
                             .arg(QString::fromStdString(e.what())));
        return;
    }
    // Nothing is lost when the file holds the same palettes (only a plain file is read: a pipe could be
    // endless).
    const QString file = PalettesFileName();
    if (QFileInfo(file).isFile()) {
        try {
            if (ContentsOf(*TPaletteDocument::LoadFromFile(file)) == ContentsOf(*PaletteDocument))
                return;
        } catch (const std::exception&) {
            // Unreadable: the copy holds what would be lost.
        }
    }
    try {
        const QString copy = WriteRecoveryCopy(file, bytes, QDateTime::currentDateTime());
        Options->RecoveredPalettes = QFileInfo(copy).fileName();
        ReportUnattended(
            QStringLiteral("The palettes that could not be saved are kept in %1; it can take the "
                           "place of palettes.xml.")
                .arg(QDir::toNativeSeparators(copy)));
    } catch (const std::exception& e) {
        ReportUnattended(QStringLiteral("The palettes could not be kept in a recovery copy either: %1")
                             .arg(QString::fromStdString(e.what())));
    }
}

void TfrmMain::TellRecoveredPalettes()
{
    // Told once: the key goes with the next save of the settings.
    const QString name = QFileInfo(Options->RecoveredPalettes).fileName();
    Options->RecoveredPalettes.clear();
    const QString copy = QDir(QFileInfo(PalettesFileName()).absolutePath()).filePath(name);
    if (name.isEmpty() || !QFileInfo(copy).isFile())
        return;
    // The window is still being built: the message waits until the event loop runs.
    QTimer::singleShot(0, this, [this, copy] {
        if (MessageDialog && !FUnattended)
            MessageDialog(
                QStringLiteral("When Tintwise was last ended by the system (a logout, a shutdown or "
                               "a signal), the palettes could not be saved to palettes.xml. They "
                               "are kept in %1.\n\nTo take them back, close Tintwise and put that "
                               "file in the place of palettes.xml.")
                    .arg(QDir::toNativeSeparators(copy)));
    });
}

// Another process holds palettes.xml's lock: the document keeps the changes and the save is tried again
// from the event loop, so that the window never waits on the other process. Only a wait that lasts shows.
void TfrmMain::PaletteSaveWaits()
{
    const auto now = std::chrono::steady_clock::now();
    if (!FPaletteWaitingSince)
        FPaletteWaitingSince = now;
    if (now - *FPaletteWaitingSince >= std::chrono::seconds(2))
        grpPalettes->SetCaption(QStringLiteral(" Palettes (waiting to save) "));
    FPaletteRetry->start(500);
}

QStringList TfrmMain::ChipColorTexts() const
{
    QStringList texts;
    for (int i = 1; i <= 16; ++i)
        if (IsChipGrabbed(i))
            texts << TPalette::ColorToText(ChipByIndex(i)->Color());
    return texts;
}

void TfrmMain::RefillPaletteList(const QString& selected)
{
    Guarded(*this, [&] {
        QStringList names;
        for (const TPalette& palette : Document(PaletteDocument).Palettes())
            names << palette.Name();
        // One change of the list's model, not one per item: thousands of palettes stay quick.
        const QSignalBlocker quiet(cboPalettes);
        cboPalettes->clear();
        cboPalettes->addItems(names);
        cboPalettes->SetItemIndex(names.indexOf(selected));
    });
}

void TfrmMain::ShowMergedPalettes(const QString& selected, const TPaletteMergeResult& merge)
{
    RefillPaletteList(selected);
    // The chips had nothing of their own for a palette the other side changed: show it as it now is, or
    // the next store would write the old colours over the other side's.
    if (merge.SelectedFromElsewhere)
        LoadPalette();
}

void TfrmMain::WatchPalettes()
{
    // The saves that wait (for another process's lock, or for the one on the worker) run from here, off the
    // window's thread, once no command waits for an answer.
    FPaletteRetry = new QTimer(this);
    FPaletteRetry->setSingleShot(true);
    connect(FPaletteRetry, &QTimer::timeout, this, [this] {
        if (FClosed)
            return;
        if (!ListMayChange()) {
            FPaletteRetry->start(150);
            return;
        }
        SavePalettesInBackground();
    });
    FPaletteRecheck = new QTimer(this);
    FPaletteRecheck->setSingleShot(true);
    FPaletteRecheck->setInterval(150);
    connect(FPaletteRecheck, &QTimer::timeout, this, [this] { PalettesChangedOnDisk(); });
    FPaletteWatcher = new QFileSystemWatcher(this);
    // The folder too: a file renamed over palettes.xml, or one made after it was deleted, is seen there.
    FPaletteWatcher->addPath(FDataFolder);
    if (QFileInfo::exists(PalettesFileName()))
        FPaletteWatcher->addPath(PalettesFileName());
    const auto changed = [this](const QString&) { FPaletteRecheck->start(); };
    connect(FPaletteWatcher, &QFileSystemWatcher::fileChanged, this, changed);
    connect(FPaletteWatcher, &QFileSystemWatcher::directoryChanged, this, changed);
}

void TfrmMain::PalettesChangedOnDisk()
{
    // A file renamed over the old one ends the watch on it.
    if (FPaletteWatcher && !FPaletteWatcher->files().contains(PalettesFileName()) &&
        QFileInfo::exists(PalettesFileName()))
        FPaletteWatcher->addPath(PalettesFileName());
    if (FClosed || !PaletteFile)
        return;
    // A command waiting for an answer, or a list dropped down, goes on with the list it showed; look again
    // after it, as after a save on the worker, which takes in what it finds. The program's own saves find
    // the file as they left it, so they change nothing here.
    if (!ListMayChange() || PaletteFile->SaveRunning()) {
        FPaletteRecheck->start();
        return;
    }
    const QString selected = cboPalettes->Text();
    std::optional<TPaletteMergeResult> merge;
    Guarded(*this, [&] { merge = PaletteFile->Refresh(PaletteDocument, selected, ChipColorTexts()); });
    if (merge)
        ShowMergedPalettes(selected, *merge);
}

void TfrmMain::AddPalettesAndSave(const std::vector<TPaletteColors>& palettes)
{
    const QString selected = cboPalettes->Text();
    Guarded(*this, [&] {
        for (const TPaletteColors& palette : palettes)
            Document(PaletteDocument).AppendPalette(palette.Name).StoreColors(palette.Colors);
    });
    if (!PaletteDocument)
        return;
    RefillPaletteList(selected);
    // Hundreds of palettes make a large file: written on the worker.
    SavePalettesInBackground();
}

void TfrmMain::FillPaletteList()
{
    Guarded(*this, [&] {
        cboPalettes->clear();
        QStringList names;
        for (const TPalette& palette : Document(PaletteDocument).Palettes())
            names << palette.Name();
        {
            const QSignalBlocker quiet(cboPalettes);
            cboPalettes->addItems(names);
        }
        if (cboPalettes->count() > 0)
            cboPalettes->SetItemIndex(0);
        LoadPalette();
    });
}

void TfrmMain::LoadPalette()
{
    {
        const TReadoutHold hold(FReadoutHeld);
        Guarded(*this, [&] {
            ClearChips();
            const QString selected = cboPalettes->Text();
            for (const TPalette& palette : Document(PaletteDocument).Palettes()) {
                if (palette.Name() != selected)
                    continue;
                int k = 0;
                palette.ReadColors([&](TColor color) {
                    SelectChip(++k);
                    CurrentChip->SetColor(color);
                    SetGrabbed(true);
                });
            }
        });
    }
    // The one readout of the loading, on chip 1: the palette's first colour, or the chip the clearing
    // ended on when there was none (or the palettes could not be read).
    SelectChip(1);
}

void TfrmMain::StorePalette()
{
    Guarded(*this, [&] {
        const QString selected = cboPalettes->Text();
        std::vector<TColor> colors;
        for (int i = 1; i <= 16; ++i)
            if (IsChipGrabbed(i))
                colors.push_back(ChipByIndex(i)->Color());
        for (TPalette& palette : Document(PaletteDocument).Palettes())
            if (palette.Name() == selected)
                palette.StoreColors(colors);
    });
}

void TfrmMain::cboPalettesEnter()
{
    StorePalette();
    SavePalettes();
}

void TfrmMain::cboPalettesChange()
{
    LoadPalette();
    FocusChip1();
}

void TfrmMain::cmdNewClick()
{
    StorePalette();
    SavePalettes();
    QString name;
    if (!InputQueryDialog(QStringLiteral("Tintwise"), QStringLiteral("Enter a name for the new Palette"),
                          name))
        return;
    name = WithoutAmpersands(name);
    Guarded(*this, [&] { Document(PaletteDocument).AppendPalette(name); });
    // A save that merged with another program's change shows the new palette already: the last of the
    // name is the one just made.
    if (SavePalettes()) {
        int last = -1;
        for (int i = 0; i < cboPalettes->count(); ++i)
            if (cboPalettes->itemText(i) == name)
                last = i;
        cboPalettes->SetItemIndex(last);
    } else {
        cboPalettes->addItem(name);
        cboPalettes->SetItemIndex(cboPalettes->count() - 1);
    }
    ClearChips();
    FocusChip1();
}

void TfrmMain::AppendPalettes(const std::vector<TPaletteColors>& Palettes)
{
    if (Palettes.empty())
        return;
    // As New does: the chips go into the palette they came from before another is shown.
    StorePalette();
    AddPalettesAndSave(Palettes);
    const int first = cboPalettes->findText(Palettes.front().Name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (first >= 0) {
        cboPalettes->SetItemIndex(first);
        LoadPalette();
    }
    FocusChip1();
}

void TfrmMain::cmdEditClick()
{
    const int index = cboPalettes->ItemIndex();
    const QString selected = cboPalettes->Text();
    QString answer = selected;
    // With nothing selected there is no palette to rename, and the list is left as it is.
    const auto showAnswer = [&] {
        if (index >= 0 && index < cboPalettes->count()) {
            cboPalettes->setItemText(index, answer);
            cboPalettes->SetItemIndex(index);
        }
    };
    bool refilled = false;
    if (InputQueryDialog(QStringLiteral("Tintwise"), QStringLiteral("Enter a new name for the Palette"),
                         answer)) {
        answer = WithoutAmpersands(answer);
        bool renamed = false;
        Guarded(*this, [&] {
            for (TPalette& palette : Document(PaletteDocument).Palettes())
                if (palette.Name() == selected)
                    palette.SetName(answer);
            renamed = true;
        });
        if (renamed)
            PaletteFile->NoteRename(selected, answer);
        // Before the save: a merge finds the selected palette by the list's text.
        showAnswer();
        refilled = SavePalettes();
    }
    if (!refilled)
        showAnswer();
    FocusChip1();
}

void TfrmMain::cmdDeleteClick()
{
    StorePalette();
    SavePalettes();
    const QString selected = cboPalettes->Text();
    // Whatever stops the deletion is said: the list alone would only show the error item.
    Guarded(*this, [&] {
        try {
            Document(PaletteDocument).RemovePalettes(selected);
        } catch (const EPaletteError& e) {
            MessageDialog(PaletteDocument
                              ? QStringLiteral("The palette \"%1\" could not be deleted. %2.")
                                    .arg(selected, e.Message())
                              : QStringLiteral("No palette was deleted: palettes.xml could not be "
                                               "read when Tintwise started."));
            throw;
        }
    });
    SavePalettes();
    FillPaletteList();
    FocusChip1();
}

} // namespace tw
