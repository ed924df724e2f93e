// The window's controls as designed, start-up and close, bounds, minimise and restore, the status link.
#include "app/MainForm.h"

#include "app/PickMode.h"
#include "app/WindowBounds.h"

#include "magnifier/Magnifier.h"
#include "persistence/AtomicSave.h"
#include "persistence/CastToken.h"
#include "persistence/PaletteDocument.h"
#include "persistence/PaletteFile.h"
#include "persistence/TintwiseOptions.h"
#include "platform/FrozenScreen.h"
#include "platform/Platform.h"
#include "toolkit/Application.h"
#include "toolkit/CheckBox.h"
#include "toolkit/ComboBox.h"
#include "toolkit/Edit.h"
#include "toolkit/Font.h"
#include "toolkit/GroupBox.h"
#include "toolkit/Image.h"
#include "toolkit/Label.h"
#include "toolkit/Log.h"
#include "toolkit/PageControl.h"
#include "toolkit/Panel.h"
#include "toolkit/SpeedButton.h"
#include "toolkit/StaticText.h"
#include "toolkit/StatusBar.h"
#include "toolkit/Timer.h"
#include "toolkit/TrackBar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>
#include <QWindowStateChangeEvent>
#include <utility>
#include <cstdio>
#include <exception>

namespace tw {

namespace {

const QString kArial = QStringLiteral("Arial");

template <typename T>
T* Place(QWidget* parent, int left, int top, int width, int height)
{
    auto* c = new T(parent);
    c->setGeometry(left, top, width, height);
    return c;
}

} // namespace

TfrmMain::TfrmMain(TPlatform& platform, const QString& dataFolder, QWidget* parent)
    : QWidget(parent), FPlatform(platform), FScreen(std::make_unique<TFrozenScreen>(platform)),
      FDataFolder(dataFolder)
{
    FPick = std::make_unique<TPickMode>(static_cast<TPickWindow&>(*this), FPlatform, *FScreen);
    InputQueryDialog = [this](const QString& caption, const QString& prompt, QString& value) {
        return InputQuery(this, caption, prompt, value);
    };
    ColorDialog = [this](TColor& color) { return ExecuteColorDialog(this, color); };
    MessageDialog = [this](const QString& text) {
        QMessageBox::warning(this, QStringLiteral("Tintwise"), text);
    };
    ShareQuestion = [this](const QString& text) {
        return QMessageBox::question(this, QStringLiteral("Tintwise: share the screen?"), text,
                                     QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::Yes) == QMessageBox::Yes;
    };
    FileSystem = std::make_shared<TFileSystem>();
    CreateControls();
    qApp->installEventFilter(this);
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    // The key's callbacks point at this window; a portal session also ends here.
    if (FPickShortcutHeld) {
        QString why;
        FPlatform.SetGlobalShortcut({}, nullptr, nullptr, why);
    }
    FPick.reset();
    if (FSampling.WatchingMotion())
        FPlatform.WatchMotion(nullptr);
    FPlatform.WatchScreenShare(nullptr);
    qApp->removeEventFilter(this);
    // A field losing the focus while the window comes apart must not refresh a half-destroyed readout.
    for (TEdit* field : findChildren<TEdit*>())
        field->OnExit = nullptr;
    if (TApplication* app = Application()) {
        app->OnMinimize = nullptr;
        app->OnRestore = nullptr;
        app->OnTitleChange = nullptr;
    }
}

void TfrmMain::CreateControls()
{
    FCaption = QStringLiteral("Tintwise");
    FCaptionPace = TCaptionPace(FCaption);
    setWindowTitle(FCaption);
    // Always on top of normal windows; fully opaque.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowOpacity(1.0);
    setFont(MakeFont(QStringLiteral("MS Sans Serif"), -11));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(clBtnFace));
    setPalette(pal);
    setAutoFillBackground(true);
    resize(DesignWidth - NonClientWidth, DesignHeight - NonClientHeight);
    move(962, 115);

