// Copy as, Ctrl+V, and the palette list's Import and Export.
#include "MainFixture.h"

#include "persistence/PaletteDocument.h"
#include "persistence/PaletteExchange.h"
#include "persistence/PaletteFile.h"
#include "persistence/TintwiseOptions.h"
#include "pickers/ColorText.h"
#include "toolkit/ComboBox.h"
#include "toolkit/SpeedButton.h"

#include "app/PaletteImport.h"

#include <QElapsedTimer>
#include <QMenu>
#include <QProgressDialog>
#include <QTimer>
#include <QToolTip>
#include <atomic>
#include <chrono>
#include <map>
#include <sys/stat.h>
#include <thread>

using namespace tw;

namespace twtest {

namespace {

class ExchangeTest : public MainFormTest {
protected:
    // Chooses the menu's action whose text holds `caption`.
    static void Choose(QMenu* menu, const QString& caption)
    {
        for (QAction* a : menu->actions())
            if (a->text().contains(caption)) {
                a->trigger();
                menu->close();
                return;
            }
        ADD_FAILURE() << "no action " << caption.toStdString();
    }
    QStringList SavedNames()
    {
        QStringList names;
        const auto saved = TPaletteDocument::LoadFromFile(Dir.filePath(QStringLiteral("palettes.xml")));
        for (const TPalette& p : saved->Palettes())
            names << p.Name();
        return names;
    }
    // Imports the file at `path` and waits until the import is done.
    void ImportPath(const QString& path)
    {
        Form->OpenFileDialog = [path](const QString&, const QString&) { return path; };
        Form->ImportPalette();
        EXPECT_TRUE(Form->ImportRunning()) << "the import runs on after ImportPalette returned";
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Form->ImportRunning(); }, 20000));
        // The palettes are saved on a worker after the import.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Form->PaletteFile->SaveRunning(); }, 20000));
    }
    QString Import(const QByteArray& bytes, const QString& name = QStringLiteral("file.gpl"))
    {
        WriteFile(name, bytes);
        ImportPath(Dir.filePath(name));
        return Dir.filePath(name);
    }
    // Ctrl+V on chip 1, and the answer taken in.
    void CtrlV()
    {
        const int answers = Platform.ClipboardAnswers;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return Platform.ClipboardAnswers > answers; }, 5000));
    }
};

const TColor Dodger = RGB(30, 144, 255);

} // namespace

TEST_F(ExchangeTest, CopyAsCopiesTheSourcesColourAndCmdCopyFollowsTheLastChoice)
{
    WriteFile(QStringLiteral("Tintwise.ini"), "[Options]\r\nHeight=639\r\n[Mine]\r\nKey=kept\r\n");
    TfrmMain& f = Create(kNoPalettes);
    GrabColor(Dodger);
    f.SelectChip(2);
    GrabColor(RGB(255, 128, 0));

    QMenu* menu = f.CopyAsMenu(f.ChipByIndex(1));
    QStringList captions;
    for (QAction* a : menu->actions())
        captions << a->text();
    EXPECT_EQ(captions, (QStringList{"Copy as #RRGGBB", "Copy as RRGGBB", "Copy as rgb(R, G, B)",
                                     "Copy as hsl(H, S%, L%)", "Copy as oklch(L% C H)", "Copy as 0xRRGGBB",
                                     "Copy as Decimal value, blue byte first (red is 255)"}));
    Choose(menu, QStringLiteral("hsl("));
    EXPECT_EQ(Platform.Clipboard, QStringLiteral("hsl(210, 100%, 56%)"));
    // The colour box and the button give the current chip's colour.
    Choose(f.CopyAsMenu(f.txtColorCurrent), QStringLiteral("0x"));
    EXPECT_EQ(Platform.Clipboard, QStringLiteral("0xFF8000"));
    Choose(f.CopyAsMenu(f.cmdCopy), QStringLiteral("oklch("));
    EXPECT_EQ(Platform.Clipboard, QStringLiteral("oklch(73.19% 0.1858 52.98)"));
    EXPECT_TRUE(f.CopyAsMenu(f.cmdCopy)->actions()[4]->isChecked());

    Platform.Clipboard.clear();
    f.cmdCopyClick();
    EXPECT_EQ(Platform.Clipboard, QStringLiteral("oklch(73.19% 0.1858 52.98)"));
    // The decimal button is not touched by the choice.
    f.cmdCopyDecClick();
    EXPECT_EQ(Platform.Clipboard, QStringLiteral("33023"));

    Form->close();
    const QByteArray ini = ReadFile(QStringLiteral("Tintwise.ini"));
    EXPECT_TRUE(ini.contains("[Copy]\r\nFormat=oklch\r\n")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("[Mine]\r\nKey=kept\r\n")) << ini.toStdString();
}

