#pragma once
// A main window on the fake desktop: a known screen under a known pointer, files in a temporary folder.
#include "app/MainForm.h"
#include "magnifier/Magnifier.h"
#include "platform/FakePlatform.h"
#include "support/Files.h"
#include "toolkit/Application.h"
#include "toolkit/ComboBox.h"
#include "toolkit/Edit.h"
#include "toolkit/StaticText.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// Readable failure messages for Qt values.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << l.join(QStringLiteral(" | ")).toStdString();
}
inline void PrintTo(const QPoint& p, std::ostream* os) { *os << '(' << p.x() << ", " << p.y() << ')'; }
inline void PrintTo(const QRect& r, std::ostream* os)
{
    *os << '(' << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ')';
}

namespace twtest {

// Screen pixel (x, y) of the fake screen: red = x mod 256, green = y mod 256, blue = 0x40.
inline tw::TColor ScreenColorAt(int x, int y) { return tw::RGB(std::uint8_t(x), std::uint8_t(y), 0x40); }

inline const char* kTwoPalettes = "<Palettes>\r\n"
                                  "  <Palette name=\"Warm\"><Color COLOR=\"#FF8000\"></Color><Color "
                                  "COLOR=\"#FF0000\"></Color></Palette>\r\n"
                                  "  <Palette name=\"Cool\"><Color COLOR=\"#0000FF\"></Color></Palette>\r\n"
                                  "</Palettes>\r\n";

inline const QByteArray kNoPalettes = "<Palettes>\r\n</Palettes>\r\n";

class MainFormTest : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    tw::TFakePlatform Platform;
    std::unique_ptr<tw::TfrmMain> Form;
    QStringList Errors;   // message boxes the application would have shown
    QStringList Messages; // messages the window would have shown

    void SetUp() override
    {
        Platform.Folder = Dir.path();
        Platform.Screen = QImage(640, 480, QImage::Format_RGB32);
        for (int y = 0; y < Platform.Screen.height(); ++y)
            for (int x = 0; x < Platform.Screen.width(); ++x)
                Platform.Screen.setPixel(x, y, tw::ToQRgb(ScreenColorAt(x, y)));
        Platform.Cursor = {100, 60};
        if (tw::TApplication* app = tw::Application())
            app->ShowException = [this](const QString& text) { Errors << text; };
    }

    void TearDown() override
    {
        Form.reset();
        if (tw::TApplication* app = tw::Application()) {
            app->ShowException = nullptr;
            app->OnMinimize = nullptr;
            app->OnRestore = nullptr;
            app->OnTitleChange = nullptr;
            app->SetTitle(QString());
        }
    }

    void WriteFile(const QString& name, const QByteArray& bytes) { WriteBytes(Dir.filePath(name), bytes); }
    QByteArray ReadFile(const QString& name) { return ReadBytes(Dir.filePath(name)); }

    // A tall window, so that the magnifier has room (the default height leaves it only a strip).
    tw::TfrmMain& Create(const QByteArray& palettes = kNoPalettes)
    {
        if (!palettes.isNull())
            WriteFile(QStringLiteral("palettes.xml"), palettes);
        if (!QFile::exists(Dir.filePath(QStringLiteral("Tintwise.ini"))))
            WriteFile(QStringLiteral("Tintwise.ini"), "[Options]\r\nHeight=650\r\n");
        Form = std::make_unique<tw::TfrmMain>(Platform, Dir.path());
        // Every read of the clock comes a frame after the last, so that each tick and each move of a pick
        // shows at once. Tests of the loop's pace set a clock of their own.
        Form->Clock = [t = tw::TSamplingPace::TTime()]() mutable { return t += std::chrono::milliseconds(20); };
        Form->MessageDialog = [this](const QString& text) { Messages << text; };
        Form->show();
        QCoreApplication::processEvents();
        return *Form;
    }

    void Tick(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            Form->timTintwiseTimer();
    }

    // The caption once written: while the colour keeps changing the title bar is written at most ten times
    // a second, a change that comes sooner by the caption timer's trailing write, which this runs now.
    QString WrittenCaption()
    {
        if (Form->CaptionTimer()->isActive())
            Form->WriteDueCaption();
        return Form->Caption();
    }

    // Makes the current chip grabbed (as Ctrl+G does).
    void Grab()
    {
        if (Form->CurrentChip->Tag() == 0) {
            Form->ToggleGrab();
            Form->UpdateColorReadout(true);
        }
    }
    // Grabs the current chip with colour `c`, shown in the readout as if sampled.
    void GrabColor(tw::TColor c)
    {
        Grab();
        Form->CurrentChip->SetColor(c);
        Form->SampleCurrentColor();
        Form->UpdateColorReadout(true);
    }
    // The grabbed chips' colours in chip order.
    std::vector<tw::TColor> Grabbed() const
    {
        std::vector<tw::TColor> colors;
        for (int i = 1; i <= 16; ++i)
            if (Form->IsChipGrabbed(i))
                colors.push_back(Form->ChipByIndex(i)->Color());
        return colors;
    }
    // The palette list's items, in order.
    QStringList Items() const
    {
        QStringList items;
        for (int i = 0; i < Form->cboPalettes->count(); ++i)
            items << Form->cboPalettes->itemText(i);
        return items;
    }

    void TypeInto(tw::TEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }
};

} // namespace twtest
