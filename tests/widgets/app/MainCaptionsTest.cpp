// Every caption of the window is whole at its design bounds with the fonts in use: inside its control,
// inside every parent, and not under a control painted after it.
#include "MainFixture.h"

#include "pickers/HColorPicker.h"
#include "pickers/HSColorPicker.h"
#include "pickers/HSLColorPicker.h"
#include "pickers/HexaColorPicker.h"
#include "pickers/LColorPicker.h"
#include "pickers/SColorPicker.h"
#include "pickers/SLColorPicker.h"
#include "pickers/SLHColorPicker.h"
#include "pickers/VColorPicker.h"
#include "toolkit/CheckBox.h"
#include "toolkit/GroupBox.h"
#include "toolkit/Image.h"
#include "toolkit/Label.h"
#include "toolkit/PageControl.h"
#include "toolkit/SpeedButton.h"
#include "toolkit/TrackBar.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <sstream>

using namespace tw;

namespace twtest {

namespace {

struct Caption {
    QWidget* Control;
    QString Text;
    QRect Layout; // where the control lays the text out, in its own coordinates
    int Flags;
};

std::vector<Caption> CaptionsOf(TfrmMain& f)
{
    std::vector<Caption> all;
    for (TLabel* l : f.findChildren<TLabel*>())
        all.push_back({l, l->Caption(), l->TextRect(), int(l->Alignment())});
    for (TCheckBox* c : f.findChildren<TCheckBox*>())
        all.push_back({c, c->text(), c->TextRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic});
    for (TSpeedButton* b : f.findChildren<TSpeedButton*>())
        all.push_back({b, b->text(), b->TextRect(), Qt::AlignCenter | Qt::TextShowMnemonic});
    for (TGroupBox* g : f.findChildren<TGroupBox*>())
        all.push_back({g, g->Caption(), g->CaptionRect(), Qt::AlignLeft | Qt::AlignTop});
    return all;
}

// The pixels the text's letters cover, in the control's coordinates: the text drawn as the control draws
// it (font, layout rectangle, flags) on a margin wide enough to catch whatever spills out.
QRect InkOf(const Caption& c)
{
    constexpr int margin = 24;
    QImage img(c.Layout.size() + QSize(2 * margin, 2 * margin), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setFont(c.Control->font());
    p.setPen(Qt::black);
    p.drawText(QRect(QPoint(margin, margin), c.Layout.size()), c.Flags, c.Text);
    p.end();
    QRect ink;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != qRgb(255, 255, 255))
                ink |= QRect(x, y, 1, 1);
    return ink.translated(c.Layout.topLeft() - QPoint(margin, margin));
}

// Why the ink is not wholly seen: cut by the control or a parent, or covered by a later sibling of the
// control or of a parent. Empty when it is whole.
std::string WhyNotWhole(const Caption& c, const TfrmMain& f)
{
    std::ostringstream why;
    QRect ink = InkOf(c);
    for (QWidget* w = c.Control; w && w != &f; w = w->parentWidget()) {
        if (!QRect(QPoint(0, 0), w->size()).contains(ink))
            why << "cut by " << w->metaObject()->className() << ' ' << w->objectName().toStdString() << "; ";
        const QObjectList& siblings = w->parentWidget()->children();
        for (qsizetype i = siblings.indexOf(w) + 1; i < siblings.size(); ++i) {
            auto* above = qobject_cast<QWidget*>(siblings[i]);
            if (above && above->isVisibleTo(&f) && above->geometry().intersects(ink.translated(w->pos())))
                why << "under a " << above->metaObject()->className() << "; ";
        }
        // A slider's thumb covers letters whichever of the two is painted first.
        for (QObject* o : siblings) {
            auto* slider = qobject_cast<TTrackBar*>(o);
            if (slider && slider != w && slider->isVisibleTo(&f) &&
                slider->ThumbRect().translated(slider->pos()).intersects(ink.translated(w->pos())))
                why << "met by the thumb of a slider; ";
        }
        ink.translate(w->pos());
    }
    return why.str();
}

// Captions inside a collapsed panel are meant to be hidden; the panels' own captions never are.
void ExpectEveryCaptionWhole(TfrmMain& f, int atLeast, bool panelCaptionsOnly = false)
{
    int checked = 0;
    for (const Caption& c : CaptionsOf(f)) {
        if (c.Text.isEmpty() || !c.Control->isVisibleTo(&f))
            continue;
        if (panelCaptionsOnly && !qobject_cast<TGroupBox*>(c.Control))
            continue;
        ++checked;
        EXPECT_EQ(WhyNotWhole(c, f), "")
            << '"' << c.Text.toStdString() << "\" ink " << InkOf(c).x() << ',' << InkOf(c).y() << ' '
            << InkOf(c).width() << 'x' << InkOf(c).height();
    }
    EXPECT_GE(checked, atLeast); // the sweep did reach the window's captions
}

// Captions that stand side by side keep at least one clear pixel between their letters.
void ExpectCaptionsApart(TfrmMain& f)
{
    std::vector<std::pair<QString, QRect>> inks;
    for (const Caption& c : CaptionsOf(f))
        if (!c.Text.isEmpty() && c.Control->isVisibleTo(&f))
            inks.emplace_back(c.Text, InkOf(c).translated(c.Control->mapTo(&f, QPoint(0, 0))));
    for (size_t i = 0; i < inks.size(); ++i)
        for (size_t j = i + 1; j < inks.size(); ++j)
            EXPECT_FALSE(inks[i].second.adjusted(-1, -1, 1, 1).intersects(inks[j].second))
                << '"' << inks[i].first.toStdString() << "\" and \"" << inks[j].first.toStdString()
                << "\" touch";
}

} // namespace

TEST_F(MainFormTest, EveryCaptionIsWholeAtItsDesignBounds)
{
    TfrmMain& f = Create();
    // The Contrast panel starts collapsed; open, its captions are checked with the others.
    f.TogglePanel(f.imgToggleContrast, true);
    {
        SCOPED_TRACE("as designed");
        ExpectEveryCaptionWhole(f, 30);
        ExpectCaptionsApart(f);
    }
    {
        SCOPED_TRACE("widest point and zoom captions, snap button shown");
        // Each of the point slider's places, its caption beside the thumb.
        for (int pos : {1, 0}) {
            f.trkPoint->SetPosition(pos);
            ExpectEveryCaptionWhole(f, 30);
        }
        f.trkPoint->SetPosition(2);
        f.trkZoom->SetPosition(36);
        f.cmdSnap->SetVisible(true);
        // The widest CMYK figures, as their design text has them.
        for (TLabel* figure : {f.lblCyan, f.lblMagenta, f.lblYellow, f.lblBlack})
            figure->SetCaption(QStringLiteral("100"));
        // The widest contrast figures.
        f.lblContrastRatio->SetCaption(QStringLiteral("21.00:1"));
        f.lblContrastApca->SetCaption(QStringLiteral("Lc -107.9"));
        for (TLabel* pass : f.lblContrastPass)
            pass->SetCaption(QStringLiteral("AAA fail"));
        f.lblContrastPass[4]->SetCaption(QStringLiteral("3:1 fail"));
        ASSERT_EQ(f.lblZoom->Caption(), QStringLiteral("x36"));
        ASSERT_EQ(f.lblPoint->Caption(), QStringLiteral("Point 5"));
        ExpectEveryCaptionWhole(f, 30);
        ExpectCaptionsApart(f);
    }
    {
        SCOPED_TRACE("every panel collapsed");
        for (TImage* img : {f.imgTogglePalettes, f.imgToggleChips, f.imgToggleColor, f.imgToggleMixer,
                            f.imgToggleContrast, f.imgToggleMagnify})
            f.imgTogglerClick(img);
        ExpectEveryCaptionWhole(f, 6, true);
    }
}

TEST_F(MainFormTest, AFieldShowsItsSelectionOnlyWhileItHasTheFocus)
{
    TfrmMain& f = Create();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    Tick();
    const QColor highlight = QApplication::palette(f.txtDecRGB).color(QPalette::Active, QPalette::Highlight);
    auto showsHighlight = [&](QWidget* w) {
        const QImage img = w->grab().toImage();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixelColor(x, y) == highlight)
                    return true;
        return false;
    };
    f.cmdCopyDec->click();
    ASSERT_TRUE(f.txtDecRGB->hasSelectedText());
    EXPECT_FALSE(f.txtDecRGB->hasFocus());
    EXPECT_FALSE(showsHighlight(f.txtDecRGB));
    f.txtDecRGB->setFocus();
    f.txtDecRGB->selectAll();
    ASSERT_TRUE(f.txtDecRGB->hasFocus());
    EXPECT_TRUE(showsHighlight(f.txtDecRGB));
    f.FocusChip1();
    EXPECT_FALSE(showsHighlight(f.txtDecRGB));
}