    auto makeBox = [this](const QString& caption, int height, bool arial) {
        auto* box = new TGroupBox(this);
        box->SetCaption(caption);
        box->resize(DesignWidth - NonClientWidth - 2 * BorderWidth, height);
        if (arial)
            box->setFont(MakeFont(kArial, -11));
        return box;
    };
    grpPalettes = makeBox(QStringLiteral(" Palettes "), 41, true);
    grpChips = makeBox(QStringLiteral(" Chips "), 97, true);
    grpColor = makeBox(QStringLiteral(" Color "), 58, true);
    grpMixer = makeBox(QStringLiteral(" Mixer "), 195, true);
    grpContrast = makeBox(QStringLiteral(" Contrast "), ContrastBoxHeight, true);
    grpMagnify = makeBox(QStringLiteral(" Magnify "), 201, false);

    CreatePalettesPanel();
    CreateChipsPanel();
    CreateColorPanel();
    CreateMixerPanel();
    CreateMagnifyPanel();
    CreateContrastPanel();
    WireMixers();
    WireEntryFields();
    CreateToggleImages();
    CreateExchangeMenus();

    statusBar = new TStatusBar(this);
    statusBar->resize(width(), 17);
    QFont sf = MakeFont(kArial, -11);
    sf.setItalic(true);
    sf.setUnderline(true);
    statusBar->setFont(sf);
    QPalette sp = statusBar->palette();
    sp.setColor(QPalette::WindowText, ToQColor(clNavy));
    statusBar->setPalette(sp);
    statusBar->setToolTip(QStringLiteral("Click to find more Graphic Arts tools"));
    statusBar->SetPanel(QStringLiteral("More colour tools"), 100);
    statusBar->OnClick = [this](QObject*) { statusBarClick(); };

    timTintwise = new TTimer(this);
    timTintwise->SetInterval(10);
    timTintwise->OnTimer = [this](QObject*) { timTintwiseTimer(); };
    timTintwise->SetEnabled(true);
    // Samples come every 10 ms; the window shows them at most once per refresh of its screen.
    FFrameTimer = new QTimer(this);
    FFrameTimer->setSingleShot(true);
    FFrameTimer->setTimerType(Qt::PreciseTimer);
    connect(FFrameTimer, &QTimer::timeout, this, [this] { PresentFrame(); });
    FCaptionTimer = new QTimer(this);
    FCaptionTimer->setSingleShot(true);
    // A coarse timer may run out early, and then two writes would come less than the gap apart.
    FCaptionTimer->setTimerType(Qt::PreciseTimer);
    connect(FCaptionTimer, &QTimer::timeout, this, [this] { WriteDueCaption(); });
    pntMagnify->SetPacedPaint(true);

    AlignControls();
}

void TfrmMain::CreatePalettesPanel()
{
    cboPalettes = Place<TComboBox>(grpPalettes, 8, 15, 156, 20);
    cboPalettes->setFont(MakeFont(kArial, -9));
    cboPalettes->setMaxVisibleItems(20);
    cboPalettes->SetItemHeight(12);
    cboPalettes->OnChange = [this](QObject*) { cboPalettesChange(); };
    cboPalettes->OnEnter = [this](QObject*) { cboPalettesEnter(); };
    auto makeButton = [this](const QString& caption, const QString& hint, int left, int width) {
        auto* b = Place<TSpeedButton>(grpPalettes, left, 15, width, 20);
        b->SetCaption(caption);
        b->setToolTip(hint);
        return b;
    };
    cmdNew = makeButton(QStringLiteral("&New"), QStringLiteral("Create a New Palette"), 166, 32);
    cmdEdit = makeButton(QStringLiteral("&Edit"), QStringLiteral("Edit Palette Name"), 199, 32);
    cmdDelete = makeButton(QStringLiteral("&Delete"), QStringLiteral("Delete Current Palette"), 232, 38);
    cmdNew->OnClick = [this](QObject*) { cmdNewClick(); };
    cmdEdit->OnClick = [this](QObject*) { cmdEditClick(); };
    cmdDelete->OnClick = [this](QObject*) { cmdDeleteClick(); };
}

