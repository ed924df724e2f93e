/*
 * Receives the video of one PipeWire node and keeps its newest picture and pointer position for
 * callers to read pixels from. Open sets up loop, connection, registry and stream in that order;
 * from then on each readable event runs one loop pass, in which the static callbacks of TPw hand
 * their news to the owner. Those handlers only store state and raise FPending flags, and Deliver
 * turns the flags into signals once the pass is over. An end takes the same path: End records the
 * reason, and Deliver closes the connection and tells the listeners.
 */
#include "platform/ScreenStream.h"

#include "toolkit/Log.h"

#include <QMetaObject>
#include <QPointer>
#include <QSocketNotifier>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

namespace tw {

namespace {

// How each offered layout is read: bytes per pixel and where red, green and blue lie in a pixel. Alpha, where
// there is one, is ignored: a monitor's picture is opaque.
struct TLayout {
    TScreenStream::TPixelFormat Format;
    spa_video_format Spa;
    int Bytes;
    // Byte offsets from the start of a pixel: BGRx has 2, 1, 0, so red is the third byte in
    // memory.
    int R, G, B;
};

using F = TScreenStream::TPixelFormat;
// The first row is the layout Open names as preferred. Every TPixelFormat needs a row here,
// because LayoutOf(F) dereferences its search result without a test for the end.
constexpr std::array<TLayout, 10> kLayouts{{
    {F::BGRx, SPA_VIDEO_FORMAT_BGRx, 4, 2, 1, 0},
    {F::BGRA, SPA_VIDEO_FORMAT_BGRA, 4, 2, 1, 0},
    {F::RGBx, SPA_VIDEO_FORMAT_RGBx, 4, 0, 1, 2},
    {F::RGBA, SPA_VIDEO_FORMAT_RGBA, 4, 0, 1, 2},
    {F::xRGB, SPA_VIDEO_FORMAT_xRGB, 4, 1, 2, 3},
    {F::xBGR, SPA_VIDEO_FORMAT_xBGR, 4, 3, 2, 1},
    {F::ARGB, SPA_VIDEO_FORMAT_ARGB, 4, 1, 2, 3},
    {F::ABGR, SPA_VIDEO_FORMAT_ABGR, 4, 3, 2, 1},
    {F::RGB, SPA_VIDEO_FORMAT_RGB, 3, 0, 1, 2},
    {F::BGR, SPA_VIDEO_FORMAT_BGR, 3, 2, 1, 0},
}};

const TLayout& LayoutOf(F format)
{
    return *std::find_if(kLayouts.begin(), kLayouts.end(),
                         [&](const TLayout& l) { return l.Format == format; });
}

// Null for a layout that is not in the table; OnParamChanged then refuses the format.
const TLayout* LayoutOf(std::uint32_t spa)
{
    auto it = std::find_if(kLayouts.begin(), kLayouts.end(), [&](const TLayout& l) { return l.Spa == spa; });
    return it == kLayouts.end() ? nullptr : &*it;
}

// Room for the cursor metadata and, should the producer send one, its bitmap; we read only the position.
constexpr int CursorMetaSize(int side)
{
    // Four bytes for each bitmap pixel: a side of 64 adds 16384 bytes to the two headers, a side
    // of 512 adds 1048576.
    return int(sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap)) + side * side * 4;
}

void InitPipeWire()
{
    // The static local makes pw_init run once per process, at the first stream opened, however
    // many follow.
    static const bool done = [] {
        pw_init(nullptr, nullptr);
        return true;
    }();
    (void)done;
}

} // namespace

// Holds the PipeWire handles and the C callbacks, so that the header needs none of PipeWire's own.
// Each callback gets this object as its data pointer and reaches the stream through Owner, whose
// private members it may touch as a friend.
struct TScreenStream::TPw {
    TScreenStream* Owner = nullptr;
    pw_loop* Loop = nullptr;
    pw_context* Context = nullptr;
    pw_core* Core = nullptr;
    pw_registry* Registry = nullptr;
    pw_stream* Stream = nullptr;
    spa_hook CoreListener{};
    spa_hook RegistryListener{};
    spa_hook StreamListener{};
    // The number pw_core_sync returned; OnCoreDone acts only on the done event that carries it.
    int SyncSeq = -1;
    // Set once the registry has announced the wanted id as a node; it tells a node that went away
    // from one that was never there.
    bool TargetSeen = false;

