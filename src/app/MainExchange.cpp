// Colours and palettes to and from other programs: the Copy as menus, Ctrl+V, and the palette list's
// Import and Export.
#include "app/MainForm.h"

#include "app/PaletteImport.h"
#include "persistence/AtomicSave.h"
#include "persistence/PaletteExchange.h"
#include "persistence/TintwiseOptions.h"
#include "pickers/ColorText.h"
#include "platform/Platform.h"
#include "toolkit/ComboBox.h"
#include "toolkit/SpeedButton.h"
#include "toolkit/StaticText.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QToolTip>

namespace tw {

namespace {

// One export choice: its menu caption, the filter for the save dialog, and the suffix without its
// dot, which ExportPalette adds itself.
struct TExportKind {
    TPaletteFormat Format;
    const char* Caption;
    const char* Filter;
    const char* Suffix;
};

// The menu and ExportPalette both read this table. ExportPalette uses the row it finds without a
// test for a missing one, so every format passed to it needs a row here.
constexpr TExportKind ExportKinds[] = {
    {TPaletteFormat::Gpl, "Export as GIMP Palette…", "GIMP palette (*.gpl)", "gpl"},
    {TPaletteFormat::Ase, "Export as Adobe Swatch Exchange…", "Adobe Swatch Exchange (*.ase)", "ase"},
    {TPaletteFormat::Css, "Export as CSS Custom Properties…", "CSS custom properties (*.css)", "css"},
};

// A palette name the list does not hold yet: an imported palette that shared a name with one of the
// user's would share its every store too, and the user's colours would be overwritten.
QString FreeName(const QString& name, const QSet<QString>& taken)
{
    // A free name comes back unchanged. With "Sea" and "Sea (2)" taken, the loop tries 2, then 3,
    // and returns "Sea (3)".
    QString candidate = name;
    for (int n = 2; taken.contains(candidate); ++n)
        candidate = QStringLiteral("%1 (%2)").arg(name).arg(n);
    return candidate;
}

} // namespace

// Sets up the file dialogs and connects the menus. It goes through the chips, the colour box, the
// copy button and the palette list at once, so all of them must have been created before.
void TfrmMain::CreateExchangeMenus()
{
    // ImportPalette and ExportPalette call the dialogs through these members. An empty string
    // means that the user cancelled, and a replacement must keep to that.
    OpenFileDialog = [this](const QString& caption, const QString& filter) {
        return QFileDialog::getOpenFileName(this, caption, QString(), filter);
    };
    SaveFileDialog = [this](const QString& caption, const QString& filter, const QString& suggested) {
        return QFileDialog::getSaveFileName(this, caption, suggested, filter);
    };
    // The chips, the colour box and the copy button share one handler; ChipMenu decides by the
    // source what each of them offers.
    std::vector<QWidget*> sources(txtColor.begin(), txtColor.end());
    sources.push_back(txtColorCurrent);
    sources.push_back(cmdCopy);
    for (QWidget* source : sources) {
        source->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(source, &QWidget::customContextMenuRequested, this,
                [this, source](const QPoint& pos) { ChipMenu(source)->popup(source->mapToGlobal(pos)); });
    }
    // The palette list gets its own menu in place of the colour formats. It is built at each
    // request, because its entries depend on the selection and on a running import.
    cboPalettes->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cboPalettes, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PaletteExchangeMenu()->popup(cboPalettes->mapToGlobal(pos)); });
}

// Builds the format entries for one source widget; ChipMenu may add to them before the menu is
// shown. The source is passed on to CopyAs, which reads the colour when an entry is chosen and not
// when the menu opens.
QMenu* TfrmMain::CopyAsMenu(QWidget* Source)
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // A popup takes the desktop's menu font, not its parent's: the window's own reads as one with it.
    menu->setFont(font());
    menu->setTitle(QStringLiteral("Copy as"));
    for (const TCopyFormatInfo& f : CopyFormats()) {
        const TCopyFormat format = f.Format;
        QAction* action = menu->addAction(QStringLiteral("Copy as ") + QString::fromUtf8(f.Caption));
        action->setCheckable(true);
        // With no format remembered the optional is empty and equals none of the formats, so no
        // entry is checked.
        action->setChecked(RememberedCopyFormat() == format);
        connect(action, &QAction::triggered, this, [this, Source, format] { CopyAs(Source, format); });
    }
    return menu;
}

