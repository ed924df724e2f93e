#pragma once
// One monitor's video stream from PipeWire, as the ScreenCast portal hands it out: the last full frame is
// kept (a still screen sends nothing, a pointer-only move sends a buffer with no new picture), and the
// pointer position comes from the cursor metadata each buffer carries.
//
// The PipeWire loop is not a thread of its own: its fd is watched by a QSocketNotifier and the loop is run
// once whenever it is readable, so every callback, the frame copy included, runs on the GUI thread. The
// kept frame and the pointer then need no lock, the signals are plain emissions, and nothing runs while
// nothing arrives. The cost is one frame copy per picture on the GUI thread (a memcpy of the rows).
#include "toolkit/Color.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QSocketNotifier;
struct spa_buffer;

namespace tw {

class TScreenStream : public QObject {
    Q_OBJECT
public:
    // The pixel layouts offered to the producer, named by their byte order in memory.
    enum class TPixelFormat { BGRx, BGRA, RGBx, RGBA, xRGB, xBGR, ARGB, ABGR, RGB, BGR };

    // Reads node `node` through the remote `fd` (as OpenPipeWireRemote returns it); the stream owns the fd
    // from here on, and closes it even when connecting fails.
    TScreenStream(int fd, std::uint32_t node, QObject* parent = nullptr);
    // Reads node `node` on the default PipeWire daemon of this session (PIPEWIRE_REMOTE, or pipewire-0 in
    // the runtime folder).
    explicit TScreenStream(std::uint32_t node, QObject* parent = nullptr);
    ~TScreenStream() override;

    TScreenStream(const TScreenStream&) = delete;
    TScreenStream& operator=(const TScreenStream&) = delete;

    // Where the newest metadata puts the pointer's hot spot, in the kept frame's pixels (a cropped stream's
    // frame starts at the crop's corner); none while the pointer is on another monitor or no metadata has
    // come yet.
    std::optional<QPoint> Pointer() const { return FPointer; }
    bool HasFrame() const { return !FPixels.empty(); }
    // The kept frame's size; empty before the first frame.
    QSize FrameSize() const { return HasFrame() ? FFrameSize : QSize(); }
    // The pixel at `p` of the kept frame; none outside it or before the first frame.
    std::optional<TColor> ColorAt(QPoint p) const;
    // The block `r` of the kept frame as RGB32; what lies outside the frame is black.
    QImage Copy(const QRect& r) const;
    // The layout the producer chose; meaningful once a format is agreed.
    std::optional<TPixelFormat> Format() const { return FFormat; }
    // This stream's own node in the PipeWire graph, once the daemon has made it.
    std::optional<std::uint32_t> NodeId() const;
    // Linked and running: buffers can arrive from now on.
    bool Streaming() const { return FStreaming; }
    bool IsEnded() const { return FEnded; }
    QString EndReason() const { return FEndReason; }

Q_SIGNALS:
    // The first full frame is kept (NewFrame follows it).
    void FirstFrame();
    // A new picture replaced the kept frame.
    void NewFrame();
    // The pointer moved, came onto this monitor or left it.
    void PointerMoved();
    // The producer went away, the daemon failed, or the node was never there. Emitted once; nothing
    // arrives after it.
    void Ended(const QString& why);

private:
    struct TPw;
    struct TBuffer;
    friend struct TPw;

    void Open(int fd, std::uint32_t node);
    void OnReadable();
    void OnProcess();
    void OnFormat(TPixelFormat format, QSize size);
    void OnStreamError(const QString& why);
    void OnTargetGone();
    void OnSynced();
    // Keeps the picture of `buffer` when it holds a complete one; false when it has none.
    bool TakePicture(const spa_buffer* buffer);
    void TakeCursor(const spa_buffer* buffer);
    void End(const QString& why);
    // Emits what the last loop run gathered; the object may be gone when a slot deleted it.
    void Deliver();

    std::unique_ptr<TPw> FPw;
    std::unique_ptr<QSocketNotifier> FNotifier;

    std::uint32_t FTarget = 0;
    std::optional<TPixelFormat> FFormat;
    QSize FFormatSize;
    std::vector<std::uint8_t> FPixels; // the kept frame, rows packed
    QSize FFrameSize;
    TPixelFormat FFrameFormat = TPixelFormat::BGRx;
    int FFrameStride = 0;
    std::optional<QPoint> FPointer;

    bool FStreaming = false;
    bool FEnded = false;
    QString FEndReason;
    bool FHadFrame = false;
    // What the running loop pass gathered, emitted once it returns.
    bool FPendingFirst = false;
    bool FPendingFrame = false;
    bool FPendingPointer = false;
    bool FPendingEnd = false;
};

} // namespace tw