    static void OnCoreDone(void* data, std::uint32_t id, int seq)
    {
        auto* pw = static_cast<TPw*>(data);
        if (id == PW_ID_CORE && seq == pw->SyncSeq)
            pw->Owner->OnSynced();
    }

    static void OnCoreError(void* data, std::uint32_t id, int /*seq*/, int res, const char* message)
    {
        auto* pw = static_cast<TPw*>(data);
        qCDebug(lcPlatform) << "PipeWire error on" << id << ":" << res << message;
        // An error on any other object is only logged; one on the core concerns the connection
        // itself and ends the stream. EPIPE gets its own wording, as it means the daemon's end of
        // the socket is closed.
        if (id == PW_ID_CORE)
            pw->Owner->End(res == -EPIPE ? QStringLiteral("the PipeWire connection was lost")
                                         : QStringLiteral("PipeWire: %1").arg(QString::fromUtf8(message)));
    }

    static void OnGlobal(void* data, std::uint32_t id, std::uint32_t /*permissions*/, const char* type,
                         std::uint32_t /*version*/, const spa_dict* /*props*/)
    {
        auto* pw = static_cast<TPw*>(data);
        // The registry numbers objects of all kinds alike, so the type is compared too: a port or
        // client with this id is not the producer.
        if (id == pw->Owner->FTarget && std::strcmp(type, PW_TYPE_INTERFACE_Node) == 0)
            pw->TargetSeen = true;
    }

    static void OnGlobalRemove(void* data, std::uint32_t id)
    {
        auto* pw = static_cast<TPw*>(data);
        if (id == pw->Owner->FTarget && pw->TargetSeen)
            pw->Owner->OnTargetGone();
    }

    static void OnStateChanged(void* data, pw_stream_state old, pw_stream_state state, const char* error)
    {
        auto* pw = static_cast<TPw*>(data);
        qCDebug(lcPlatform) << "screen stream:" << pw_stream_state_as_string(old) << "->"
                            << pw_stream_state_as_string(state);
        // True in the STREAMING state alone, so a stream that falls back to paused counts as not
        // streaming without having ended.
        pw->Owner->FStreaming = state == PW_STREAM_STATE_STREAMING;
        if (state == PW_STREAM_STATE_ERROR)
            pw->Owner->OnStreamError(QString::fromUtf8(error ? error : "stream error"));
        else if (state == PW_STREAM_STATE_UNCONNECTED)
            pw->Owner->OnStreamError(QStringLiteral("the stream was disconnected"));
    }