void TfrmMain::CreateChipsPanel()
{
    static constexpr std::array<int, 8> lefts{11, 43, 75, 107, 139, 171, 203, 235};
    for (int i = 0; i < 16; ++i) {
        const int row = i / 8;
        int left = lefts[size_t(i % 8)];
        int width = 29;
        if (i == 8) { // txtColor9 stands one pixel further left and is one pixel wider
            left = 10;
            width = 30;
        }
        auto* chip = Place<TStaticText>(grpChips, left, row == 0 ? 15 : 47, width, 30);
        chip->setObjectName(QStringLiteral("txtColor%1").arg(i + 1));
        chip->setFont(MakeFont(kArial, -9));
        chip->SetColor(clWhite);
        chip->SetBorderStyle(i == 0 ? TStaticBorderStyle::sbsSingle : TStaticBorderStyle::sbsSunken);
        // A chip can hold the focus (so the arrows nudge the pointer) but takes no keys of its own.
        chip->setFocusPolicy(Qt::ClickFocus);
        chip->OnClick = [this](QObject* s) { txtColorClick(s); };
        txtColor[size_t(i)] = chip;
    }
    lblCtrlH = Place<TLabel>(grpChips, 10, 80, 254, 12);
    lblCtrlH->setFont(MakeFont(kArial, -9));
    lblCtrlH->SetAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblCtrlH->SetTransparent(false);
    lblCtrlH->SetColor(clBtnFace);
    lblCtrlH->SetFontColor(clNavy);
    lblCtrlH->SetCaption(QStringLiteral("Use Ctrl+G to grab a Color, keys F1, F2.. select color chips"));
    // Where sharing the screen is what live sampling takes, the line turns it on or off.
    lblCtrlH->OnClick = [this](QObject*) {
        if (!ScreenShareHint().isEmpty())
            ToggleScreenShare();
    };
}

void TfrmMain::CreateColorPanel()
{
    txtColorCurrent = Place<TStaticText>(grpColor, 10, 14, 109, 37);
    txtColorCurrent->setFont(MakeFont(kArial, -9));
    txtColorCurrent->SetBorderStyle(TStaticBorderStyle::sbsSunken);
    auto makeEdit = [](QWidget* parent, int left, int top, int width, int height, int maxLength) {
        auto* e = Place<TEdit>(parent, left, top, width, height);
        e->SetMaxLength(maxLength);
        e->SetTabStop(false);
        e->setFont(MakeFont(kArial, -11));
        return e;
    };
    txtDecRGB = makeEdit(grpColor, 170, 14, 59, 17, 8);
    txtRGB = makeEdit(grpColor, 170, 34, 59, 17, 6);

    auto makeButton = [this](const QString& caption, const QString& hint, int left, int top, int w, int h) {
        auto* b = Place<TSpeedButton>(grpColor, left, top, w, h);
        b->SetCaption(caption);
        b->setToolTip(hint);
        b->setFont(MakeFont(kArial, -9));
        return b;
    };
    cmdSnap =
        makeButton(QStringLiteral("Web&Snap"),
                   QStringLiteral("Change the color to be the nearest web safe value"), 120, 14, 49, 19);
    cmdSnap->OnClick = [this](QObject*) { cmdSnapClick(); };
    cmdCopyDec = makeButton(QStringLiteral("C&opy"),
                            QStringLiteral("Copy the decimal color to the clipboard"), 230, 14, 35, 17);
    cmdCopyDec->OnClick = [this](QObject*) { cmdCopyDecClick(); };
    cmdCopy = makeButton(QStringLiteral("&Copy"), QStringLiteral("Copy the Hex color to the clipboard"), 230,
                         34, 35, 17);
    cmdCopy->OnClick = [this](QObject*) { cmdCopyClick(); };
    cmdHash = makeButton(QStringLiteral("#"), QStringLiteral("Adds a '#' to the hex color when copied"), 152,
                         34, 17, 17);
    cmdHash->setFont(grpColor->font());
    cmdHash->SetToggle(true);
    // In the free corner under WebSnap, beside "#".
    cmdPick =
        makeButton(QStringLiteral("Pick"),
                   QStringLiteral("Pick a color from a still image of the screen (Ctrl+P)"), 120, 34, 31, 17);
    cmdPick->OnClick = [this](QObject*) { StartPick(); };

    txtToken = Place<TStaticText>(grpColor, 0, 0, 0, 0);
    txtToken->SetBorderStyle(TStaticBorderStyle::sbsSunken);
    txtToken->hide();
}

