#pragma once
// A screen-cast producer of known pixels on a private PipeWire daemon, for tests of what reads such
// streams: the daemon runs in a temporary runtime folder of its own, and the producer's node is linked to a
// consumer through the link factory, as a session manager would, so none has to run.
#include "platform/ScreenStream.h"
#include "toolkit/Color.h"

#include <QFile>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QTest>

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>
#include <optional>

namespace tw::test {

constexpr int kWidth = 16;
constexpr int kHeight = 8;
constexpr int kEdge = 8; // the first column of the right half
constexpr int kWait = 5000;
const QPoint kPrimed(kWidth - 1, kHeight - 1); // where the pointer is when a test begins

// A different byte in every channel of every pixel and a hard edge at kEdge, so that a swapped channel, a
// wrong row or column or a misread stride all show. `shift` makes another picture.
inline TColor Pattern(int x, int y, int shift = 0)
{
    return x < kEdge ? RGB(std::uint8_t(0x20 + y + shift), std::uint8_t(0x40 + x), std::uint8_t(0x60 + x + y))
                     : RGB(std::uint8_t(0xC0 + x), std::uint8_t(0x80 + y + shift), std::uint8_t(0x10 + x));
}

struct TProducerLayout {
    const char* Order; // one pixel's bytes in memory, as the format is named: "xBGR"
    spa_video_format Format;
    TScreenStream::TPixelFormat Expected;
    bool MemFd;     // the producer allocates memfd buffers itself (as a compositor does), else MemPtr
    int Stride = 0; // 0: the rows are packed
};

// What one buffer of the producer carries.
struct TSend {
    bool Picture = true; // false: a pointer-only update, the chunk is empty
    int Shift = 0;       // which picture is written into the memory
    std::uint32_t ChunkFlags = 0;
    std::uint32_t HeaderFlags = 0;
    std::optional<QPoint> Cursor; // none: cursor id 0, the pointer is on another monitor
    QRect Crop;                   // empty: no crop
};

// A whole picture with the pointer at `cursor`.
inline TSend Picture(std::optional<QPoint> cursor, int shift = 0)
{
    TSend s;
    s.Cursor = cursor;
    s.Shift = shift;
    return s;
}

// The pointer moved over a still screen.
inline TSend PointerOnly(std::optional<QPoint> cursor)
{
    TSend s = Picture(cursor, 9);
    s.Picture = false;
    return s;
}

constexpr int kCursorMetaSize = int(sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap)) + 64 * 64 * 4;