    // Answers the format the producer settled on: the layout and size go to the owner first, then
    // the buffers and metadata wanted for that format are sent back.
    static void OnParamChanged(void* data, std::uint32_t id, const spa_pod* param)
    {
        auto* pw = static_cast<TPw*>(data);
        if (id != SPA_PARAM_Format)
            return;
        // A null parameter withdraws the format, and TakePicture refuses buffers until a new one
        // comes. FFormatSize is kept, so that OnFormat can still compare the next size with the
        // old one.
        if (param == nullptr) {
            pw->Owner->FFormat.reset();
            return;
        }
        std::uint32_t mediaType = 0, mediaSubtype = 0;
        spa_video_info_raw info{};
        if (spa_format_parse(param, &mediaType, &mediaSubtype) < 0 || mediaType != SPA_MEDIA_TYPE_video ||
            mediaSubtype != SPA_MEDIA_SUBTYPE_raw || spa_format_video_raw_parse(param, &info) < 0)
            return;
        const TLayout* layout = LayoutOf(info.format);
        if (layout == nullptr) {
            // We offered none but ours; a producer that ignores that gets refused.
            pw_stream_set_error(pw->Stream, -EINVAL, "unsupported pixel format");
            return;
        }
        pw->Owner->OnFormat(layout->Format, QSize(int(info.size.width), int(info.size.height)));

        // The builder writes the parameters into this array and the pointers in params point into
        // it, so it must live until pw_stream_update_params has returned.
        std::array<std::uint8_t, 1024> buffer{};
        spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer.data(), std::uint32_t(buffer.size()));
        std::array<const spa_pod*, 4> params{};
        // The producer picks the stride and the size; DmaBuf is left out, it would need a GPU to read.
        params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &b, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
            SPA_POD_CHOICE_RANGE_Int(8, 2, 16), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1),
            SPA_PARAM_BUFFERS_dataType,
            SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr))));
        // The header metadata carries the corrupted flag that TakePicture looks at.
        params[1] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Header),
            SPA_PARAM_META_size, SPA_POD_Int(int(sizeof(spa_meta_header)))));
        // The default size has room for a 64-pixel cursor bitmap; the range goes from the bare
        // cursor record up to a 512-pixel one, so a producer that sends positions alone can agree
        // too.
        params[2] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Cursor),
            SPA_PARAM_META_size,
            SPA_POD_CHOICE_RANGE_Int(CursorMetaSize(64), int(sizeof(spa_meta_cursor)), CursorMetaSize(512))));
        // The crop region tells TakePicture which part of the buffer is the picture.
        params[3] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
            SPA_POD_Id(SPA_META_VideoCrop), SPA_PARAM_META_size, SPA_POD_Int(int(sizeof(spa_meta_region)))));
        pw_stream_update_params(pw->Stream, params.data(), std::uint32_t(params.size()));
    }

    static void OnProcess(void* data) { static_cast<TPw*>(data)->Owner->OnProcess(); }

    // PipeWire keeps a pointer to an event table rather than a copy, so the three tables are
    // static and outlive every listener. Callbacks not named stay null and are skipped.
    static constexpr pw_core_events kCoreEvents = [] {
        pw_core_events e{};
        e.version = PW_VERSION_CORE_EVENTS;
        e.done = OnCoreDone;
        e.error = OnCoreError;
        return e;
    }();
    static constexpr pw_registry_events kRegistryEvents = [] {
        pw_registry_events e{};
        e.version = PW_VERSION_REGISTRY_EVENTS;
        e.global = OnGlobal;
        e.global_remove = OnGlobalRemove;
        return e;
    }();
    static constexpr pw_stream_events kStreamEvents = [] {
        pw_stream_events e{};
        e.version = PW_VERSION_STREAM_EVENTS;
        e.state_changed = OnStateChanged;
        e.param_changed = OnParamChanged;
        e.process = OnProcess;
        return e;
    }();

    // Drops the connection; the loop and the context stay until the owner goes.
    void Close()
    {
        // Stream and registry go before the core whose connection they use. Each listener is
        // removed first, so that the teardown itself cannot call back into the owner, for instance
        // with the disconnected state. The handles are set to null because Close runs again from
        // the destructor after Deliver has called it, and NodeId tests Stream.
        if (Stream != nullptr) {
            spa_hook_remove(&StreamListener);
            pw_stream_destroy(Stream);
            Stream = nullptr;
        }
        if (Registry != nullptr) {
            spa_hook_remove(&RegistryListener);
            pw_proxy_destroy(reinterpret_cast<pw_proxy*>(Registry));
            Registry = nullptr;
        }
        if (Core != nullptr) {
            spa_hook_remove(&CoreListener);
            pw_core_disconnect(Core);
            Core = nullptr;
        }
    }

    ~TPw()
    {
        // The reverse of the order in Open: the connection, then its context, then the loop the
        // context runs on. Open enters the loop as soon as it exists, so leaving it here is
        // matched even after a failed Open.
        Close();
        if (Context != nullptr)
            pw_context_destroy(Context);
        if (Loop != nullptr) {
            pw_loop_leave(Loop);
            pw_loop_destroy(Loop);
        }
    }
};