void TfrmMain::CreateMixerPanel()
{
    pagesMixer = Place<TPageControl>(grpMixer, 4, 15, 265, 175);
    pagesMixer->setFont(MakeFont(kArial, -9));
    tabHex = pagesMixer->AddPage(QStringLiteral("Hex"));
    tabRainbow = pagesMixer->AddPage(QStringLiteral("Rainbow"));
    tabRainbow->setFont(MakeFont(kArial, -11));
    tabHue = pagesMixer->AddPage(QStringLiteral("Hue"));
    tabSliders = pagesMixer->AddPage(QStringLiteral("Sliders"));
    pagesMixer->OnChange = [this](QObject*) { pagesMixerChange(); };
    // In page order: the Hue page's square switches the program-wide HSL ranges when it is created.
    CreateHexPage();
    CreateRainbowPage();
    CreateHuePage();
    CreateSlidersPage();

    panColorValues = Place<TPanel>(grpMixer, 25, 21, 184, 30);
    static const std::array<std::pair<const char*, int>, 6> captions{
        {{"Hue", 7}, {"Sat", 39}, {"Val", 69}, {"Red", 99}, {"Grn", 129}, {"Blue", 160}}};
    for (const auto& [text, left] : captions) {
        auto* l = Place<TLabel>(panColorValues, left, 0, 30, 12);
        l->setFont(MakeFont(kArial, -11));
        l->SetCaption(QString::fromLatin1(text));
    }
    auto makeField = [this](int left, int height) {
        auto* e = Place<TEdit>(panColorValues, left, 11, 25, height);
        e->SetMaxLength(3);
        e->SetTabStop(false);
        e->setFont(MakeFont(kArial, -11));
        return e;
    };
    txtHue = makeField(4, 17);
    txtSaturation = makeField(35, 17);
    txtValue = makeField(66, 17);
    txtDecR = makeField(97, 18);
    txtDecG = makeField(128, 18);
    txtDecB = makeField(159, 18);

    panCMYK = Place<TPanel>(grpMixer, 220, 124, 39, 56);
    static const std::array<const char*, 4> cmyk{"C:", "M:", "Y:", "B:"};
    std::array<TLabel*, 4> numbers{};
    for (int row = 0; row < 4; ++row) {
        const int top = -3 + 16 * row;
        auto* caption = Place<TLabel>(panCMYK, 0, top, 12, 14);
        caption->setFont(MakeFont(kArial, -11));
        caption->SetCaption(QString::fromLatin1(cmyk[size_t(row)]));
        // One pixel right of the designed place, so that "M:" and "100" keep a clear gap.
        auto* number = Place<TLabel>(panCMYK, 13, top, 18, 14);
        number->setFont(MakeFont(kArial, -11));
        number->SetAlignment(Qt::AlignRight | Qt::AlignTop);
        number->SetCaption(QStringLiteral("100"));
        // Opaque, so that a new figure repaints the label alone and not the panel and box beneath it.
        number->SetTransparent(false);
        number->SetColor(clBtnFace);
        numbers[size_t(row)] = number;
        auto* percent = Place<TLabel>(panCMYK, 31, top, 8, 14);
        percent->setFont(MakeFont(kArial, -11));
        percent->SetCaption(QStringLiteral("%"));
    }
    lblCyan = numbers[0];
    lblMagenta = numbers[1];
    lblYellow = numbers[2];
    lblBlack = numbers[3];
}