// A screen-cast producer on its own PipeWire thread, as a compositor would be: a driver that sends a buffer
// only when something changed.
class TProducer {
public:
    explicit TProducer(const TProducerLayout& layout) : FLayout(layout)
    {
        FBytes = int(std::strlen(layout.Order));
        FStride = layout.Stride != 0 ? layout.Stride : kWidth * FBytes;
        FLoop = pw_thread_loop_new("test producer", nullptr);
        FContext = pw_context_new(pw_thread_loop_get_loop(FLoop), nullptr, 0);
        pw_thread_loop_start(FLoop);
        pw_thread_loop_lock(FLoop);
        FCore = pw_context_connect(FContext, nullptr, 0);
        if (FCore != nullptr) {
            FStream = pw_stream_new(FCore, "test screen",
                                    pw_properties_new(PW_KEY_MEDIA_CLASS, "Video/Source", nullptr));
            static const pw_stream_events events = [] {
                pw_stream_events e{};
                e.version = PW_VERSION_STREAM_EVENTS;
                e.state_changed = OnState;
                e.param_changed = OnParam;
                e.add_buffer = OnAddBuffer;
                e.remove_buffer = OnRemoveBuffer;
                return e;
            }();
            pw_stream_add_listener(FStream, &FListener, &events, this);
            std::array<std::uint8_t, 512> buffer{};
            spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer.data(), std::uint32_t(buffer.size()));
            const spa_rectangle size{kWidth, kHeight};
            const spa_fraction rate{0, 1};
            const auto* format = static_cast<const spa_pod*>(spa_pod_builder_add_object(
                &b, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
                SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
                SPA_FORMAT_VIDEO_format, SPA_POD_Id(layout.Format), SPA_FORMAT_VIDEO_size,
                SPA_POD_Rectangle(&size), SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&rate)));
            const int flags = PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_MAP_BUFFERS |
                              (layout.MemFd ? PW_STREAM_FLAG_ALLOC_BUFFERS : 0);
            pw_stream_connect(FStream, PW_DIRECTION_OUTPUT, PW_ID_ANY, pw_stream_flags(flags), &format, 1);
        }
        pw_thread_loop_unlock(FLoop);
    }

    ~TProducer()
    {
        Stop();
        pw_thread_loop_lock(FLoop);
        if (FCore != nullptr)
            pw_core_disconnect(FCore);
        pw_thread_loop_unlock(FLoop);
        pw_thread_loop_stop(FLoop);
        pw_context_destroy(FContext);
        pw_thread_loop_destroy(FLoop);
    }

    // The producer's node, once the daemon has made it.
    std::optional<std::uint32_t> NodeId()
    {
        pw_thread_loop_lock(FLoop);
        const std::uint32_t id = FStream != nullptr ? pw_stream_get_node_id(FStream) : SPA_ID_INVALID;
        pw_thread_loop_unlock(FLoop);
        return id == SPA_ID_INVALID ? std::nullopt : std::optional(id);
    }

    bool Streaming() const { return FState == PW_STREAM_STATE_STREAMING; }

    // What a session manager would do: our output port to the consumer's input port.
    void Link(std::uint32_t consumer)
    {
        pw_thread_loop_lock(FLoop);
        pw_properties* props = pw_properties_new(nullptr, nullptr);
        pw_properties_setf(props, PW_KEY_LINK_OUTPUT_NODE, "%u", pw_stream_get_node_id(FStream));
        pw_properties_setf(props, PW_KEY_LINK_INPUT_NODE, "%u", consumer);
        FLink = static_cast<pw_proxy*>(pw_core_create_object(FCore, "link-factory", PW_TYPE_INTERFACE_Link,
                                                             PW_VERSION_LINK, &props->dict, 0));
        pw_properties_free(props);
        pw_thread_loop_unlock(FLoop);
    }

    // Writes one buffer; false when no buffer came free in time.
    bool Send(const TSend& s)
    {
        pw_buffer* b = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                pw_thread_loop_lock(FLoop);
                b = FStream != nullptr ? pw_stream_dequeue_buffer(FStream) : nullptr;
                pw_thread_loop_unlock(FLoop);
                return b != nullptr;
            },
            kWait);
        if (b == nullptr)
            return false;
        spa_buffer* buf = b->buffer;
        spa_data& d = buf->datas[0];
        auto* mem = static_cast<std::uint8_t*>(d.data);
        // Row padding and the unused byte hold a value no channel of the pattern has.
        std::memset(mem, 0xEE, std::size_t(FStride) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const TColor c = Pattern(x, y, s.Shift);
                std::uint8_t* px = mem + y * FStride + x * FBytes;
                for (int i = 0; i < FBytes; ++i) {
                    switch (FLayout.Order[i]) {
                    case 'R': px[i] = RedByte(c); break;
                    case 'G': px[i] = GreenByte(c); break;
                    case 'B': px[i] = BlueByte(c); break;
                    default: px[i] = 0x5A; break;
                    }
                }
            }
        d.chunk->offset = 0;
        d.chunk->size = s.Picture ? std::uint32_t(FStride * kHeight) : 0;
        d.chunk->stride = FStride;
        d.chunk->flags = std::int32_t(s.ChunkFlags);
        if (auto* h = static_cast<spa_meta_header*>(
                spa_buffer_find_meta_data(buf, SPA_META_Header, sizeof(spa_meta_header))))
            h->flags = s.HeaderFlags;
        if (auto* c = static_cast<spa_meta_cursor*>(
                spa_buffer_find_meta_data(buf, SPA_META_Cursor, sizeof(spa_meta_cursor)))) {
            *c = spa_meta_cursor{};
            if (s.Cursor) {
                c->id = 1;
                c->position = spa_point{s.Cursor->x(), s.Cursor->y()};
            }
        }
        if (auto* r = static_cast<spa_meta_region*>(
                spa_buffer_find_meta_data(buf, SPA_META_VideoCrop, sizeof(spa_meta_region))))
            r->region =
                spa_region{spa_point{s.Crop.x(), s.Crop.y()},
                           spa_rectangle{std::uint32_t(s.Crop.width()), std::uint32_t(s.Crop.height())}};
        pw_thread_loop_lock(FLoop);
        pw_stream_queue_buffer(FStream, b);
        pw_thread_loop_unlock(FLoop);
        return true;
    }

    // The cast ends: the producer's node goes away.
    void Stop()
    {
        pw_thread_loop_lock(FLoop);
        if (FLink != nullptr)
            pw_proxy_destroy(FLink);
        FLink = nullptr;
        if (FStream != nullptr)
            pw_stream_destroy(FStream);
        FStream = nullptr;
        pw_thread_loop_unlock(FLoop);
    }