TScreenStream::TScreenStream(int fd, std::uint32_t node, QObject* parent) : QObject(parent)
{
    Open(fd, node);
}

// The -1 makes Open connect to the default daemon instead of a remote descriptor.
TScreenStream::TScreenStream(std::uint32_t node, QObject* parent) : QObject(parent) { Open(-1, node); }

TScreenStream::~TScreenStream()
{
    // The notifier watches a descriptor that belongs to the loop, so it goes before FPw destroys
    // the loop.
    FNotifier.reset();
    FPw.reset();
}

void TScreenStream::Open(int fd, std::uint32_t node)
{
    InitPipeWire();
    FTarget = node;
    FPw = std::make_unique<TPw>();
    FPw->Owner = this;

    auto fail = [&](const char* what) {
        // Read before anything else, since close and the calls after it may change errno.
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        End(QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(error))));
        // Reported from the event loop, as every other end is, so a caller can connect first.
        QMetaObject::invokeMethod(this, &TScreenStream::Deliver, Qt::QueuedConnection);
    };

    FPw->Loop = pw_loop_new(nullptr);
    if (FPw->Loop == nullptr)
        return fail("no PipeWire loop");
    // This thread owns the loop for good: work another PipeWire thread hands it is queued to it, not run
    // there and then.
    pw_loop_enter(FPw->Loop);
    FPw->Context = pw_context_new(FPw->Loop, nullptr, 0);
    if (FPw->Context == nullptr)
        return fail("no PipeWire context");
    // connect_fd owns the fd from the call on, whatever it returns.
    const int owned = fd;
    // From here on fail must not close the descriptor: a second close could hit an unrelated file
    // that has been given the same number.
    fd = -1;
    FPw->Core = owned >= 0 ? pw_context_connect_fd(FPw->Context, owned, nullptr, 0)
                           : pw_context_connect(FPw->Context, nullptr, 0);
    if (FPw->Core == nullptr)
        return fail("cannot connect to PipeWire");
    pw_core_add_listener(FPw->Core, &FPw->CoreListener, &TPw::kCoreEvents, FPw.get());

    // The registry says when the producer's node goes (the cast ended) or was never there.
    FPw->Registry = pw_core_get_registry(FPw->Core, PW_VERSION_REGISTRY, 0);
    pw_registry_add_listener(FPw->Registry, &FPw->RegistryListener, &TPw::kRegistryEvents, FPw.get());
    // The daemon answers in order, so the done event for this sync arrives after the registry has
    // announced the objects that already exist. That is what lets OnSynced conclude that an unseen
    // node is not there.
    FPw->SyncSeq = pw_core_sync(FPw->Core, PW_ID_CORE, 0);

    FPw->Stream = pw_stream_new(FPw->Core, "Tintwise screen",
                                pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY,
                                                  "Capture", PW_KEY_MEDIA_ROLE, "Screen", nullptr));
    if (FPw->Stream == nullptr)
        return fail("no PipeWire stream");
    pw_stream_add_listener(FPw->Stream, &FPw->StreamListener, &TPw::kStreamEvents, FPw.get());

    // The format description lives in this array and must stay valid until pw_stream_connect
    // returns.
    std::array<std::uint8_t, 1024> buffer{};
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer.data(), std::uint32_t(buffer.size()));
    spa_pod_frame object{}, choice{};
    spa_pod_builder_push_object(&b, &object, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat);
    spa_pod_builder_add(&b, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype,
                        SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), 0);
    spa_pod_builder_prop(&b, SPA_FORMAT_VIDEO_format, 0);
    // An Enum choice begins with its default value, followed by the alternatives. BGRx is
    // therefore written twice, which makes 11 ids for the 10 layouts.
    spa_pod_builder_push_choice(&b, &choice, SPA_CHOICE_Enum, 0);
    spa_pod_builder_id(&b, kLayouts[0].Spa); // the preferred one, then every one
    for (const TLayout& l : kLayouts)
        spa_pod_builder_id(&b, l.Spa);
    spa_pod_builder_pop(&b, &choice);
    // Size and frame rate are not mentioned, which leaves both to the producer.
    const auto* format = static_cast<const spa_pod*>(spa_pod_builder_pop(&b, &object));

    // MAP_BUFFERS has PipeWire map shared-memory buffers; without it TakePicture would find no
    // data pointer in them. RT_PROCESS is left out on purpose to be noted here: with it OnProcess
    // would run on PipeWire's data thread, and the kept frame would need a lock.
    if (pw_stream_connect(FPw->Stream, PW_DIRECTION_INPUT, node,
                          pw_stream_flags(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS), &format,
                          1) < 0)
        return fail("cannot connect the PipeWire stream");

    // Made last, so a failed Open leaves no notifier behind and its end is reported by the queued
    // Deliver alone.
    FNotifier = std::make_unique<QSocketNotifier>(pw_loop_get_fd(FPw->Loop), QSocketNotifier::Read);
    connect(FNotifier.get(), &QSocketNotifier::activated, this, &TScreenStream::OnReadable);
}