TEST_F(ExchangeTest, TheHexChoicesLeaveTheHashToTheToggleAndNoChoiceChangesNothing)
{
    struct Case {
        const char* remembered; // nullptr: no choice
        bool hash;
        const char* copied;
    };
    for (const Case c :
         {Case{nullptr, false, "1E90FF"}, Case{nullptr, true, "#1E90FF"}, Case{"hex", true, "#1E90FF"},
          Case{"#hex", false, "1E90FF"}, Case{"rgb", true, "rgb(30, 144, 255)"},
          Case{"decimal", false, "16748574"}, Case{"nonsense", true, "#1E90FF"}}) {
        QByteArray ini = "[Options]\r\nHeight=639\r\n";
        if (c.remembered)
            ini += QByteArray("[Copy]\r\nFormat=") + c.remembered + "\r\n";
        WriteFile(QStringLiteral("Tintwise.ini"), ini);
        TfrmMain& f = Create(kNoPalettes);
        GrabColor(Dodger);
        f.cmdHash->SetDown(c.hash);
        f.cmdCopyClick();
        EXPECT_EQ(Platform.Clipboard, QString::fromLatin1(c.copied))
            << (c.remembered ? c.remembered : "none");
        Form->close();
        // Nothing new in the file while no choice was made.
        EXPECT_EQ(ReadFile(QStringLiteral("Tintwise.ini")).contains("[Copy]"), c.remembered != nullptr);
        Form.reset();
    }
}