void TfrmMain::CreateMagnifyPanel()
{
    const QRect client = grpMagnify->ClientRect();
    panMagnifyTop = Place<TPanel>(grpMagnify, client.left(), client.top(), client.width(), 20);
    panMagnifyTop->SetBottomLine(true);
    auto makeSwatch = [this](int left, const QString& hint) {
        auto* s = Place<TStaticText>(panMagnifyTop, left, 1, 13, 13);
        s->SetBorderStyle(TStaticBorderStyle::sbsSunken);
        s->SetTabStop(true);
        s->setToolTip(hint);
        return s;
    };
    auto makeCheck = [this](const QString& caption, const QString& hint, int left, int width, bool checked) {
        auto* c = Place<TCheckBox>(panMagnifyTop, left, 0, width, 16);
        c->setText(caption);
        c->setToolTip(hint);
        c->setFont(MakeFont(kArial, -11));
        c->SetChecked(checked);
        return c;
    };
    txtHiLite = makeSwatch(9, QStringLiteral("Change HiLite Color"));
    txtHiLite->OnClick = [this](QObject*) { txtHiLiteClick(); };
    chkHiLite = makeCheck(QStringLiteral("Hi-&Lite"), QStringLiteral("Show HiLite in Magnification Area"), 22,
                          50, true);
    chkHiLite->OnClick = [this](QObject*) { chkHiLiteClick(); };
    txtGrid = makeSwatch(79, QStringLiteral("Change Grid Color"));
    txtGrid->OnClick = [this](QObject*) { txtGridClick(); };
    chkGrid =
        makeCheck(QStringLiteral("&Grid"), QStringLiteral("Show Grid in Magnification Area"), 92, 42, false);
    chkGrid->OnClick = [this](QObject*) { chkGridClick(); };

    lblPoint = Place<TLabel>(panMagnifyTop, 142, 0, 32, 14);
    lblPoint->setFont(MakeFont(kArial, -11));
    lblPoint->SetCaption(QStringLiteral("Point 1"));
    lblPoint->setToolTip(QStringLiteral("Magnifier Color Sample Size in Pixels"));
    trkPoint = Place<TTrackBar>(panMagnifyTop, 173, 0, 23, 16);
    trkPoint->SetRange(0, 2);
    trkPoint->SetPageSize(1);
    trkPoint->SetPosition(0);
    // A narrower thumb than the design's 11 leaves the groove in sight on either side: with the design's,
    // the short slider reads as an empty box.
    trkPoint->SetThumbLength(7);
    // The caption "Point 5" reaches the slider's first pixels; the thumb stays clear of it.
    trkPoint->SetEndMargin(3);
    trkPoint->OnChange = [this](QObject*) { trkPointChange(); };

    // Three pixels further left than the design, so that "x36" ends clear of the zoom slider.
    lblZoom = Place<TLabel>(panMagnifyTop, 199, 0, 19, 14);
    lblZoom->setFont(MakeFont(kArial, -11));
    lblZoom->setToolTip(QStringLiteral("Magnification Factor"));
    trkZoom = Place<TTrackBar>(panMagnifyTop, 219, 0, 50, 16);
    trkZoom->SetRange(1, 36);
    trkZoom->SetPageSize(20);
    trkZoom->SetFrequency(5);
    trkZoom->SetPosition(6);
    trkZoom->SetThumbLength(11);
    trkZoom->OnChange = [this](QObject*) { trkZoomChange(); };
    // The captions reach a pixel into the sliders beside them; painted last, they stay whole.
    lblPoint->raise();
    lblZoom->raise();

    pntMagnify = new TMagnifier(*FScreen, grpMagnify);
    pntMagnify->setGeometry(client.left(), client.top() + 20, client.width(), client.height() - 20);
    pntMagnify->SetColor(clSilver);
    pntMagnify->SetMagnification(10);
    pntMagnify->SetPointSize(1);
    pntMagnify->SetHiLite(true);
    pntMagnify->SetHiLiteColor(clMaroon);
    pntMagnify->SetGrid(false);
    pntMagnify->SetGridColor(clNavy);
    pntMagnify->SetCurColor(0xFFFFFFFFu);
    pntMagnify->SetSmooth(false);
}

