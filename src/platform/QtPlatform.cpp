/*
 * Serves the pointer, screen, clipboard and window requests of the platform interface through Qt.
 * Two values carry state between calls: FClip, the rectangle that limits later pointer placement
 * until it is released, and FClipboardRequest, the counter that lets a newer clipboard request
 * silence an older one. Screen capture builds its picture from one grab per overlapping screen.
 * Clipboard reading is put off to the event loop and answers through a callback, while the writing
 * calls act at once.
 */
#include "platform/QtPlatform.h"

#include <QClipboard>
#include <QMimeData>
#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace tw {

QPoint TQtPlatform::CursorPos() { return QCursor::pos(); }

void TQtPlatform::SetCursorPos(QPoint p)
{
    if (!FClip.isEmpty()) {
        // QRect::right() and bottom() name the last pixel inside, so the limit is inclusive: with
        // a rectangle 200 wide starting at 100, an x of 350 becomes 299.
        p.setX(std::clamp(p.x(), FClip.left(), FClip.right()));
        p.setY(std::clamp(p.y(), FClip.top(), FClip.bottom()));
    }
    QCursor::setPos(p);
}

void TQtPlatform::ClipCursor(const QRect& screenRect)
{
    // Normalizing swaps the corners of a rectangle given with negative width or height, so left
    // and top are the lower bounds that the clamps need.
    FClip = screenRect.normalized();
    const QPoint now = CursorPos();
    const QPoint inside(std::clamp(now.x(), FClip.left(), FClip.right()),
                        std::clamp(now.y(), FClip.top(), FClip.bottom()));
    if (!FClip.isEmpty() && inside != now)
        QCursor::setPos(inside);
}

// A default QRect is empty, which SetCursorPos takes as no limit.
void TQtPlatform::ReleaseCursor() { FClip = QRect(); }

bool TQtPlatform::CaptureScreen(const QRect& rect, QImage& into)
{
    // A caller that passes the same image again with an unchanged size keeps its pixel buffer;
    // otherwise a new one is allocated.
    if (into.size() != rect.size() || into.format() != QImage::Format_RGB32)
        into = QImage(rect.size(), QImage::Format_RGB32);
    // An empty rectangle gives a null image, which a painter cannot draw on; there is nothing to
    // grab, so this counts as done.
    if (into.isNull())
        return true;
    // A reused image still holds the previous capture, which would show through wherever no screen
    // covers the rectangle.
    into.fill(Qt::black);
    QPainter painter(&into);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect geometry = screen->geometry();
        const QRect part = rect.intersected(geometry);
        if (part.isEmpty())
            continue;
        // grabWindow(0, ...) takes coordinates relative to the screen it is asked of.
        QImage grabbed =
            screen
                ->grabWindow(0, part.x() - geometry.x(), part.y() - geometry.y(), part.width(), part.height())
                .toImage();
        if (grabbed.isNull())
            continue;
        // On a scaled screen the grab comes back in device pixels: bring it to the requested size.
        if (grabbed.size() != part.size())
            grabbed = grabbed.scaled(part.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        // Places the part relative to the rectangle. For a rectangle from x 1900, 100 wide, over
        // two screens meeting at 1920, the first gives 20 columns drawn at 0 and the second 80
        // columns drawn at 20.
        painter.drawImage(part.topLeft() - rect.topLeft(), grabbed);
    }
    return true;
}

bool TQtPlatform::IsForegroundWindow(const QWidget& window) { return window.window()->isActiveWindow(); }

void TQtPlatform::RequestClipboardText(std::function<void(const TClipboardText&)> done)
{
    // Two requests in one turn of the event loop take, say, numbers 1 and 2; when the first timer
    // fires, 1 no longer matches and its callback is dropped without being called.
    const int request = ++FClipboardRequest;
    QTimer::singleShot(0, QCoreApplication::instance(), [this, request, done = std::move(done)] {
        if (request != FClipboardRequest)
            return;
        TClipboardText answer;
        QClipboard* clipboard = QGuiApplication::clipboard();
        const QString platform = QGuiApplication::platformName();
        const bool waitsForOwner = platform == u"xcb" || platform.startsWith(u"wayland");
        if (waitsForOwner && !clipboard->ownsClipboard()) {
            answer.Result = TClipboardText::TResult::Unreadable;
        } else {
            const QString text = clipboard->text();
            // The program's own format is read whatever becomes of the text, and is cut at the
            // limit, whereas text over the limit is withheld whole.
            if (const QMimeData* data = clipboard->mimeData())
                answer.Own = data->data(QString::fromLatin1(ColorMimeType)).left(ClipboardSizeLimit);
            if (text.size() > ClipboardSizeLimit)
                answer.Result = TClipboardText::TResult::TooLarge;
            else if (text.isEmpty())
                answer.Result = TClipboardText::TResult::NoText;
            else {
                answer.Result = TClipboardText::TResult::Text;
                answer.Text = text;
            }
        }
        done(answer);
    });
}

void TQtPlatform::SetClipboardText(const QString& text) { QGuiApplication::clipboard()->setText(text); }

void TQtPlatform::SetClipboardColor(const QString& text, const QByteArray& own)
{
    // Both formats go into one object because setting the clipboard again would replace the first.
    // The clipboard takes ownership of the object, so it is not deleted here.
    auto* data = new QMimeData;
    data->setText(text);
    data->setData(QString::fromLatin1(ColorMimeType), own);
    QGuiApplication::clipboard()->setMimeData(data);
}

void TQtPlatform::SetTaskbarTitle(QWidget& window, const QString& title)
{
    QWidget* top = window.window();
    if (top->windowIconText() == title)
        return;
    top->setWindowIconText(title);
}

void TQtPlatform::OpenUrl(const QUrl& url) { QDesktopServices::openUrl(url); }

QString TQtPlatform::ProgramFolder() { return QCoreApplication::applicationDirPath(); }

} // namespace tw