TEST_F(ExchangeTest, CtrlVPastesAColourIntoTheCurrentChipAsAMixerDoes)
{
    TfrmMain& f = Create(kNoPalettes);
    f.SelectChip(3);
    f.FocusChip1();
    Platform.Clipboard = QStringLiteral("  RebeccaPurple ");
    CtrlV();
    EXPECT_TRUE(f.IsChipGrabbed(3));
    EXPECT_EQ(f.ChipByIndex(3)->Color(), RGB(0x66, 0x33, 0x99));
    EXPECT_EQ(f.txtRGB->Text(), QStringLiteral("663399"));
    EXPECT_EQ(f.pntMagnify->CurColor(), RGB(0x66, 0x33, 0x99));
    Tick(3); // the chip is grabbed: sampling leaves it
    EXPECT_EQ(f.ChipByIndex(3)->Color(), RGB(0x66, 0x33, 0x99));

    Platform.Clipboard = QStringLiteral("hsl(210deg 100% 56% / 0.5)");
    CtrlV();
    EXPECT_EQ(f.ChipByIndex(3)->Color(), RGB(31, 143, 255));

    // Junk: nothing changes, and the colour box says why.
    Platform.Clipboard = QStringLiteral("not a colour");
    CtrlV();
    EXPECT_EQ(f.ChipByIndex(3)->Color(), RGB(31, 143, 255));
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("The clipboard holds no colour"));
    QToolTip::hideText();

    // A text field keeps Ctrl+V for text: the clipboard is not even asked.
    Platform.Clipboard = QStringLiteral("red");
    const int requests = Platform.ClipboardRequests;
    f.txtDecR->setFocus();
    f.PasteColor();
    QTest::keyClick(f.txtDecR, Qt::Key_V, Qt::ControlModifier);
    // V alone pastes nothing.
    f.FocusChip1();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V);
    EXPECT_EQ(Platform.ClipboardRequests, requests);
    QTest::qWait(20);
    EXPECT_EQ(f.ChipByIndex(3)->Color(), RGB(31, 143, 255));
    EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(ExchangeTest, CtrlVSaysWhenTheClipboardGaveNoTextInTime)
{
    TfrmMain& f = Create(kNoPalettes);
    f.FocusChip1();
    std::function<void(const TClipboardText&)> pending;
    Platform.OnClipboardRequest = [&](std::function<void(const TClipboardText&)> done) {
        pending = std::move(done);
    };
    struct Case {
        TClipboardText::TResult result;
        const char* said;
    };
    for (const Case& c : {Case{TClipboardText::TResult::NoAnswer, "did not answer within 1 s"},
                          Case{TClipboardText::TResult::TooLarge, "more than 64 KiB"},
                          Case{TClipboardText::TResult::NoText, "holds no colour"},
                          Case{TClipboardText::TResult::Unreadable, "cannot be read without waiting"}}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        ASSERT_TRUE(pending);
        // Until the answer, nothing changes and the window goes on.
        Tick(2);
        EXPECT_FALSE(f.IsChipGrabbed(1));
        std::exchange(pending, nullptr)({c.result, QStringLiteral("red"), {}});
        EXPECT_FALSE(f.IsChipGrabbed(1));
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_TRUE(QToolTip::text().contains(QLatin1String(c.said))) << QToolTip::text().toStdString();
        QToolTip::hideText();
    }
    // A second Ctrl+V replaces a request still under way: only its answer counts.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    auto first = std::exchange(pending, nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    first({TClipboardText::TResult::Text, QStringLiteral("lime"), {}});
    EXPECT_FALSE(f.IsChipGrabbed(1));
    pending({TClipboardText::TResult::Text, QStringLiteral("red"), {}});
    EXPECT_EQ(f.ChipByIndex(1)->Color(), RGB(255, 0, 0));
    EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(ExchangeTest, ImportAddsPalettesAsNewDoesAndCutsLargeFiles)
{
    TfrmMain& f = Create(kTwoPalettes);
    // The chips of the selected palette are stored first, as New stores them.
    f.SelectChip(3);
    GrabColor(RGB(1, 2, 3));

    QByteArray gpl = "GIMP Palette\nName: Big & bold\nColumns: 4\n# twenty colours\n";
    std::vector<TColor> colors;
    for (int i = 0; i < 20; ++i) {
        colors.push_back(RGB(std::uint8_t(i), std::uint8_t(2 * i), std::uint8_t(255 - i)));
        gpl += QByteArray::number(i) + " " + QByteArray::number(2 * i) + " " + QByteArray::number(255 - i) +
               "\tc\n";
    }
    Import(gpl);
    EXPECT_EQ(Items(), (QStringList{"Warm", "Cool", "Big  bold 1", "Big  bold 2"}));
    EXPECT_EQ(f.cboPalettes->Text(), QStringLiteral("Big  bold 1"));
    EXPECT_EQ(Grabbed(), std::vector<TColor>(colors.begin(), colors.begin() + 16));
    EXPECT_EQ(SavedNames(), Items());
    const auto saved = TPaletteDocument::LoadFromFile(Dir.filePath(QStringLiteral("palettes.xml")));
    std::vector<TColor> warm, second;
    saved->Palettes()[0].ReadColors([&](TColor c) { warm.push_back(c); });
    saved->Palettes()[3].ReadColors([&](TColor c) { second.push_back(c); });
    EXPECT_EQ(warm, (std::vector<TColor>{RGB(255, 128, 0), RGB(255, 0, 0), RGB(1, 2, 3)}));
    EXPECT_EQ(second, std::vector<TColor>(colors.begin() + 16, colors.end()));
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("\"Big  bold 1\" to \"Big  bold 2\"")))
        << Messages[0].toStdString();

    // A name the list holds already gets a number; a file without a name of its own gives its name.
    Messages.clear();
    Import("GIMP Palette\nName: Warm\n1 1 1\n");
    Import(WritePaletteFile(TPaletteFormat::Ase, QString(), {{QStringLiteral("x"), RGB(4, 5, 6)}}),
           QStringLiteral("Swatches.ase"));
    EXPECT_EQ(Items().mid(4), (QStringList{"Warm (2)", "Swatches"}));
    EXPECT_EQ(Grabbed(), std::vector<TColor>{RGB(4, 5, 6)});
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(ExchangeTest, ImportNotesConvertedSwatches)
{
    TfrmMain& f = Create(kNoPalettes);
    // A grey swatch built by hand: version 1.0, one block.
    QByteArray ase("ASEF\0\1\0\0\0\0\0\1\0\1\0\0\0\x10\0\2\0x\0\0Gray\x3F\0\0\0\0\2", 34);
    Import(ase, QStringLiteral("grey.ase"));
    EXPECT_EQ(Items(), QStringList{"grey"});
    EXPECT_EQ(Grabbed(), std::vector<TColor>{RGB(128, 128, 128)});
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("1 of its 1 colours were CMYK, Lab or grey")))
        << Messages[0].toStdString();
    (void)f;
}

