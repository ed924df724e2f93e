#pragma once
// The program's one window: six collapsible panels (palettes, chips, colour readout, mixers, contrast,
// magnifier) above a status bar, driven by a 10 ms sampling timer. Its member functions are defined in
// files by concern: MainForm.cpp (controls, start-up and close, minimise/restore, status link),
// MainPanels.cpp, MainKeyboard.cpp, MainSampling.cpp, MainChips.cpp, MainReadout.cpp, MainEntry.cpp,
// MainPalettes.cpp, MainMixers.cpp and MainContrast.cpp.
#include "app/PickWindow.h"
#include "app/SamplingState.h"
#include "toolkit/Color.h"
#include "toolkit/ColorMath.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Events.h"

#include <QPointer>
#include <QScopedValueRollback>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <vector>

class QFileSystemWatcher;
class QMenu;
class QTimer;

namespace tw {

class TPlatform;
class TMagnifier;
class TTintwiseOptions;
class TPaletteDocument;
class TPaletteFile;
struct TPaletteColors;
struct TPaletteMergeResult;
class TFileSystem;
class TGroupBox;
class TImage;
class TStaticText;
class TLabel;
class TEdit;
class TSpeedButton;
class TPanel;
class TCheckBox;
class TTrackBar;
class TPageControl;
class TComboBox;
class TStatusBar;
class TTimer;
class THColorPicker;
class THexaColorPicker;
class TSColorPicker;
class TVColorPicker;
class THSLColorPicker;
class TSLHColorPicker;
class TFrozenScreen;
class TPaletteImport;
struct TClipboardText;
class TPickMode;
class TCastToken;
class TContrastPreview;
enum class TCopyFormat;
enum class TPaletteFormat;

// The web site the status bar links to; the path and query are fixed.
inline constexpr const char* kWebSiteHost = "tintwise.org";
inline constexpr const char* kWebLinkPath = "/link.asp?app=Tintwise&ver=4&minorver=1";

// Pick mode sees the window only through TPickWindow.
class TfrmMain : public QWidget, private TPickWindow {
    Q_OBJECT
public:
    // Builds the window from its design and runs FormCreate. The two files live in `dataFolder`
    // (normally the program's folder).
    TfrmMain(TPlatform& platform, const QString& dataFolder, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Bounds as the settings file keeps them: the outer window, a 4-pixel frame at the sides and bottom
    // and a 24-pixel caption included, whatever decorations the desktop adds.
    static constexpr int NonClientWidth = 8;
    static constexpr int NonClientHeight = 28;
    static constexpr int DesignWidth = 284;
    static constexpr int DesignHeight = 639;
    static constexpr int BorderWidth = 1;
    static constexpr int CollapsedHeight = 11;
    static constexpr int FallbackHeight = 86;
    static constexpr int ContrastBoxHeight = 94;
    int Left() const;
    int Top() const;
    int Width() const { return width() + NonClientWidth; }
    int Height() const { return height() + NonClientHeight; }
    void SetLeft(int v);
    void SetTop(int v);
    void SetWidth(int v);
    void SetHeight(int v);
    // The caption last written to the title bar (the widget's own windowTitle() may lag behind it, see
    // TPlatform). While the colour keeps changing it lags the readout by up to a tenth of a second, until
    // the caption timer writes the latest.
    QString Caption() const { return FCaption; }
    QTimer* CaptionTimer() const { return FCaptionTimer; }
    // The caption timer's work: the trailing write of the caption the readout shows by now.
    void WriteDueCaption();

    // ---- the form's components ----
    TGroupBox* grpPalettes = nullptr;
    TGroupBox* grpChips = nullptr;
    TGroupBox* grpColor = nullptr;
    TGroupBox* grpMixer = nullptr;
    TGroupBox* grpMagnify = nullptr;
    TImage* imgTogglePalettes = nullptr;
    TImage* imgToggleChips = nullptr;
    TImage* imgToggleColor = nullptr;
    TImage* imgToggleMixer = nullptr;
    TImage* imgToggleMagnify = nullptr;
    std::array<QPixmap, 2> imgListToggle; // 0: collapsed panel (arrow down), 1: expanded (arrow up)

    TComboBox* cboPalettes = nullptr;
    TSpeedButton* cmdNew = nullptr;
    TSpeedButton* cmdEdit = nullptr;
    TSpeedButton* cmdDelete = nullptr;

    std::array<TStaticText*, 16> txtColor{}; // txtColor1 .. txtColor16 at indexes 0 .. 15
    TLabel* lblCtrlH = nullptr;

    TStaticText* txtColorCurrent = nullptr;
    TEdit* txtDecRGB = nullptr;
    TEdit* txtRGB = nullptr;
    TSpeedButton* cmdSnap = nullptr;
    TSpeedButton* cmdCopyDec = nullptr;
    TSpeedButton* cmdCopy = nullptr;
    TSpeedButton* cmdHash = nullptr;
    TStaticText* txtToken = nullptr;

    TPageControl* pagesMixer = nullptr;
    QWidget* tabHex = nullptr;
    QWidget* tabRainbow = nullptr;
    QWidget* tabHue = nullptr;
    QWidget* tabSliders = nullptr;
    THexaColorPicker* HexColorPicker = nullptr;
    THColorPicker* HueColorPicker = nullptr;
    TSColorPicker* SatColorPicker = nullptr;
    TVColorPicker* ValColorPicker = nullptr;
    TVColorPicker* RedColorPicker = nullptr;
    TVColorPicker* GreenColorPicker = nullptr;
    TVColorPicker* BlueColorPicker = nullptr;
    THSLColorPicker* HSLColorPicker = nullptr;
    TSLHColorPicker* SLHColorPicker = nullptr;
    TPanel* panColorValues = nullptr;
    TEdit* txtHue = nullptr;
    TEdit* txtSaturation = nullptr;
    TEdit* txtValue = nullptr;
    TEdit* txtDecR = nullptr;
    TEdit* txtDecG = nullptr;
    TEdit* txtDecB = nullptr;
    TPanel* panCMYK = nullptr;
    TLabel* lblCyan = nullptr;
    TLabel* lblMagenta = nullptr;
    TLabel* lblYellow = nullptr;
    TLabel* lblBlack = nullptr;

    TPanel* panMagnifyTop = nullptr;
    TStaticText* txtHiLite = nullptr;
    TCheckBox* chkHiLite = nullptr;
    TStaticText* txtGrid = nullptr;
    TCheckBox* chkGrid = nullptr;
    TLabel* lblPoint = nullptr;
    TTrackBar* trkPoint = nullptr;
    TLabel* lblZoom = nullptr;
    TTrackBar* trkZoom = nullptr;
    TMagnifier* pntMagnify = nullptr;

    TStatusBar* statusBar = nullptr;
    TTimer* timTintwise = nullptr;

    // Dialogs, replaceable so that tests can answer them.
    TInputQuery InputQueryDialog;
    TColorQuery ColorDialog;
    // A message that needs no answer, such as a save that failed.
    std::function<void(const QString& text)> MessageDialog;
    // The question before the screen is shared for live sampling; true: share it.
    std::function<bool(const QString& text)> ShareQuestion;
    // What palettes.xml is saved through; tests make a write or a rename fail.
    std::shared_ptr<const TFileSystem> FileSystem;

    // ---- state of the window (one of each for its life) ----
    std::unique_ptr<TTintwiseOptions> Options;
    std::unique_ptr<TPaletteDocument> PaletteDocument;
    TStaticText* CurrentChip = nullptr;
    int MinFormWidth = 0;
    bool TrackingHSLSliders = false;
    bool TrackingRGBSliders = false;
    bool TrackingHexColorPicker = false;
    bool TrackingHSLColorPicker = false;
    bool TrackingSLHColorPicker = false;

    // ---- start-up, close, window ----
    void FormCreate();
    void FormClose();
    // The saves of the close without closing: the grabbed chips into the selected palette, palettes.xml
    // and Tintwise.ini, which is saved whatever the palettes met.
    void SaveSession();
    // The close at the end of a session (a signal), where nobody may be there to answer: no message box;
    // what fails is said on standard error and in the log, and palettes that cannot be saved go into a
    // recovery copy beside palettes.xml, which the next start names. For the rest of the run.
    void FormCloseUnattended();
    // SaveSession in the same way, for the session manager (the session may still be cancelled).
    void SaveSessionUnattended();
    // Narrower than the design width is refused (the least height is kept by UpdateSizeLimits).
    void FormCanResize(int& NewWidth, int& NewHeight, bool& Resize);
    // The least window height that shows every panel's caption and the status bar, with the five upper
    // panels (Palettes, Chips, Color, Mixer, Contrast) collapsed where `closed` says so (their present
    // heights otherwise).
    int LeastHeight(const std::array<bool, 5>& closed) const;
    int LeastHeight() const;
    // Holds the window between LeastHeight() and what the screens can show, for the user's resizing too.
    void UpdateSizeLimits();
    void AppMinimize();
    void AppRestore();
    void statusBarClick();

    // ---- panels ----
    void imgTogglerClick(QObject* Sender);
    void TogglePanel(TImage* Image, bool AdjustWindow);

    // ---- keyboard ----
    void FormKeyDown(std::uint16_t& Key, TShiftState Shift);
    // A navigation key the focused control did not use.
    void HandleDialogKey(std::uint16_t Key, TShiftState Shift);
    // The desktop-wide pick key of the settings file, when one is set; a refusal is told once shown.
    void RegisterPickShortcut();

    // ---- sampling loop ----
    void timTintwiseTimer();
    // The line under the chips: whether keys reach the window, or that live sampling is unavailable.
    void UpdateHint();
    // True when the magnifier read the screen anew (the pointer moved, or the read was forced).
    bool SampleCurrentColor();
    // A new sample to show: at once, or with the frame it falls in when the window showed one less than a
    // frame ago. Force as UpdateColorReadout's; a forced request in a frame makes that frame's forced.
    void ShowSample(bool Force);
    // A device motion or a move of the program's own while the loop rests: sample at once, 10 ms again.
    void WakeSampling();
    // The loop's clock; tests replace it.
    std::function<TSamplingPace::TTime()> Clock = [] { return TSamplingPace::TClock::now(); };
    const TSamplingPace& Pace() const { return FSampling.Pace(); }
    QTimer* FrameTimer() const { return FFrameTimer; }
    bool IsOwnWindowActive();

    // ---- live sampling by sharing the screen, where the desktop asks for consent (Ctrl+L) ----
    // Asks the desktop whether it offers a screen cast; a kept token starts it at once, otherwise the user
    // is asked once the desktop has said yes, unless they said no before.
    void OfferScreenShare();
    // Ctrl+L and a click on the hint line: shares the screen, or stops sharing it.
    void ToggleScreenShare();
    // The share's state changed: the hint line, the loop, and the question when one is due.
    void ScreenShareChanged();
    // Asks the user in the program's own words; Yes starts the desktop's part.
    void AskToShareScreen();
    // The hint line's text while the screen share is not live; empty when it is (or none is needed).
    QString ScreenShareHint();

    // ---- pick from a still image of the screen (Ctrl+P, cmdPick) ----
    TSpeedButton* cmdPick = nullptr;
    void StartPick();
    // The colour of a pick into the current chip, grabbed, by the sequence a mixer uses.
    void ApplyPickedColor(TColor Color);
    TPickMode& PickMode() { return *FPick; }
    // Whether the magnifier reads the screen (live, or the image of a pick) rather than showing the chip.
    bool SamplesScreen();

    // ---- chips ----
    TStaticText* ChipByIndex(int Index) const;
    void SelectChip(int Index);
    bool IsChipGrabbed(int Index) const;
    void SetGrabbed(bool Grab);
    // "Grab" on the current chip, readable on its colour (the magnifier's): white when dark, else black.
    void ShowGrabCaption();
    void ToggleGrab();
    void ClearChips();
    void txtColorClick(QObject* Sender);

    // ---- mixers ----
    // Each takes its family's colour into the current chip, grabbing it first.
    void ApplyHexColorPicker();
    void ApplyHSLColorPicker();
    void ApplySLHColorPicker();
    void ApplyRGBSliders();
    void ApplyHSLSliders();
    void HexColorPickerMouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void HexColorPickerMouseMove(QObject* Sender, TShiftState Shift, int X, int Y);
    void HexColorPickerMouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void HexColorPickerKeyDown(QObject* Sender, std::uint16_t& Key, TShiftState Shift);
    void HexColorPickerKeyUp(QObject* Sender, std::uint16_t& Key, TShiftState Shift);
    void HexColorPickerMouseWheel(QObject* Sender, TShiftState Shift, int WheelDelta, QPoint MousePos,
                                  bool& Handled);
    void HSLColorPickerMouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void HSLColorPickerMouseMove(QObject* Sender, TShiftState Shift, int X, int Y);
    void HSLColorPickerMouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void HSLColorPickerKeyDown(QObject* Sender, std::uint16_t& Key, TShiftState Shift);
    void HSLColorPickerKeyUp(QObject* Sender, std::uint16_t& Key, TShiftState Shift);
    void HSLColorPickerMouseWheel(QObject* Sender, TShiftState Shift, int WheelDelta, QPoint MousePos,
                                  bool& Handled);
    void SLHColorPickerMouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void SLHColorPickerMouseMove(QObject* Sender, TShiftState Shift, int X, int Y);
    void SLHColorPickerMouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void SLHColorPickerKeyDown(QObject* Sender, std::uint16_t& Key, TShiftState Shift);
    void SLHColorPickerKeyUp(QObject* Sender, std::uint16_t& Key, TShiftState Shift);
    void SLHColorPickerMouseWheel(QObject* Sender, TShiftState Shift, int WheelDelta, QPoint MousePos,
                                  bool& Handled);
    void RGBSliderMouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void RGBSliderMouseMove(QObject* Sender, TShiftState Shift, int X, int Y);
    void RGBSliderMouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void RGBSliderKeyDown(QObject* Sender, std::uint16_t& Key, TShiftState Shift);
    void RGBSliderKeyUp(QObject* Sender, std::uint16_t& Key, TShiftState Shift);
    void RGBSliderMouseWheel(QObject* Sender, TShiftState Shift, int WheelDelta, QPoint MousePos,
                             bool& Handled);
    void HSLSliderMouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void HSLSliderMouseMove(QObject* Sender, TShiftState Shift, int X, int Y);
    void HSLSliderMouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void HSLSliderKeyDown(QObject* Sender, std::uint16_t& Key, TShiftState Shift);
    void HSLSliderKeyUp(QObject* Sender, std::uint16_t& Key, TShiftState Shift);
    void HueColorPickerMouseWheel(QObject* Sender, TShiftState Shift, int WheelDelta, QPoint MousePos,
                                  bool& Handled);
    void SatColorPickerMouseWheel(QObject* Sender, TShiftState Shift, int WheelDelta, QPoint MousePos,
                                  bool& Handled);
    void ValColorPickerMouseWheel(QObject* Sender, TShiftState Shift, int WheelDelta, QPoint MousePos,
                                  bool& Handled);
    void pagesMixerChange();
    void tabHexShow();
    void tabRainbowShow();
    void tabHueShow();
    void tabSlidersShow();

    // ---- readout ----
    void UpdateColorReadout(bool Force);
    // Gives the current colour to the mixers (the HSV sliders and numbers, then the visible page's mixer).
    void SyncMixers();

    // ---- entry, copy, snap, Magnify strip ----
    void txtRGBKeyUp();
    void txtDecRGBKeyUp();
    void txtDecPartialKeyUp();
    // The held colour shown again in every field.
    void ShowHeldColor();
    // Typed entry: from the first key in a field until Enter, Escape or leaving it. Sampling leaves the
    // field alone meanwhile. Enter or leaving takes a typed colour (grabbing a live chip); Escape, or a
    // text that gives no colour, brings back the colour from before the first key.
    void FinishTypedEntry(TEdit* Field, bool Take);
    bool EditingLiveChip() const;
    const TEdit* TypedEntryField() const;
    // The colour a field's text gives; none when the text is refused.
    std::optional<TColor> TypedColor(const TEdit* Field) const;
    void cmdCopyClick();
    void cmdCopyDecClick();
    static int SnapComponent(int Value);
    void cmdSnapClick();
    void chkHiLiteClick();
    void chkGridClick();
    void txtHiLiteClick();
    void txtGridClick();
    void trkPointChange();
    void trkZoomChange();
    void FocusChip1();

    // ---- palettes ----
    void ShowPaletteError();
    // Returns whether the list was rebuilt, because the file had changed on disk and was merged.
    bool SavePalettes();
    void FillPaletteList();
    void LoadPalette();
    void StorePalette();
    void cboPalettesEnter();
    void cboPalettesChange();
    void cmdNewClick();
    void cmdEditClick();
    void cmdDeleteClick();
    QString PalettesFileName() const;
    QString OptionsFileName() const;
    // Appends `palettes` to the document and saves them with the checks of every save (a change another
    // program made meanwhile is merged, not written over); the list then shows them, the selection and
    // the chips stay. For commands that bring palettes in from elsewhere.
    void AddPalettesAndSave(const std::vector<TPaletteColors>& palettes);
    // Takes in a change another program made to palettes.xml (the file watcher's handler).
    void PalettesChangedOnDisk();
    // Reads, merges and writes palettes.xml, which other programs may change too.
    std::unique_ptr<TPaletteFile> PaletteFile;

    // ---- contrast of the current colour with a background, and colour vision (MainContrast.cpp) ----
    TGroupBox* grpContrast = nullptr;
    TImage* imgToggleContrast = nullptr;
    TContrastPreview* panContrastPreview = nullptr;
    TStaticText* txtContrastText = nullptr;
    TStaticText* txtContrastBack = nullptr;
    TSpeedButton* cmdContrastSwap = nullptr;
    TSpeedButton* cmdContrastCopy = nullptr;
    TLabel* lblContrastRatio = nullptr;
    TLabel* lblContrastApca = nullptr;
    // Normal text AA and AAA, large text AA and AAA, user-interface components.
    std::array<TLabel*, 5> lblContrastPass{};
    // The background, a copy of a chip's colour taken when chosen; with Swapped the readout's colour is
    // the background and this one the text.
    TColor ContrastBackground() const { return FContrastBack; }
    bool ContrastSwapped() const { return FContrastSwapped; }
    void SetContrastBackground(TColor Color);
    // Ctrl+B: the current chip's colour.
    void UseChipAsBackground();
    void cmdContrastSwapClick();
    // The result as one line of text, on the clipboard (ContrastLine says its form).
    void cmdContrastCopyClick();
    QString ContrastLine() const;
    // Shows the contrast of the readout's colour while the panel is open; nothing while it is collapsed.
    void UpdateContrast();
    // The chips' right-click menu: Copy as, and Use as background.
    QMenu* ChipMenu(QWidget* Source);
    // The magnifier's menu of colour-vision simulations (a right click, the Menu key, Shift+F10).
    QMenu* SimulationMenu();
    // The menu at a point of the magnifier.
    void PopupSimulationMenu(QPoint Local);
    void SetSimulation(TColorVision Vision);

    // ---- colours and palettes to and from other programs (MainExchange.cpp) ----
    // File dialogs, replaceable so that tests can answer them; an empty name is a cancel.
    std::function<QString(const QString& caption, const QString& filter)> OpenFileDialog;
    std::function<QString(const QString& caption, const QString& filter, const QString& suggested)>
        SaveFileDialog;
    // The Copy as menu of a chip, the colour box or cmdCopy; each action copies and remembers its format.
    QMenu* CopyAsMenu(QWidget* Source);
    void CopyAs(QWidget* Source, TCopyFormat Format);
    // The format cmdCopy copies in; none until the user chose one in a Copy as menu.
    std::optional<TCopyFormat> RememberedCopyFormat() const;
    // Ctrl+V outside a text field: the clipboard's colour into the current chip, as a mixer gives it.
    // Asks the platform for the clipboard and returns; PasteClipboardText takes the answer.
    void PasteColor();
    void PasteClipboardText(const TClipboardText& Answer);
    QMenu* PaletteExchangeMenu();
    // Starts reading the chosen file on a worker and returns; the palettes arrive when it is done.
    void ImportPalette();
    bool ImportRunning() const;
    // Runs on the import's worker after each piece of the file is read (tests hold a read up with it).
    std::function<void()> ImportChunkHook;
    void ExportPalette(TPaletteFormat Format);
    // Adds palettes as New does, each with its colours, and shows the first (MainPalettes.cpp).
    void AppendPalettes(const std::vector<TPaletteColors>& Palettes);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // What pick mode reads and asks (MainSampling.cpp).
    TChipState CurrentChipState() const override;
    void RestoreChipState(const TChipState& State) override;
    void SampleForPick(bool Force) override;
    TColor SampledColor() const override;
    TColorVision PickSimulation() const override;
    void ShowPickSample() override;
    void TakePickedColor(TColor Color) override;
    bool TellUser(const QString& Text) override;
    QWidget& PickWindow() override { return *this; }

    bool IsOwnWidget(const QWidget* w) const;
    void CreateControls();
    void CreatePalettesPanel();
    void CreateChipsPanel();
    void CreateColorPanel();
    void CreateMixerPanel();
    void CreateHexPage();
    void CreateSlidersPage();
    void CreateRainbowPage();
    void CreateHuePage();
    // Assigns the mixers' and the pages' handlers once every page holds its controls.
    void WireMixers();
    // Assigns the readout fields' handlers: typed entry, and the held colour shown again when done.
    void WireEntryFields();
    struct TTypedEntry {
        TEdit* Field = nullptr;
        const QObject* Chip = nullptr;
        TColor Before = 0;
        TColor Shown = 0; // what the entry last left in a grabbed chip
        bool WasLive = false;
    };
    std::optional<TTypedEntry> FTypedEntry;
    void BeginTypedEntry(TEdit* Field);
    void PreviewTypedEntry(TEdit* Field);
    void CreateMagnifyPanel();
    void CreateContrastPanel();
    void CreateToggleImages();
    void CreateExchangeMenus();
    // Stacks the top-aligned group boxes, gives the Magnify box the rest and the status bar the bottom.
    void AlignControls();
    void SetBoxHeight(TGroupBox* Box, int Height);

    // palettes.xml shared with other programs.
    void WatchPalettes();
    // The colours storing the chips would give the selected palette.
    QStringList ChipColorTexts() const;
    // Rebuilds the list from the document, selecting the first item named `selected`; the chips stay.
    void RefillPaletteList(const QString& selected);
    void ShowMergedPalettes(const QString& selected, const TPaletteMergeResult& merge);
    QFileSystemWatcher* FPaletteWatcher = nullptr;
    // Events come in bursts (a write, a rename, the folder's entries): one look after they settle.
    QTimer* FPaletteRecheck = nullptr;
    // A save that found palettes.xml locked by another process is tried again from the event loop.
    void PaletteSaveWaits();
    QTimer* FPaletteRetry = nullptr;
    // A save on a worker, the window going on meanwhile; one asked for while it runs follows it.
    void SavePalettesInBackground();
    void PaletteSaveEnded(std::uint64_t Serial);
    bool FPaletteSaveQueued = false;
    // Since the first save that waited, while saves wait.
    std::optional<std::chrono::steady_clock::time_point> FPaletteWaitingSince;

    // What the readout last gave a page's picker and what the picker held afterwards: an unchanged colour
    // is not written again, because the pickers redraw on every write and an idle tick must stay cheap.
    struct TMixerSync {
        TColor Given = clNone;
        TColor Held = clNone;
    };
    template <class Picker>
    void SyncPicker(Picker& Mixer, TMixerSync& Last);
    TMixerSync FHexSync, FHSLSync, FSLHSync;

    // What the last live readout showed. A tick that would show the same again skips the readout: its
    // string and colour work is most of an idle tick. Anything else that writes to what the readout shows
    // (a typed field, a chip coloured by a palette, the title taken back while minimised) breaks the match.
    struct TShownReadout {
        bool Valid = false;
        TColor Color = clNone;
        const QObject* Chip = nullptr;
        TColor ChipColor = clNone;
    };
    bool ReadoutStillShown() const;
    TShownReadout FShown;
    // The caption as written; the task-bar title follows it, except while minimised.
    QString FCaption;
    TCaptionPace FCaptionPace;
    QTimer* FCaptionTimer = nullptr;
    // Step 10 of the readout: `caption` is written now or with the trailing write.
    void WantCaption(const QString& caption);
    void WriteCaption(const QString& caption);
    // While above 0, selecting a chip does not refresh the readout: a run of selections that fills the
    // chips (clearing them, loading a palette) shows only where it ends.
    int FReadoutHeld = 0;
    struct TReadoutHold : QScopedValueRollback<int> {
        explicit TReadoutHold(int& Held) : QScopedValueRollback<int>(Held, Held + 1) {}
    };

    // Shows the latest sample now, starts the frame timer, or leaves it to the next tick, as told.
    void ShowFrame(TSamplingState::TFrame Frame);
    // Shows the latest sample (the frame is due).
    void PresentFrame();
    // Arms or drops the device-motion watch and sets the next tick, as told.
    void FollowRhythm(TSamplingState::TRhythm Rhythm);
    // Ticking at the full rate from now, with no device-motion watch.
    void StopResting();
    // Tells the sampling state of a pick's start or end, and of live sampling lost.
    void FollowPickAndSource();
    TSamplingState FSampling;
    QTimer* FFrameTimer = nullptr;

    // What the Contrast panel shows, so that a tick with the same colours does nothing.
    struct TContrastShown {
        TColor Text = clNone;
        TColor Back = clNone;
        friend bool operator==(const TContrastShown&, const TContrastShown&) = default;
    };
    TContrastShown FContrastShown;
    TColor FContrastBack = clWhite;
    // The colour the readout shows: the text, or with Swapped the background.
    TColor FContrastReadout = clWhite;
    bool FContrastSwapped = false;
    // The text and background colours the panel is about.
    TContrastShown ContrastPair() const;

    // The palette import under way, if any.
    QPointer<TPaletteImport> FImport;

    TPlatform& FPlatform;
    // What the magnifier reads: the live screen, or the still image of a pick.
    std::unique_ptr<TFrozenScreen> FScreen;
    std::unique_ptr<TPickMode> FPick;
    bool FPickShortcutHeld = false;
    // The screen-cast token's file and this instance's claim to cast; none where no cast is needed.
    std::unique_ptr<TCastToken> FCastToken;
    bool FShareElsewhere = false; // another instance holds the claim
    bool FShareAsked = false;     // this run asked its question already
    bool FSharePaused = false;    // paused by a minimise, to resume on restore
    // The loop waits for the streamed source to wake it: no timer runs.
    bool FStreamRest = false;
    QString FDataFolder;
    // Nobody is there to read a message box: the session is ending.
    bool FUnattended = false;
    // Says that the palettes could not be saved: to the user, or, when nobody is there, on standard error
    // and in the log, with the palettes kept in a recovery copy.
    void PaletteSaveFailed(const QString& Text);
    void KeepUnsavedPalettes();
    // On standard error and in the log, for a close nobody watches.
    static void ReportUnattended(const QString& Text);
    // A recovery copy an earlier run made: said once the window shows.
    void TellRecoveredPalettes();
    bool FAligning = false;
    bool FClosed = false;
    bool FMinimized = false;
};

} // namespace tw
