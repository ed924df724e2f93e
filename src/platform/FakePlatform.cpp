/*
 * Answers the program's platform calls from public fields that a test sets and reads back. Effects
 * change those fields, and most calls also bump a counter or append to a record. LiveSampling
 * gates pointer moves, clips and captures alike. Desktop shots and clipboard requests go to a
 * test's hook when one is set; otherwise a shot is answered before the call returns, clipboard
 * text later from the event loop.
 */
#include "platform/FakePlatform.h"

#include <QPainter>
#include <QTimer>
#include <algorithm>

namespace tw {

QPoint TFakePlatform::CursorPos()
{
    ++CursorReads;
    if (OnCursorRead)
        OnCursorRead();
    return Cursor;
}

void TFakePlatform::SetCursorPos(QPoint p)
{
    if (!LiveSampling)
        return;
    if (Clipped && !Clips.empty()) {
        // QRect's right and bottom are inclusive: a clip at x 10, 5 wide, stops the pointer at 14.
        const QRect& c = Clips.back();
        p.setX(std::clamp(p.x(), c.left(), c.right()));
        p.setY(std::clamp(p.y(), c.top(), c.bottom()));
    }
    Cursor = p;
}

void TFakePlatform::ClipCursor(const QRect& screenRect)
{
    if (!LiveSampling)
        return;
    Clips.push_back(screenRect);
    Clipped = true;
}

void TFakePlatform::ReleaseCursor() { Clipped = false; }

bool TFakePlatform::CaptureScreen(const QRect& rect, QImage& into)
{
    ++Captures;
    if (!LiveSampling)
        return false;
    // A buffer that already fits is reused, so its old pixels must be cleared below.
    if (into.size() != rect.size() || into.format() != QImage::Format_RGB32)
        into = QImage(rect.size(), QImage::Format_RGB32);
    into.fill(Qt::black);
    const QRect visible = rect.intersected(Screen.rect());
    if (visible.isEmpty())
        return true;
    QPainter p(&into);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // For a rect starting at x -2, visible starts at 0 and is drawn at 2, leaving two black
    // columns.
    p.drawImage(visible.topLeft() - rect.topLeft(), Screen, visible);
    return true;
}

void TFakePlatform::TakeDesktopShot(std::function<void(const TDesktopShot&)> done)
{
    ++ShotRequests;
    if (OnDesktopShot) {
        // Stored before the hook runs, so the hook may already cancel or inspect it.
        PendingShot = done;
        OnDesktopShot(std::move(done));
        return;
    }
    TDesktopShot shot;
    shot.Result = TDesktopShot::TResult::Image;
    shot.Image = Screen;
    shot.Desktop = Screen.rect();
    done(shot);
}

void TFakePlatform::CancelDesktopShot()
{
    ++ShotCancels;
    PendingShot = nullptr;
}

bool TFakePlatform::SetGlobalShortcut(const QKeySequence& key, std::function<void()> pressed,
                                      std::function<void(const QString&)> refused, QString& why)
{
    // An empty key releases the shortcut, so it succeeds even when taken; a refusal keeps the
    // previous binding.
    if (GlobalShortcutTaken && !key.isEmpty()) {
        why = QStringLiteral("%1 is held by another program.").arg(key.toString());
        return false;
    }
    GlobalShortcut = key;
    GlobalShortcutPressed = key.isEmpty() ? nullptr : std::move(pressed);
    GlobalShortcutRefused = key.isEmpty() ? nullptr : std::move(refused);
    return true;
}

void TFakePlatform::RequestClipboardText(std::function<void(const TClipboardText&)> done)
{
    const int request = ++FClipboardRequest;
    ++ClipboardRequests;
    if (OnClipboardRequest) {
        // After requests 1 and 2, an answer to 1 finds the counter at 2 and is dropped.
        OnClipboardRequest([this, request, done = std::move(done)](const TClipboardText& answer) {
            if (request == FClipboardRequest)
                done(answer);
        });
        return;
    }
    // Text and own data are captured now, so later clipboard changes don't alter this answer.
    QTimer::singleShot(0, &FAnswers, [this, request, done = std::move(done), text = Clipboard, own = ClipboardOwn] {
        if (request != FClipboardRequest)
            return;
        ++ClipboardAnswers;
        TClipboardText answer;
        // The limit counts UTF-8 bytes, not characters; a text exactly at it still passes.
        if (text.toUtf8().size() > ClipboardSizeLimit)
            answer.Result = TClipboardText::TResult::TooLarge;
        else {
            answer.Result = TClipboardText::TResult::Text;
            answer.Text = text;
            answer.Own = own;
        }
        done(answer);
    });
}

} // namespace tw