TEST_F(ExchangeTest, AMalformedOrUnreadableFileChangesNothing)
{
    TfrmMain& f = Create(kTwoPalettes);
    const QByteArray before = ReadFile(QStringLiteral("palettes.xml"));
    struct Case {
        QByteArray bytes;
        const char* reason;
    };
    for (const Case& c : {Case{"GIMP Palette\n1 2 3\n1 2\n", "line 3"},
                          Case{QByteArray("ASEF\0\1\0\0\0\0\0\5", 12), "ends after 0"},
                          Case{"GIMP Palette\n# nothing\n", "no colours"}, Case{"<Palettes/>", "neither"}}) {
        Messages.clear();
        const QString path = Import(c.bytes);
        ASSERT_EQ(Messages.size(), 1);
        EXPECT_TRUE(
            Messages[0].startsWith(QDir::toNativeSeparators(path) + QStringLiteral(" was not imported: ")));
        EXPECT_TRUE(Messages[0].contains(QLatin1String(c.reason))) << Messages[0].toStdString();
        EXPECT_EQ(Items(), (QStringList{"Warm", "Cool"}));
        EXPECT_EQ(ReadFile(QStringLiteral("palettes.xml")), before);
    }
    Messages.clear();
    ImportPath(Dir.filePath(QStringLiteral("missing.gpl")));
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("could not be read")));
    // A cancel does nothing at all.
    Messages.clear();
    f.OpenFileDialog = [](const QString&, const QString&) { return QString(); };
    f.ImportPalette();
    EXPECT_FALSE(f.ImportRunning());
    EXPECT_TRUE(Messages.isEmpty());
    EXPECT_EQ(ReadFile(QStringLiteral("palettes.xml")), before);
}

TEST_F(ExchangeTest, ImportRefusesAnythingButARegularFileAtOnce)
{
    TfrmMain& f = Create(kTwoPalettes);
    const QByteArray before = ReadFile(QStringLiteral("palettes.xml"));
    const QString fifo = Dir.filePath(QStringLiteral("pipe.gpl"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QDir(Dir.path()).mkdir(QStringLiteral("folder.gpl"));
    struct Case {
        QString path;
        const char* reason;
    };
    // A FIFO with no writer held the window in open() for good.
    for (const Case& c :
         {Case{fifo, "a pipe (FIFO)"}, Case{Dir.filePath(QStringLiteral("folder.gpl")), "a folder"},
          Case{QStringLiteral("/dev/zero"), "a device"}}) {
        Messages.clear();
        ImportPath(c.path);
        ASSERT_EQ(Messages.size(), 1);
        EXPECT_TRUE(Messages[0].contains(QLatin1String(c.reason))) << Messages[0].toStdString();
        EXPECT_EQ(Items(), (QStringList{"Warm", "Cool"}));
    }
    EXPECT_EQ(ReadFile(QStringLiteral("palettes.xml")), before);
    (void)f;
}

TEST_F(ExchangeTest, ASlowImportLeavesTheWindowRunningAndCancelLeavesNothing)
{
    TfrmMain& f = Create(kTwoPalettes);
    f.SelectChip(3);
    GrabColor(RGB(1, 2, 3));
    const QByteArray before = ReadFile(QStringLiteral("palettes.xml"));
    const std::vector<TColor> chips = Grabbed();
    WriteFile(QStringLiteral("slow.gpl"), "GIMP Palette\nName: Slow\n1 2 3\n4 5 6\n");

    // The worker is held after its read until the test lets it go (or ten seconds pass).
    std::atomic<bool> release{false};
    std::atomic<int> chunks{0};
    f.ImportChunkHook = [&] {
        ++chunks;
        for (int i = 0; i < 1000 && !release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    f.OpenFileDialog = [&](const QString&, const QString&) {
        return Dir.filePath(QStringLiteral("slow.gpl"));
    };
    f.ImportPalette();
    // The window goes on: its ticks run and the progress box comes up after a moment, not modal.
    QProgressDialog* progress = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (progress = f.findChild<QProgressDialog*>()) && progress->isVisible(); }, 5000));
    EXPECT_EQ(progress->windowModality(), Qt::NonModal);
    Tick(2);
    EXPECT_EQ(chunks, 1);
    // Only one import at a time.
    QMenu* menu = f.PaletteExchangeMenu();
    EXPECT_FALSE(menu->actions()[0]->isEnabled());
    menu->close();

    progress->cancel();
    release = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.ImportRunning(); }, 10000));
    QTest::qWait(50);
    EXPECT_EQ(Items(), (QStringList{"Warm", "Cool"}));
    EXPECT_EQ(Grabbed(), chips);
    EXPECT_EQ(ReadFile(QStringLiteral("palettes.xml")), before);
    EXPECT_TRUE(Messages.isEmpty());
    EXPECT_FALSE(f.findChild<QProgressDialog*>());

    // The same import let run brings the palette in.
    release = false;
    f.ImportChunkHook = nullptr;
    ImportPath(Dir.filePath(QStringLiteral("slow.gpl")));
    EXPECT_EQ(Items(), (QStringList{"Warm", "Cool", "Slow"}));
    EXPECT_EQ(Grabbed(), (std::vector<TColor>{RGB(1, 2, 3), RGB(4, 5, 6)}));
}