std::optional<std::uint32_t> TScreenStream::NodeId() const
{
    if (FPw == nullptr || FPw->Stream == nullptr)
        return std::nullopt;
    // The id is SPA_ID_INVALID until the daemon has bound the stream to a node.
    const std::uint32_t id = pw_stream_get_node_id(FPw->Stream);
    return id == SPA_ID_INVALID ? std::nullopt : std::optional(id);
}

void TScreenStream::OnReadable()
{
    // The timeout of 0 handles what is ready and never blocks the GUI thread. Deliver comes after
    // the pass has returned, so a slot may delete the stream without pulling the loop from under a
    // running callback. Nothing may touch members after Deliver for the same reason.
    pw_loop_iterate(FPw->Loop, 0);
    Deliver();
}

// Describes the buffers still to come. The kept picture has its own FFrameFormat and FFrameSize,
// so a change from BGRx to RGBx at the same size leaves it readable. A change from 1920x1080 to
// 2560x1440 empties it, and HasFrame is false until the next picture; FHadFrame stays set, so
// FirstFrame is not emitted again.
void TScreenStream::OnFormat(TPixelFormat format, QSize size)
{
    qCDebug(lcPlatform) << "screen stream format" << int(format) << size;
    // A monitor that changed its mode makes the kept picture a wrong map of where the pointer is.
    if (FFormatSize.isValid() && size != FFormatSize)
        FPixels.clear();
    FFormat = format;
    FFormatSize = size;
}

void TScreenStream::OnProcess()
{
    // Everything waiting is taken now; only the newest picture and pointer matter, but each buffer goes
    // back to the producer.
    while (pw_buffer* b = pw_stream_dequeue_buffer(FPw->Stream)) {
        // Between End and Deliver the same pass may still bring buffers; they are handed back
        // unread.
        if (!FEnded) {
            if (TakePicture(b->buffer)) {
                FPendingFrame = true;
                if (!FHadFrame) {
                    FHadFrame = true;
                    FPendingFirst = true;
                }
            }
            // Taken whether or not there was a picture, as a pointer-only buffer has none.
            TakeCursor(b->buffer);
        }
        pw_stream_queue_buffer(FPw->Stream, b);
    }
}