private:
    static void OnState(void* data, pw_stream_state, pw_stream_state state, const char*)
    {
        static_cast<TProducer*>(data)->FState = state;
    }

    static void OnParam(void* data, std::uint32_t id, const spa_pod* param)
    {
        auto* self = static_cast<TProducer*>(data);
        if (id != SPA_PARAM_Format || param == nullptr)
            return;
        std::array<std::uint8_t, 1024> buffer{};
        spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer.data(), std::uint32_t(buffer.size()));
        const int type = self->FLayout.MemFd ? SPA_DATA_MemFd : SPA_DATA_MemPtr;
        std::array<const spa_pod*, 4> params{
            static_cast<const spa_pod*>(spa_pod_builder_add_object(
                &b, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
                SPA_POD_CHOICE_RANGE_Int(4, 2, 8), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1),
                SPA_PARAM_BUFFERS_size, SPA_POD_Int(self->FStride * kHeight), SPA_PARAM_BUFFERS_stride,
                SPA_POD_Int(self->FStride), SPA_PARAM_BUFFERS_dataType, SPA_POD_CHOICE_FLAGS_Int(1 << type))),
            static_cast<const spa_pod*>(spa_pod_builder_add_object(
                &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
                SPA_POD_Id(SPA_META_Header), SPA_PARAM_META_size, SPA_POD_Int(int(sizeof(spa_meta_header))))),
            static_cast<const spa_pod*>(spa_pod_builder_add_object(
                &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
                SPA_POD_Id(SPA_META_Cursor), SPA_PARAM_META_size, SPA_POD_Int(kCursorMetaSize))),
            static_cast<const spa_pod*>(
                spa_pod_builder_add_object(&b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
                                           SPA_POD_Id(SPA_META_VideoCrop), SPA_PARAM_META_size,
                                           SPA_POD_Int(int(sizeof(spa_meta_region))))),
        };
        pw_stream_update_params(self->FStream, params.data(), std::uint32_t(params.size()));
    }

    // Only with ALLOC_BUFFERS: the memory is ours, a memfd as a compositor hands out.
    static void OnAddBuffer(void* data, pw_buffer* b)
    {
        auto* self = static_cast<TProducer*>(data);
        if (!self->FLayout.MemFd)
            return;
        spa_data& d = b->buffer->datas[0];
        const std::size_t size = std::size_t(self->FStride) * kHeight;
        const int fd = memfd_create("tintwise-test-frame", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, off_t(size)) < 0)
            return;
        d.type = SPA_DATA_MemFd;
        d.flags = SPA_DATA_FLAG_READWRITE;
        d.fd = fd;
        d.mapoffset = 0;
        d.maxsize = std::uint32_t(size);
        d.data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    }

    static void OnRemoveBuffer(void* data, pw_buffer* b)
    {
        auto* self = static_cast<TProducer*>(data);
        if (!self->FLayout.MemFd)
            return;
        spa_data& d = b->buffer->datas[0];
        if (d.data != nullptr && d.data != MAP_FAILED)
            munmap(d.data, d.maxsize);
        if (d.fd >= 0)
            close(int(d.fd));
        d.data = nullptr;
        d.fd = -1;
    }

    TProducerLayout FLayout;
    int FBytes = 4;
    int FStride = 0;
    pw_thread_loop* FLoop = nullptr;
    pw_context* FContext = nullptr;
    pw_core* FCore = nullptr;
    pw_stream* FStream = nullptr;
    pw_proxy* FLink = nullptr;
    spa_hook FListener{};
    std::atomic<pw_stream_state> FState{PW_STREAM_STATE_UNCONNECTED};
};

// One PipeWire daemon for a test suite, in a runtime folder of its own (XDG_RUNTIME_DIR points there).
class TPipeWireDaemon {
public:
    // Starts it; Failure() says why when it did not come up.
    TPipeWireDaemon()
    {
        pw_init(nullptr, nullptr);
        const QString dir = FRuntime.path();
        qputenv("XDG_RUNTIME_DIR", dir.toLocal8Bit());
        qputenv("PIPEWIRE_RUNTIME_DIR", dir.toLocal8Bit());
        qunsetenv("PIPEWIRE_REMOTE");
        FDaemon.setProcessChannelMode(QProcess::MergedChannels);
        FDaemon.setStandardOutputFile(dir + QStringLiteral("/pipewire.log"));
        FDaemon.start(QStringLiteral("pipewire"), {});
        const bool up = QTest::qWaitFor(
            [&] { return QFile::exists(Socket()) || FDaemon.state() == QProcess::NotRunning; }, 10000);
        if (!up || !QFile::exists(Socket())) {
            QFile log(dir + QStringLiteral("/pipewire.log"));
            log.open(QIODevice::ReadOnly);
            FFailure = QStringLiteral("the PipeWire daemon did not start (%1); its log:\n%2")
                           .arg(FDaemon.errorString(), QString::fromLocal8Bit(log.readAll()));
        }
    }
    ~TPipeWireDaemon()
    {
        FDaemon.terminate();
        FDaemon.waitForFinished(5000);
    }
    TPipeWireDaemon(const TPipeWireDaemon&) = delete;
    TPipeWireDaemon& operator=(const TPipeWireDaemon&) = delete;

    QString Failure() const { return FFailure; }
    QString Socket() const { return FRuntime.path() + QStringLiteral("/pipewire-0"); }

private:
    QTemporaryDir FRuntime;
    QProcess FDaemon;
    QString FFailure;
};

} // namespace tw::test