TEST_F(ExchangeTest, ImportTakesAtMostItsPalettesAndSaysSo)
{
    TfrmMain& f = Create(kTwoPalettes);
    // A thousand palettes' worth of colours: the first 256 palettes of 16 come in, in order.
    QByteArray gpl = "GIMP Palette\nName: Huge\n";
    for (int i = 0; i < 16000; ++i)
        gpl += QByteArray::number(i % 256) + " " + QByteArray::number(i / 256) + " 0\n";
    // The loop keeps running through the whole import, its last step on the window included (liveness,
    // with a generous limit: the whole file read on the window's thread held it for a minute).
    QElapsedTimer sinceTick;
    qint64 longestGapMs = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longestGapMs = std::max(longestGapMs, sinceTick.restart()); });
    sinceTick.start();
    ticker.start(10);
    Import(gpl);
    ticker.stop();
    EXPECT_LT(longestGapMs, 4000);
    RecordProperty("LongestLoopGapMs", int(longestGapMs));
    const QStringList items = Items();
    ASSERT_EQ(items.size(), 2 + kMaxImportPalettes);
    EXPECT_EQ(items[2], QStringLiteral("Huge 1"));
    EXPECT_EQ(items.last(), QStringLiteral("Huge 256"));
    EXPECT_EQ(SavedNames(), items);
    f.cboPalettes->SetItemIndex(items.size() - 1);
    f.cboPalettesChange();
    std::vector<TColor> last;
    for (int i = 4096 - 16; i < 4096; ++i)
        last.push_back(RGB(std::uint8_t(i % 256), std::uint8_t(i / 256), 0));
    EXPECT_EQ(Grabbed(), last);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(
        Messages[0].contains(QStringLiteral("at most 256 palettes of 16, so only its first 4096 colours")))
        << Messages[0].toStdString();
}