// Checks everything before it writes anything, so a false return leaves the previous picture and
// its description whole.
bool TScreenStream::TakePicture(const spa_buffer* buffer)
{
    if (!FFormat || FFormatSize.isEmpty() || buffer->n_datas < 1)
        return false;
    const auto* header = static_cast<const spa_meta_header*>(
        spa_buffer_find_meta_data(buffer, SPA_META_Header, sizeof(spa_meta_header)));
    if (header != nullptr && (header->flags & SPA_META_HEADER_FLAG_CORRUPTED))
        return false;
    const spa_data& d = buffer->datas[0];
    // A pointer-only update has an empty chunk: no new picture, the kept one stays.
    if (d.data == nullptr || d.chunk == nullptr || d.chunk->size == 0 || d.maxsize == 0 ||
        (d.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED))
        return false;

    const TLayout& layout = LayoutOf(*FFormat);
    const std::int64_t fullWidth = FFormatSize.width(), fullHeight = FFormatSize.height();
    QRect area(0, 0, int(fullWidth), int(fullHeight));
    const auto* crop = static_cast<const spa_meta_region*>(
        spa_buffer_find_meta_data(buffer, SPA_META_VideoCrop, sizeof(spa_meta_region)));
    // The intersection keeps a crop that reaches beyond the format's size from widening the area
    // that is read.
    if (crop != nullptr && crop->region.size.width > 0 && crop->region.size.height > 0)
        area &= QRect(crop->region.position.x, crop->region.position.y, int(crop->region.size.width),
                      int(crop->region.size.height));
    if (area.isEmpty())
        return false;

    // A stride of 0 is taken as rows without padding. Anything shorter than a full row is refused,
    // which covers negative strides as well.
    const std::int64_t stride = d.chunk->stride != 0 ? d.chunk->stride : fullWidth * layout.Bytes;
    if (stride < fullWidth * layout.Bytes)
        return false;
    const std::int64_t offset = d.chunk->offset % d.maxsize;
    const std::int64_t rowBytes = std::int64_t(area.width()) * layout.Bytes;
    // With 4 bytes a pixel, a stride of 7680 and a crop of 100x50 at (10, 5), first is 5 * 7680 +
    // 40 = 38440 and end is 38440 + 49 * 7680 + 400 = 415160. The last row counts only its own
    // pixels, so a producer may leave out the padding after it. The sums are 64-bit so that large
    // sizes do not overflow an int.
    const std::int64_t first = std::int64_t(area.y()) * stride + std::int64_t(area.x()) * layout.Bytes;
    const std::int64_t end = first + std::int64_t(area.height() - 1) * stride + rowBytes;
    // Two limits: end counts from the chunk's start and must fit the bytes the chunk declares, and
    // with the offset added it must fit the whole block. A picture that wraps round the end of the
    // block is dropped too.
    if (end > std::int64_t(d.chunk->size) || offset + end > std::int64_t(d.maxsize)) {
        qCDebug(lcPlatform) << "screen stream: a picture smaller than its format, dropped";
        return false;
    }

    const auto* from = static_cast<const std::uint8_t*>(d.data) + offset + first;
    // Only the cropped area is kept, without row padding, so the new stride is rowBytes and not
    // the producer's. The vector reuses its memory while the size stays the same.
    FPixels.resize(std::size_t(rowBytes) * std::size_t(area.height()));
    for (int y = 0; y < area.height(); ++y)
        std::memcpy(FPixels.data() + std::size_t(y) * std::size_t(rowBytes), from + std::int64_t(y) * stride,
                    std::size_t(rowBytes));
    FFrameSize = area.size();
    FFrameFormat = *FFormat;
    FFrameStride = int(rowBytes);
    return true;
}

void TScreenStream::TakeCursor(const spa_buffer* buffer)
{
    const auto* cursor = static_cast<const spa_meta_cursor*>(
        spa_buffer_find_meta_data(buffer, SPA_META_Cursor, sizeof(spa_meta_cursor)));
    // No cursor metadata means no news, so the last known position stands.
    if (cursor == nullptr)
        return;
    // Id 0: the pointer is on another monitor.
    const std::optional<QPoint> now =
        cursor->id == 0 ? std::nullopt : std::optional(QPoint(cursor->position.x, cursor->position.y));
    // Buffers repeat the position even when nothing moved; only a change raises the flag, and
    // several changes in one pass give one signal.
    if (now != FPointer) {
        FPointer = now;
        FPendingPointer = true;
    }
}