int TfrmMain::Left() const { return pos().x(); }
int TfrmMain::Top() const { return pos().y(); }
void TfrmMain::SetLeft(int v) { move(v, pos().y()); }
void TfrmMain::SetTop(int v) { move(pos().x(), v); }

void TfrmMain::SetWidth(int v)
{
    int w = v, h = Height();
    bool ok = true;
    FormCanResize(w, h, ok);
    if (ok)
        resize(std::max(0, w - NonClientWidth), height());
}

void TfrmMain::SetHeight(int v) { resize(width(), std::max(0, v - NonClientHeight)); }

void TfrmMain::FormCanResize(int& NewWidth, int&, bool&)
{
    if (NewWidth < MinFormWidth)
        NewWidth = MinFormWidth;
}

int TfrmMain::LeastHeight(const std::array<bool, 5>& closed) const
{
    const std::array<const TGroupBox*, 5> boxes{grpPalettes, grpChips, grpColor, grpMixer, grpContrast};
    int h = NonClientHeight + 2 * BorderWidth + CollapsedHeight + statusBar->height();
    for (std::size_t i = 0; i < boxes.size(); ++i)
        h += closed[i] ? CollapsedHeight : boxes[i]->height();
    return h;
}

int TfrmMain::LeastHeight() const { return LeastHeight({false, false, false, false, false}); }

void TfrmMain::UpdateSizeLimits()
{
    const QSize largest = LargestWindowSize(FPlatform.LogicalScreenRects());
    const int least = LeastHeight();
    setMinimumHeight(least - NonClientHeight);
    setMaximumSize(std::max(MinFormWidth, largest.width()) - NonClientWidth,
                   std::max(least, largest.height()) - NonClientHeight);
}

void TfrmMain::AlignControls()
{
    if (FAligning)
        return;
    // Cleared again also when a geometry change throws, or the window would never lay out again.
    const QScopedValueRollback aligning(FAligning, true);
    const int innerWidth = std::max(0, width() - 2 * BorderWidth);
    int y = BorderWidth;
    for (TGroupBox* box : {grpPalettes, grpChips, grpColor, grpMixer, grpContrast}) {
        box->setGeometry(BorderWidth, y, innerWidth, box->height());
        y += box->height();
    }
    const int statusTop = std::max(y, height() - BorderWidth - statusBar->height());
    statusBar->setGeometry(BorderWidth, statusTop, innerWidth, statusBar->height());
    grpMagnify->setGeometry(BorderWidth, y, innerWidth, std::max(0, statusTop - y));
    const QRect client = grpMagnify->ClientRect();
    panMagnifyTop->setGeometry(client.left(), client.top(), client.width(), 20);
    pntMagnify->setGeometry(client.left(), client.top() + 20, client.width(),
                            std::max(0, client.height() - 20));
}

void TfrmMain::SetBoxHeight(TGroupBox* Box, int Height)
{
    Box->resize(Box->width(), Height);
    AlignControls();
}

void TfrmMain::resizeEvent(QResizeEvent*) { AlignControls(); }