// The save that follows the largest import runs on a worker. Held there, the window goes on and a
// command's save queues behind it instead of waiting; once it ends the queued one runs. A close during such
// a save waits for it and then writes the rest, with what another program wrote meanwhile. Nothing of the
// import, the commands or the other program is lost.
TEST_F(ExchangeTest, TheSaveAfterTheLargestImportRunsOffTheWindowAndTheCloseFinishesIt)
{
    // Holds the first write after each Hold() until the test lets it go (or ten seconds pass).
    class THeldWrite : public TFileSystem {
    public:
        bool Write(int fd, const char* data, std::size_t size) const override
        {
            if (!Entered.exchange(true))
                for (int i = 0; i < 1000 && !Release; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return TFileSystem::Write(fd, data, size);
        }
        void Hold()
        {
            Release = false;
            Entered = false;
        }
        mutable std::atomic<bool> Entered{true};
        std::atomic<bool> Release{false};
    };
    TfrmMain& f = Create(kTwoPalettes);
    const auto held = std::make_shared<THeldWrite>();
    f.FileSystem = held;
    QByteArray gpl = "GIMP Palette\nName: Huge\n";
    for (int i = 0; i < kMaxImportPalettes * 16; ++i)
        gpl += QByteArray::number(i % 256) + " " + QByteArray::number(i / 256) + " 0\n";
    WriteFile(QStringLiteral("huge.gpl"), gpl);
    f.OpenFileDialog = [&](const QString&, const QString&) {
        return Dir.filePath(QStringLiteral("huge.gpl"));
    };
    const auto saved = [&] {
        std::map<QString, std::vector<TColor>> palettes;
        const auto doc = TPaletteDocument::LoadFromFile(Dir.filePath(QStringLiteral("palettes.xml")));
        for (const TPalette& p : doc->Palettes())
            p.ReadColors([&](TColor c) { palettes[p.Name()].push_back(c); });
        for (const TPalette& p : doc->Palettes())
            palettes[p.Name()]; // an empty one too
        return palettes;
    };
    held->Hold();
    f.ImportPalette();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.ImportRunning() && held->Entered; }, 20000));

    // The save is held on the worker: the loop keeps turning (a liveness bound far above a 10 ms tick).
    EXPECT_TRUE(f.PaletteFile->SaveRunning());
    QElapsedTimer sinceTick;
    qint64 longestGapMs = 0;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++ticks;
        longestGapMs = std::max(longestGapMs, sinceTick.restart());
    });
    sinceTick.start();
    ticker.start(10);
    QTest::qWait(300);
    EXPECT_GT(ticks, 5);
    EXPECT_LT(longestGapMs, 1000);
    EXPECT_EQ(Items().size(), 2 + kMaxImportPalettes);
    EXPECT_EQ(ReadFile(QStringLiteral("palettes.xml")), QByteArray(kTwoPalettes));

    // A command's save meanwhile returns at once and runs after the held one.
    f.SelectChip(1);
    GrabColor(RGB(9, 8, 7));
    f.cboPalettesEnter();
    EXPECT_TRUE(f.PaletteFile->SaveRunning());
    EXPECT_EQ(ReadFile(QStringLiteral("palettes.xml")), QByteArray(kTwoPalettes));
    held->Release = true;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto palettes = saved();
            return !f.PaletteFile->SaveRunning() && palettes.count(QStringLiteral("Huge 1")) &&
                   palettes.at(QStringLiteral("Huge 1")).front() == RGB(9, 8, 7);
        },
        20000));
    EXPECT_EQ(saved().size(), 2u + kMaxImportPalettes);

    // A close while a save is held: another program adds a palette meanwhile, and the chips change.
    held->Hold();
    f.AddPalettesAndSave({{QStringLiteral("Late"), {RGB(1, 1, 1)}}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(held->Entered); }, 20000));
    WriteFile(QStringLiteral("palettes.xml"),
              ReadFile(QStringLiteral("palettes.xml"))
                  .replace("</Palettes>", "  <Palette name=\"External\"></Palette>\r\n</Palettes>"));
    GrabColor(RGB(6, 5, 4));
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        held->Release = true;
    });
    f.close();
    releaser.join();
    EXPECT_FALSE(f.PaletteFile->SaveRunning());
    const auto palettes = saved();
    EXPECT_EQ(palettes.size(), 4u + kMaxImportPalettes);
    EXPECT_TRUE(palettes.count(QStringLiteral("External")));
    EXPECT_EQ(palettes.at(QStringLiteral("Late")), std::vector<TColor>{RGB(1, 1, 1)});
    EXPECT_EQ(palettes.at(QStringLiteral("Huge 1")).front(), RGB(6, 5, 4));
    EXPECT_EQ(palettes.at(QStringLiteral("Huge 1")).at(1), RGB(1, 0, 0));
    for (const auto& [name, colors] : palettes)
        EXPECT_FALSE(name.contains(QStringLiteral("changed elsewhere"))) << name.toStdString();
}