TEST_F(MainFormTest, KeyboardFocusShowsOnEveryMixerAndSwatch)
{
    TfrmMain& f = Create();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    struct Case {
        int page;
        QWidget* control;
    };
    const Case cases[] = {
        {0, f.HexColorPicker},
        {0, f.txtHiLite},
        {0, f.txtGrid},
        {1, &f.HSLColorPicker->HSSquare()},
        {1, &f.HSLColorPicker->LBar()},
        {2, &f.SLHColorPicker->SLSquare()},
        {2, &f.SLHColorPicker->HBar()},
        {3, f.HueColorPicker},
        {3, f.SatColorPicker},
        {3, f.ValColorPicker},
        {3, f.RedColorPicker},
        {3, f.GreenColorPicker},
        {3, f.BlueColorPicker},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.control->metaObject()->className());
        f.pagesMixer->SetActivePageIndex(k.page);
        f.FocusChip1();
        QCoreApplication::processEvents();
        const QImage without = k.control->grab().toImage();
        k.control->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), k.control);
        const QImage with = k.control->grab().toImage();
        // A frame round the control: a good part of its two outermost rings of pixels changes.
        int changed = 0, band = 0;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                if (x < 2 || y < 2 || x >= with.width() - 2 || y >= with.height() - 2) {
                    ++band;
                    changed += with.pixel(x, y) != without.pixel(x, y);
                }
        EXPECT_GT(changed, band / 4);
    }
}

TEST_F(MainFormTest, EveryMixerPageHasTheButtonFaceOfItsControls)
{
    TfrmMain& f = Create();
    for (QWidget* page : {f.tabHex, f.tabRainbow, f.tabHue, f.tabSliders}) {
        f.pagesMixer->setCurrentWidget(page);
        QCoreApplication::processEvents();
        const QImage img = f.grpMixer->grab().toImage();
        // A corner of the page no control covers, and the CMYK figures' own boxes over it.
        const QPoint corner = page->mapTo(f.grpMixer, QPoint(3, page->height() - 3));
        EXPECT_EQ(FromQRgb(img.pixel(corner)), clBtnFace) << page->objectName().toStdString();
        const QPoint figure = f.lblCyan->mapTo(f.grpMixer, QPoint(1, 1));
        EXPECT_EQ(FromQRgb(img.pixel(figure)), clBtnFace);
    }
}

} // namespace twtest