// Copies in the chosen format and remembers it, so the copy button's next click can use the same
// one through RememberedCopyFormat.
void TfrmMain::CopyAs(QWidget* Source, TCopyFormat Format)
{
    // A chip gives its own colour; the colour box and cmdCopy give the current colour.
    TColor color = CurrentChip->Color();
    if (auto* chip = qobject_cast<TStaticText*>(Source))
        color = chip->Color();
    FPlatform.SetClipboardColor(ColorToCopyText(color, Format), ColorClipboardData(color));
    // Kept as the format's key, the text that CopyFormatFromKey turns back into a format.
    Options->CopyFormat = QString::fromLatin1(CopyFormatInfo(Format).Key);
    FocusChip1();
}

std::optional<TCopyFormat> TfrmMain::RememberedCopyFormat() const
{
    // Without options there is no remembered format, and cmdCopyClick then falls back on its "#"
    // toggle.
    return Options ? CopyFormatFromKey(Options->CopyFormat) : std::nullopt;
}

// Only asks for the text; the chip changes in PasteClipboardText. That chip is the one current
// when the answer arrives, which may differ from the one current when the keys were pressed.
void TfrmMain::PasteColor()
{
    // A text field pastes text, as it always has.
    if (qobject_cast<QLineEdit*>(QApplication::focusWidget()))
        return;
    // The clipboard's owner is another program, which may be slow or never answer: the window goes on
    // meanwhile, and the colour arrives with the answer.
    FPlatform.RequestClipboardText([self = QPointer<TfrmMain>(this)](const TClipboardText& answer) {
        // QPointer becomes null when the window is destroyed, so an answer that arrives after that
        // is dropped.
        if (self)
            self->PasteClipboardText(answer);
    });
}

// Turns the answer into either a colour or a reason. Only a Text answer can fill in reading.Color;
// every other result leaves it empty and ends at the one test below, before the chip has been
// touched.
void TfrmMain::PasteClipboardText(const TClipboardText& Answer)
{
    TColorReading reading;
    // The reason for an answer without text, and for a text that was refused with no reason of its
    // own.
    QString why = QStringLiteral("The clipboard holds no colour");
    switch (Answer.Result) {
    case TClipboardText::TResult::Text:
        reading = ReadClipboardColor(Answer.Text, Answer.Own);
        if (!reading.Refusal.isEmpty())
            why = reading.Refusal;
        break;
    case TClipboardText::TResult::NoText: break;
    case TClipboardText::TResult::TooLarge:
        why = QStringLiteral("The clipboard holds more than %1 KiB, far too much for a colour: not read")
                  .arg(TPlatform::ClipboardSizeLimit / 1024);
        break;
    case TClipboardText::TResult::NoAnswer:
        // Divided by 1000.0 and not 1000, so that a limit of 1500 ms would read 1.5 s and not 1 s.
        why = QStringLiteral("The program holding the clipboard did not answer within %1 s: nothing pasted")
                  .arg(TPlatform::ClipboardTimeLimitMs / 1000.0);
        break;
    case TClipboardText::TResult::Unreadable:
        why = QStringLiteral("This desktop's clipboard cannot be read without waiting for another program");
        break;
    }
    // The hint line is rewritten at every tick; a tooltip stays long enough to be read.
    const auto tip = [this](const QString& text) {
        QToolTip::showText(txtColorCurrent->mapToGlobal(QPoint(0, txtColorCurrent->height())), text,
                           txtColorCurrent, QRect(), 2000);
    };
    if (!reading.Color) {
        tip(why);
        return;
    }
    // A live chip stops following the screen once it is grabbed; left live, it would lose the
    // pasted colour at the next tick.
    SetGrabbed(true);
    CurrentChip->SetColor(*reading.Color);
    SampleCurrentColor();
    UpdateColorReadout(true);
    QStringList notes;
    if (reading.Mapped)
        notes << QStringLiteral("The colour lay outside sRGB and was mapped into it");
    if (reading.AlphaDropped)
        notes << QStringLiteral("its transparency was dropped: a chip holds opaque colours only");
    // A colour taken over exactly needs no message. Both notes can apply to one paste and are then
    // joined into one sentence.
    if (!notes.isEmpty()) {
        QString text = notes.join(QStringLiteral("; ")) + u'.';
        // Either note may come first: with only the transparency dropped, the text would otherwise
        // begin with a small "its".
        text[0] = text[0].toUpper();
        tip(text);
    }
}