TEST_F(ExchangeTest, ExportWritesTheSelectedPaletteAsTheChipsHoldIt)
{
    TfrmMain& f = Create(kTwoPalettes);
    f.SelectChip(3);
    GrabColor(RGB(0, 255, 255));
    const QString gpl = Dir.filePath(QStringLiteral("out"));
    f.SaveFileDialog = [&](const QString&, const QString& filter, const QString& suggested) {
        EXPECT_EQ(suggested, QStringLiteral("Warm.gpl"));
        EXPECT_TRUE(filter.contains(QStringLiteral("*.gpl")));
        return gpl;
    };
    f.ExportPalette(TPaletteFormat::Gpl);
    const TExchangePalette back = ReadPaletteFile(ReadFile(QStringLiteral("out.gpl")));
    EXPECT_EQ(back.Name, QStringLiteral("Warm"));
    EXPECT_EQ(back.Colors, (std::vector<TColor>{RGB(255, 128, 0), RGB(255, 0, 0), RGB(0, 255, 255)}));

    const QString css = Dir.filePath(QStringLiteral("warm.css"));
    f.SaveFileDialog = [&](const QString&, const QString&, const QString&) { return css; };
    f.ExportPalette(TPaletteFormat::Css);
    EXPECT_EQ(
        ReadFile(QStringLiteral("warm.css")),
        QByteArray("/* Warm */\n:root {\n  --ff8000: #ff8000;\n  --red: #ff0000;\n  --aqua: #00ffff;\n}\n"));

    // Round trip through the import: the same colours in order and the palette's name.
    const QString ase = Dir.filePath(QStringLiteral("warm.ase"));
    f.SaveFileDialog = [&](const QString&, const QString&, const QString&) { return ase; };
    f.ExportPalette(TPaletteFormat::Ase);
    ImportPath(ase);
    EXPECT_EQ(f.cboPalettes->Text(), QStringLiteral("Warm (2)"));
    EXPECT_EQ(Grabbed(), back.Colors);

    // A file that cannot be written says so.
    f.SaveFileDialog = [&](const QString&, const QString&, const QString&) {
        return Dir.filePath(QStringLiteral("no/such/folder/x.gpl"));
    };
    f.ExportPalette(TPaletteFormat::Gpl);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].startsWith(QStringLiteral("The palette could not be exported")))
        << Messages[0].toStdString();
}

} // namespace twtest

namespace twtest {

TEST_F(ExchangeTest, EveryCopyAsPastesBackAsTheColourItCopied)
{
    TfrmMain& f = Create(kNoPalettes);
    // 000002 copies as the decimal 131072, which as plain text reads as the hex 131072; hsl() in whole
    // percent cannot hold 010203 at all. The program's own clipboard type carries the colour beside.
    for (const TColor color : {RGB(0, 0, 2), RGB(1, 2, 3), RGB(0x00, 0xB8, 0xC1)})
        for (const TCopyFormatInfo& format : CopyFormats()) {
            SCOPED_TRACE(format.Key);
            GrabColor(color);
            f.CopyAs(f.cmdCopy, format.Format);
            EXPECT_EQ(Platform.Clipboard, ColorToCopyText(color, format.Format));
            GrabColor(RGB(9, 9, 9));
            CtrlV();
            EXPECT_EQ(f.CurrentChip->Color(), color);
        }
    // Text alone keeps its reading: six digits are RRGGBB.
    Platform.SetClipboardText(QStringLiteral("131072"));
    CtrlV();
    EXPECT_EQ(f.CurrentChip->Color(), RGB(0x13, 0x10, 0x72));
}

TEST_F(ExchangeTest, PasteSaysWhatItDroppedMappedOrRefused)
{
    TfrmMain& f = Create(kNoPalettes);
    f.FocusChip1();
    struct Case {
        const char* text;
        const char* said; // empty: no tip
        bool pasted;
    };
    // The case without a tip first: a tip once shown takes a moment to go.
    for (const Case& c : {Case{"#1e90ff", "", true}, Case{"#1e90ff80", "transparency was dropped", true},
                          Case{"color(display-p3 1 0 0)", "outside sRGB and was mapped", true},
                          Case{"lab(50 150 -20 / 0.3)", "mapped into it; its transparency", true},
                          Case{"transparent", "\"transparent\" is no colour", false},
                          Case{"currentColor", "colour of the text around it", false},
                          Case{"Canvas", "system colour", false}}) {
        SCOPED_TRACE(c.text);
        QToolTip::hideText();
        GrabColor(RGB(9, 9, 9));
        Platform.SetClipboardText(QString::fromLatin1(c.text));
        CtrlV();
        EXPECT_EQ(f.CurrentChip->Color() != RGB(9, 9, 9), c.pasted);
        if (*c.said) {
            ASSERT_TRUE(QToolTip::isVisible());
            EXPECT_TRUE(QToolTip::text().contains(QString::fromLatin1(c.said))) << QToolTip::text().toStdString();
        } else {
            EXPECT_FALSE(QToolTip::isVisible());
        }
    }
    QToolTip::hideText();
}

} // namespace twtest