void TfrmMain::FormCreate()
{
    // 1. Every panel starts expanded.
    for (TImage* img : {imgTogglePalettes, imgToggleChips, imgToggleColor, imgToggleMixer, imgToggleMagnify,
                        imgToggleContrast})
        img->SetPicture(imgListToggle[1]);
    // 2. No chip is current until the first selection.
    CurrentChip = txtToken;
    // 3. Double buffering: every Qt widget paints through a back buffer already.
    // 4. The design width is the narrowest the window may become.
    MinFormWidth = Width();
    setMinimumWidth(MinFormWidth - NonClientWidth);
    // 5. The Magnify strip's swatches show the magnifier's colours.
    txtHiLite->SetColor(pntMagnify->HiLiteColor());
    txtGrid->SetColor(pntMagnify->GridColor());
    // 6. Minimise and restore.
    if (TApplication* app = Application()) {
        app->OnMinimize = [this](QObject*) { AppMinimize(); };
        app->OnRestore = [this](QObject*) { AppRestore(); };
        app->OnTitleChange = [this](const QString& title) { FPlatform.SetTaskbarTitle(*this, title); };
    }
    // Temporary files of saves that an earlier run did not live to finish.
    ReclaimTemporaryFiles(FDataFolder, {QStringLiteral("Tintwise.ini"), QStringLiteral("palettes.xml")});
    // 7. and 8. The saved window bounds.
    // A damaged or hand-edited file must not hide the window, sink it off every screen or size it beyond
    // what can be shown; a window the user could see and use is placed exactly as saved.
    // The bounds are Qt's logical pixels, so that the window shows the same at every scale of the desktop;
    // the first start's design bounds are fitted wholly onto a screen, which a scaled one may not hold.
    const bool firstStart = !QFileInfo::exists(OptionsFileName());
    Options = std::make_unique<TTintwiseOptions>(OptionsFileName());
    const TWindowBounds usable = (firstStart ? FirstStartBounds : UsableWindowBounds)(
        {Options->X, Options->Y, Options->Width, Options->Height}, FPlatform.LogicalScreenRects(),
        MinFormWidth,
        LeastHeight({Options->Panel1Closed, Options->Panel2Closed, Options->Panel3Closed,
                     Options->Panel4Closed, Options->Panel6Closed}),
        NonClientHeight);
    Options->X = usable.X;
    Options->Y = usable.Y;
    Options->Width = usable.Width;
    Options->Height = usable.Height;
    TellRecoveredPalettes();
    SetLeft(Options->X);
    SetTop(Options->Y);
    SetWidth(Options->Width);
    SetHeight(Options->Height);
    // 9. Panels saved collapsed start collapsed; the saved height already allows for them.
    const std::array<std::pair<TImage*, bool>, 6> panels{{{imgTogglePalettes, Options->Panel1Closed},
                                                          {imgToggleChips, Options->Panel2Closed},
                                                          {imgToggleColor, Options->Panel3Closed},
                                                          {imgToggleMixer, Options->Panel4Closed},
                                                          {imgToggleMagnify, Options->Panel5Closed},
                                                          {imgToggleContrast, Options->Panel6Closed}}};
    for (const auto& [image, closed] : panels)
        if (closed)
            TogglePanel(image, false);
    UpdateSizeLimits();
    // The contrast background and the magnifier's colour vision as last left.
    FContrastBack = Options->ContrastBackground;
    FContrastSwapped = Options->ContrastSwapped;
    SetSimulation(Options->Simulation);
    RegisterPickShortcut();
    OfferScreenShare();
    // 10. The palettes.
    PaletteFile = std::make_unique<TPaletteFile>(PalettesFileName());
    try {
        PaletteDocument = PaletteFile->Load();
    } catch (const std::exception& e) {
        qCInfo(lcFiles) << "palettes.xml cannot be read:" << e.what();
        PaletteDocument.reset();
        ShowPaletteError();
    }
    // Another program may change the file while this one runs.
    WatchPalettes();
    // 11. The first palette into the chips (which makes chip 1 current).
    FillPaletteList();
    // Without palettes no chip was selected; select chip 1 so that the chip with the current mark is the
    // one that follows the screen.
    if (CurrentChip == txtToken)
        SelectChip(1);
    // 12. The magnification from the zoom slider; focus to chip 1.
    trkZoomChange();
}

void TfrmMain::FormClose()
{
    if (FClosed)
        return;
    FClosed = true;
    timTintwise->SetEnabled(false);
    StopResting();
    // The desktop's sharing indicator goes out with the window.
    if (ShareRunning(FPlatform.ScreenShare()))
        FPlatform.StopScreenShare(false);
    if (FPaletteRecheck)
        FPaletteRecheck->stop();
    if (PaletteFile)
        PaletteFile->Closing();
    SaveSession();
}

void TfrmMain::FormCloseUnattended()
{
    FUnattended = true;
    FormClose();
}