// The entries are enabled by the state at the moment of building. ImportPalette and ExportPalette
// test the same conditions again, since they do not rely on the menu for them.
QMenu* TfrmMain::PaletteExchangeMenu()
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setFont(font());
    QAction* import = menu->addAction(QStringLiteral("Import Palette…"));
    import->setEnabled(!FImport); // one at a time
    connect(import, &QAction::triggered, this, [this] { ImportPalette(); });
    menu->addSeparator();
    for (const TExportKind& kind : ExportKinds) {
        QAction* action = menu->addAction(QString::fromUtf8(kind.Caption));
        // An index below 0 means that no palette is selected, so there is nothing to export.
        action->setEnabled(cboPalettes->ItemIndex() >= 0);
        const TPaletteFormat format = kind.Format;
        connect(action, &QAction::triggered, this, [this, format] { ExportPalette(format); });
    }
    return menu;
}

// Asks for a file, starts the worker and returns; the rest happens in the callback. FImport is set
// for exactly that time and keeps a second import from starting.
void TfrmMain::ImportPalette()
{
    if (FImport)
        return;
    const QString fileName = OpenFileDialog(
        QStringLiteral("Import Palette"),
        QStringLiteral(
            "Palettes (*.gpl *.ase);;GIMP palette (*.gpl);;Adobe Swatch Exchange (*.ase);;All files (*)"));
    if (fileName.isEmpty())
        return;
    // Read on a worker; the document and the list change only in the callback, in one step, once the
    // worker is done and was not cancelled.
    FImport = new TPaletteImport(
        this, fileName, std::size_t(kMaxImportPalettes) * 16,
        [this, fileName](TPaletteImport::TOutcome& outcome) {
            // The pointer is cleared first, so a new import is possible on every way out of the
            // callback. deleteLater keeps the object alive until control returns to the event
            // loop, as its own callback is still running here.
            std::exchange(FImport, nullptr)->deleteLater();
            // A cancelled import ends without a message and without a change.
            if (outcome.Result == TPaletteImport::TResult::Cancelled)
                return;
            const QString shown = QDir::toNativeSeparators(fileName);
            // The reason is set into the middle of a sentence, so it has to be a phrase without a
            // full stop.
            if (outcome.Result == TPaletteImport::TResult::Refused) {
                MessageDialog(QStringLiteral("%1 was not imported: %2.").arg(shown, outcome.Reason));
                return;
            }
            const TExchangePalette& palette = outcome.Palette;
            if (palette.Colors.empty()) {
                MessageDialog(QStringLiteral("%1 was not imported: it holds no colours.").arg(shown));
                return;
            }
            QString name = palette.Name.trimmed();
            // A palette without a name takes the file's, up to the last dot: "sea.v2.gpl" gives
            // "sea.v2".
            if (name.isEmpty())
                name = QFileInfo(fileName).completeBaseName();
            QSet<QString> taken;
            for (int i = 0; i < cboPalettes->count(); ++i)
                taken << cboPalettes->itemText(i);
            // A palette holds at most 16 colours, so a file with 40 needs at least three.
            std::vector<TPaletteColors> parts = SplitPalette(name, palette.Colors);
            for (TPaletteColors& part : parts) {
                // The ampersands go before the name is compared, so the test sees the name that
                // will be stored. Each new name joins the set at once, which keeps the parts of
                // one import from sharing a name with each other.
                part.Name = FreeName(QString(part.Name).remove(u'&'), taken);
                taken << part.Name;
            }
            // The list changes only here, after every test that could refuse the file.
            AppendPalettes(parts);

            // Tells the user where the result differs from the file; an import with nothing to
            // tell ends silently.
            QStringList notes;
            if (palette.Converted > 0)
                notes << QStringLiteral(
                             "%1 of its %2 colours were CMYK, Lab or grey and were converted to RGB.")
                             .arg(palette.Converted)
                             .arg(palette.Colors.size());
            // Both names go into a single arg call, which fills its places in one pass: a "%4"
            // inside the first name is not taken for a placeholder.
            if (parts.size() > 1)
                notes << QStringLiteral("Its %1 colours became %2 palettes of at most 16, \"%3\" to \"%4\".")
                             .arg(palette.Colors.size())
                             .arg(parts.size())
                             .arg(parts.front().Name, parts.back().Name);
            if (palette.More)
                notes << QStringLiteral("It holds more colours: one import takes at most %1 palettes of 16, "
                                        "so only its first %2 colours were imported.")
                             .arg(kMaxImportPalettes)
                             .arg(palette.Colors.size());
            if (!notes.isEmpty())
                MessageDialog(QStringLiteral("%1 was imported.\n\n%2").arg(shown, notes.join(u'\n')));
        },
        ImportChunkHook);
}