std::optional<TColor> TScreenStream::ColorAt(QPoint p) const
{
    if (!HasFrame() || !QRect(QPoint(0, 0), FFrameSize).contains(p))
        return std::nullopt;
    const TLayout& layout = LayoutOf(FFrameFormat);
    // In a BGRx frame 100 pixels wide the stride is 400, so the pixel (3, 2) starts at 2 * 400 + 3
    // * 4 = 812 and its red byte is at 814.
    const std::uint8_t* px = FPixels.data() + std::size_t(p.y()) * std::size_t(FFrameStride) +
                             std::size_t(p.x()) * std::size_t(layout.Bytes);
    return RGB(px[layout.R], px[layout.G], px[layout.B]);
}

QImage TScreenStream::Copy(const QRect& r) const
{
    QImage image(r.size(), QImage::Format_RGB32);
    // An empty rectangle gives a null image, which is returned as it is.
    if (image.isNull())
        return image;
    image.fill(Qt::black);
    const QRect inside = r & QRect(QPoint(0, 0), FFrameSize);
    if (!HasFrame() || inside.isEmpty())
        return image;
    const TLayout& layout = LayoutOf(FFrameFormat);
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const std::uint8_t* px = FPixels.data() + std::size_t(y) * std::size_t(FFrameStride) +
                                 std::size_t(inside.left()) * std::size_t(layout.Bytes);
        // Shifts the target by the part of r that lies outside the frame: for r starting at (-2,
        // -1), frame row 0 goes to image row 1 and starts at its third pixel.
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y - r.top())) + (inside.left() - r.left());
        for (int x = 0; x < inside.width(); ++x, px += layout.Bytes)
            out[x] = qRgb(px[layout.R], px[layout.G], px[layout.B]);
    }
    return image;
}

void TScreenStream::OnStreamError(const QString& why) { End(why); }

void TScreenStream::OnTargetGone() { End(QStringLiteral("the screen stream ended")); }

void TScreenStream::OnSynced()
{
    // TargetSeen stays set for a node that was found, and OnGlobalRemove relies on it later.
    if (!FPw->TargetSeen)
        End(QStringLiteral("there is no screen stream %1").arg(FTarget));
}

// The first reason wins: a lost connection may be followed by a stream error, which changes
// nothing any more. FEnded holds at once, while the handles stay open until Deliver, since callers
// may be inside a PipeWire callback.
void TScreenStream::End(const QString& why)
{
    if (FEnded)
        return;
    qCDebug(lcPlatform) << "screen stream ended:" << why;
    FEnded = true;
    FEndReason = why;
    FPendingEnd = true;
}

void TScreenStream::Deliver()
{
    if (FPendingEnd) {
        // Torn down only here, outside PipeWire's callbacks; the loop is not watched any more.
        FNotifier.reset();
        if (FPw != nullptr)
            FPw->Close();
        // Cleared before Ended is emitted, so its slots already see no frame and no pointer.
        FPixels.clear();
        FPointer.reset();
        FStreaming = false;
    }
    // The flags are moved to locals before the first signal: a slot that deletes the stream leaves
    // the locals valid, and one that runs the event loop does not get the same news twice.
    const bool first = std::exchange(FPendingFirst, false);
    const bool frame = std::exchange(FPendingFrame, false);
    const bool pointer = std::exchange(FPendingPointer, false);
    const bool end = std::exchange(FPendingEnd, false);

    // Turns null when a slot deletes the stream. It is tested before each later emission, as those
    // use this object again.
    QPointer<TScreenStream> alive(this);
    // A pass that brought a picture and also ended emits Ended alone, because the pixels are
    // already gone.
    if (first && !end)
        Q_EMIT FirstFrame();
    if (frame && alive && !end)
        Q_EMIT NewFrame();
    if (pointer && alive && !end)
        Q_EMIT PointerMoved();
    if (end && alive)
        Q_EMIT Ended(FEndReason);
}

} // namespace tw