void TfrmMain::SaveSessionUnattended()
{
    const QScopedValueRollback unattended(FUnattended, true);
    SaveSession();
}

void TfrmMain::ReportUnattended(const QString& Text)
{
    QString line = Text;
    line.replace(QStringLiteral("\n\n"), QStringLiteral(" ")).replace(u'\n', u' ');
    std::fprintf(stderr, "Tintwise: %s\n", qPrintable(line));
    std::fflush(stderr);
    qCWarning(lcFiles).noquote() << line;
}

void TfrmMain::SaveSession()
{
    // The window's settings are saved whatever the palettes met.
    std::exception_ptr failure;
    try {
        StorePalette();
        SavePalettes();
    } catch (...) {
        failure = std::current_exception();
    }
    Options->X = Left();
    Options->Y = Top();
    Options->Width = Width();
    Options->Height = Height();
    Options->Panel1Closed = grpPalettes->height() == CollapsedHeight;
    Options->Panel2Closed = grpChips->height() == CollapsedHeight;
    Options->Panel3Closed = grpColor->height() == CollapsedHeight;
    Options->Panel4Closed = grpMixer->height() == CollapsedHeight;
    Options->Panel5Closed = grpMagnify->height() == CollapsedHeight;
    Options->Panel6Closed = grpContrast->height() == CollapsedHeight;
    Options->ContrastBackground = FContrastBack;
    Options->ContrastSwapped = FContrastSwapped;
    Options->Simulation = pntMagnify->Simulation();
    QString why;
    if (!Options->Save(&why) && FUnattended)
        ReportUnattended(QStringLiteral("The settings could not be saved: %1").arg(why));
    if (!failure)
        return;
    if (!FUnattended)
        std::rethrow_exception(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        ReportUnattended(
            QStringLiteral("The palettes could not be saved: %1").arg(QString::fromStdString(e.what())));
    } catch (...) {
        ReportUnattended(QStringLiteral("The palettes could not be saved."));
    }
}

void TfrmMain::closeEvent(QCloseEvent* e)
{
    FormClose();
    e->accept();
}

void TfrmMain::AppMinimize()
{
    timTintwise->SetEnabled(false);
    StopResting();
    // Nothing to show while minimised: the cast closes, and the kept token resumes it with no dialog.
    FSharePaused = ShareRunning(FPlatform.ScreenShare());
    if (FSharePaused)
        FPlatform.StopScreenShare(true);
    if (TApplication* app = Application())
        app->SetTitle(QStringLiteral("Tintwise"));
}

void TfrmMain::AppRestore()
{
    StopResting();
    timTintwise->SetEnabled(true);
    if (std::exchange(FSharePaused, false) && FPlatform.ScreenShare() == TScreenShare::Paused)
        FPlatform.StartScreenShare(*this);
}

void TfrmMain::changeEvent(QEvent* e)
{
    // While the loop rests it looks at the focus only every 100 ms: the hint follows the focus at once.
    if (e->type() == QEvent::ActivationChange)
        UpdateHint();
    if (e->type() == QEvent::WindowStateChange) {
        const bool minimized = isMinimized();
        if (minimized != FMinimized) {
            FMinimized = minimized;
            if (TApplication* app = Application()) {
                if (minimized)
                    app->Minimized();
                else
                    app->Restored();
            }
        }
    }
    QWidget::changeEvent(e);
}

void TfrmMain::statusBarClick()
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QString::fromLatin1(kWebSiteHost));
    const QString pathAndQuery = QString::fromLatin1(kWebLinkPath);
    const qsizetype q = pathAndQuery.indexOf(u'?');
    url.setPath(pathAndQuery.left(q));
    url.setQuery(pathAndQuery.mid(q + 1));
    FPlatform.OpenUrl(url);
}

QString TfrmMain::PalettesFileName() const
{
    return QDir(FDataFolder).filePath(QStringLiteral("palettes.xml"));
}
QString TfrmMain::OptionsFileName() const
{
    return QDir(FDataFolder).filePath(QStringLiteral("Tintwise.ini"));
}

} // namespace tw