// True from the start of the worker until its callback begins.
bool TfrmMain::ImportRunning() const { return FImport != nullptr; }

// Writes the grabbed chips to a file of the given format. The palette's name goes into the file as
// it stands; only the suggested file name is altered.
void TfrmMain::ExportPalette(TPaletteFormat Format)
{
    if (cboPalettes->ItemIndex() < 0)
        return;
    const TExportKind& kind = *std::find_if(std::begin(ExportKinds), std::end(ExportKinds),
                                            [&](const TExportKind& k) { return k.Format == Format; });
    // The palette as the chips show it: what storing it would write.
    const QString name = cboPalettes->Text();
    // Live chips are left out, so a palette with three grabbed chips exports three swatches, in
    // chip order. The mask keeps the three colour bytes.
    std::vector<TSwatch> swatches;
    for (int i = 1; i <= 16; ++i)
        if (IsChipGrabbed(i))
            swatches.push_back({SwatchNameOf(ChipByIndex(i)->Color()), ChipByIndex(i)->Color() & 0xFFFFFF});
    QString suggested = name;
    // A slash would be read as a folder: "Red/Blue" is suggested as "Red-Blue".
    suggested.replace(u'/', u'-');
    QString fileName = SaveFileDialog(QStringLiteral("Export Palette"), QString::fromUtf8(kind.Filter),
                                      suggested + u'.' + QLatin1String(kind.Suffix));
    if (fileName.isEmpty())
        return;
    // "sea" becomes "sea.gpl" for a GIMP palette; a suffix the user typed is kept, whether or not
    // it fits the format.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += u'.' + QLatin1String(kind.Suffix);
    try {
        // The contents are complete in memory before the save begins. An EFileError ends in a
        // message; an exception of another type passes on to the caller.
        SaveFileAtomically(fileName, WritePaletteFile(Format, name, swatches), *FileSystem);
    } catch (const EFileError& e) {
        MessageDialog(QStringLiteral("The palette could not be exported to %1.\n\n%2")
                          .arg(QDir::toNativeSeparators(fileName), e.Message()));
    }
}

} // namespace tw
