// The palette list and its commands, and palettes.xml. Each document step runs in its own guard: an error
// ends that step, leaves what it did, and shows the error item; the command goes on after the guard. A
// save that fails is the exception: it is reported, and the list stays.
#include "app/MainForm.h"

#include "persistence/FileSystem.h"
#include "persistence/PaletteDocument.h"
#include "persistence/PaletteExchange.h"
#include "toolkit/ComboBox.h"
#include "toolkit/StaticText.h"

#include <QDir>

namespace tw {

namespace {

const QString kPaletteError = QStringLiteral("Error loading Palettes.xml");

QString WithoutAmpersands(QString name) { return name.remove(u'&'); }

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
void TfrmMain::SavePalettes()
{
    if (!PaletteDocument)
        return;
    const QString path = QDir::toNativeSeparators(PalettesFileName());
    if (!PaletteDocument->CanRewrite()) {
        // Nothing to lose while the palettes are as the file has them.
        if (PaletteDocument->ChangedSinceLoad())
            MessageDialog(QStringLiteral("The palettes could not be saved: %1 is kept as it is, because %2.")
                              .arg(path, PaletteDocument->KeptReason()));
        return;
    }
    try {
        PaletteDocument->Save(PalettesFileName(), *FileSystem);
    } catch (const std::exception& e) {
        MessageDialog(QStringLiteral("The palettes could not be saved to %1.\n\n%2")
                          .arg(path, QString::fromStdString(e.what())));
    }
}

void TfrmMain::FillPaletteList()
{
    Guarded(*this, [&] {
        cboPalettes->clear();
        for (const TPalette& palette : Document(PaletteDocument).Palettes())
            cboPalettes->addItem(palette.Name());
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
    SavePalettes();
    cboPalettes->addItem(name);
    cboPalettes->SetItemIndex(cboPalettes->count() - 1);
    ClearChips();
    FocusChip1();
}

void TfrmMain::AppendPalettes(const std::vector<TNamedColors>& Palettes)
{
    StorePalette();
    SavePalettes();
    const int first = cboPalettes->count();
    bool added = false;
    Guarded(*this, [&] {
        for (const TNamedColors& part : Palettes) {
            TPalette palette = Document(PaletteDocument).AppendPalette(WithoutAmpersands(part.Name));
            palette.StoreColors(part.Colors);
        }
        added = true;
    });
    SavePalettes();
    if (added) {
        for (const TNamedColors& palette : Palettes)
            cboPalettes->addItem(WithoutAmpersands(palette.Name));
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
    if (InputQueryDialog(QStringLiteral("Tintwise"), QStringLiteral("Enter a new name for the Palette"),
                         answer)) {
        answer = WithoutAmpersands(answer);
        Guarded(*this, [&] {
            for (TPalette& palette : Document(PaletteDocument).Palettes())
                if (palette.Name() == selected)
                    palette.SetName(answer);
        });
        SavePalettes();
    }
    // With nothing selected there is no palette to rename, and the list is left as it is.
    if (index >= 0 && index < cboPalettes->count()) {
        cboPalettes->setItemText(index, answer);
        cboPalettes->SetItemIndex(index);
    }
    FocusChip1();
}

void TfrmMain::cmdDeleteClick()
{
    StorePalette();
    SavePalettes();
    const QString selected = cboPalettes->Text();
    Guarded(*this, [&] { Document(PaletteDocument).RemovePalettes(selected); });
    SavePalettes();
    FillPaletteList();
    FocusChip1();
}

} // namespace tw
