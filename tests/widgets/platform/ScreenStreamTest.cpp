// The screen stream against a producer of known pixels on a private PipeWire daemon (started here in a
// temporary runtime folder; the nodes are linked through the link factory, so no session manager runs):
// every offered pixel layout over both buffer types and a padded stride, buffers that bring no whole
// picture, the pointer on another monitor, a crop, and the producer or the node going away.
#include "platform/ScreenStream.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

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
#include <memory>
#include <optional>

using namespace tw;

namespace {

constexpr int kWidth = 16;
constexpr int kHeight = 8;
constexpr int kEdge = 8; // the first column of the right half
constexpr int kWait = 5000;
const QPoint kPrimed(kWidth - 1, kHeight - 1); // where the pointer is when a test begins

// A different byte in every channel of every pixel and a hard edge at kEdge, so that a swapped channel, a
// wrong row or column or a misread stride all show. `shift` makes another picture.
TColor Pattern(int x, int y, int shift = 0)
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
TSend Picture(std::optional<QPoint> cursor, int shift = 0)
{
    TSend s;
    s.Cursor = cursor;
    s.Shift = shift;
    return s;
}

// The pointer moved over a still screen.
TSend PointerOnly(std::optional<QPoint> cursor)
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

class ScreenStreamTest : public ::testing::Test {
protected:
    // One daemon for the whole suite, in a runtime folder of its own.
    static void SetUpTestSuite()
    {
        pw_init(nullptr, nullptr);
        Runtime = new QTemporaryDir();
        Daemon = new QProcess();
        const QString dir = Runtime->path();
        qputenv("XDG_RUNTIME_DIR", dir.toLocal8Bit());
        qputenv("PIPEWIRE_RUNTIME_DIR", dir.toLocal8Bit());
        qunsetenv("PIPEWIRE_REMOTE");
        Daemon->setProcessChannelMode(QProcess::MergedChannels);
        Daemon->setStandardOutputFile(dir + QStringLiteral("/pipewire.log"));
        Daemon->start(QStringLiteral("pipewire"), {});
        const bool up = QTest::qWaitFor(
            [&] {
                return QFile::exists(dir + QStringLiteral("/pipewire-0")) ||
                       Daemon->state() == QProcess::NotRunning;
            },
            10000);
        if (!up || !QFile::exists(dir + QStringLiteral("/pipewire-0"))) {
            QFile log(dir + QStringLiteral("/pipewire.log"));
            log.open(QIODevice::ReadOnly);
            Failure = QStringLiteral("the PipeWire daemon did not start (%1); its log:\n%2")
                          .arg(Daemon->errorString(), QString::fromLocal8Bit(log.readAll()));
        }
    }

    static void TearDownTestSuite()
    {
        Daemon->terminate();
        Daemon->waitForFinished(5000);
        delete Daemon;
        delete Runtime;
    }

    void SetUp() override { ASSERT_TRUE(Failure.isEmpty()) << Failure.toStdString(); }

    // A consumer of `producer`, linked and streaming.
    static std::unique_ptr<TScreenStream> Connect(TProducer& producer)
    {
        std::optional<std::uint32_t> node;
        (void)QTest::qWaitFor([&] { return (node = producer.NodeId()).has_value(); }, kWait);
        EXPECT_TRUE(node) << "the producer got no node";
        if (!node)
            return nullptr;
        auto stream = std::make_unique<TScreenStream>(*node);
        EXPECT_TRUE(QTest::qWaitFor([&] { return stream->NodeId().has_value(); }, kWait))
            << "the consumer got no node";
        producer.Link(*stream->NodeId());
        EXPECT_TRUE(QTest::qWaitFor([&] { return producer.Streaming() && stream->Streaming(); }, kWait))
            << "the link did not stream";
        // The daemon drops the first cycles while the new link settles. A pointer-only buffer goes out until
        // one arrives, so a test starts on a running stream that holds no frame yet.
        QSignalSpy moved(stream.get(), &TScreenStream::PointerMoved);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return producer.Send(PointerOnly(kPrimed)) && moved.wait(200); }, kWait))
            << "no buffer came through";
        EXPECT_FALSE(stream->HasFrame());
        return stream;
    }

    static inline QTemporaryDir* Runtime = nullptr;
    static inline QProcess* Daemon = nullptr;
    static inline QString Failure;
};

constexpr TProducerLayout kBGRx{"BGRx", SPA_VIDEO_FORMAT_BGRx, TScreenStream::TPixelFormat::BGRx, true};

class ScreenStreamFormatTest : public ScreenStreamTest,
                               public ::testing::WithParamInterface<TProducerLayout> {};

TEST_P(ScreenStreamFormatTest, ReadsEveryPixelOfTheFrameExactly)
{
    TProducer producer(GetParam());
    auto stream = Connect(producer);
    ASSERT_TRUE(stream);
    QSignalSpy first(stream.get(), &TScreenStream::FirstFrame);
    QSignalSpy frames(stream.get(), &TScreenStream::NewFrame);
    ASSERT_TRUE(producer.Send(Picture(QPoint(kEdge, 3))));
    ASSERT_TRUE(frames.wait(kWait)) << "no frame arrived";

    EXPECT_EQ(first.count(), 1);
    EXPECT_EQ(stream->Format(), GetParam().Expected);
    ASSERT_EQ(stream->FrameSize(), QSize(kWidth, kHeight));
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (stream->ColorAt(QPoint(x, y)) != Pattern(x, y) && wrong++ == 0)
                ADD_FAILURE() << "first wrong pixel at " << x << "," << y << ": " << std::hex
                              << stream->ColorAt(QPoint(x, y)).value_or(clNone) << " for " << Pattern(x, y);
    EXPECT_EQ(wrong, 0);
    // The pointer's pixel and its neighbour across the edge.
    EXPECT_EQ(stream->Pointer(), QPoint(kEdge, 3));
    EXPECT_EQ(stream->ColorAt(*stream->Pointer()), Pattern(kEdge, 3));
    EXPECT_EQ(stream->ColorAt(QPoint(kEdge - 1, 3)), Pattern(kEdge - 1, 3));
    EXPECT_EQ(stream->ColorAt(QPoint(kWidth, 0)), std::nullopt);
    EXPECT_EQ(stream->ColorAt(QPoint(0, -1)), std::nullopt);

    // The magnifier's block over the corner: the frame's pixels, black past it.
    const QImage block = stream->Copy(QRect(kWidth - 2, kHeight - 2, 4, 4));
    ASSERT_EQ(block.size(), QSize(4, 4));
    EXPECT_EQ(FromQRgb(block.pixel(0, 0)), Pattern(kWidth - 2, kHeight - 2));
    EXPECT_EQ(FromQRgb(block.pixel(1, 1)), Pattern(kWidth - 1, kHeight - 1));
    EXPECT_EQ(block.pixel(2, 0), qRgb(0, 0, 0));
    EXPECT_EQ(block.pixel(0, 2), qRgb(0, 0, 0));
}

// Every offered layout, both buffer types, and rows longer than the picture.
using P = TScreenStream::TPixelFormat;
INSTANTIATE_TEST_SUITE_P(
    Formats, ScreenStreamFormatTest,
    ::testing::Values(kBGRx, TProducerLayout{"BGRA", SPA_VIDEO_FORMAT_BGRA, P::BGRA, false},
                      TProducerLayout{"RGBx", SPA_VIDEO_FORMAT_RGBx, P::RGBx, false, kWidth * 4 + 16},
                      TProducerLayout{"RGBA", SPA_VIDEO_FORMAT_RGBA, P::RGBA, true},
                      TProducerLayout{"xRGB", SPA_VIDEO_FORMAT_xRGB, P::xRGB, false},
                      TProducerLayout{"xBGR", SPA_VIDEO_FORMAT_xBGR, P::xBGR, true, kWidth * 4 + 8},
                      TProducerLayout{"ARGB", SPA_VIDEO_FORMAT_ARGB, P::ARGB, false},
                      TProducerLayout{"ABGR", SPA_VIDEO_FORMAT_ABGR, P::ABGR, true},
                      TProducerLayout{"RGB", SPA_VIDEO_FORMAT_RGB, P::RGB, false, kWidth * 3 + 8},
                      TProducerLayout{"BGR", SPA_VIDEO_FORMAT_BGR, P::BGR, true}),
    [](const ::testing::TestParamInfo<TProducerLayout>& info) {
        return std::string(info.param.Order) + (info.param.MemFd ? "_MemFd" : "_MemPtr") +
               (info.param.Stride != 0 ? "_Padded" : "");
    });

TEST_F(ScreenStreamTest, BuffersWithoutAWholePictureMoveThePointerAndKeepTheLastFrame)
{
    TProducer producer(kBGRx);
    auto stream = Connect(producer);
    ASSERT_TRUE(stream);
    QSignalSpy frames(stream.get(), &TScreenStream::NewFrame);
    QSignalSpy moved(stream.get(), &TScreenStream::PointerMoved);
    ASSERT_TRUE(producer.Send(Picture(QPoint(0, 0))));
    ASSERT_TRUE(frames.wait(kWait));

    // Each carries another picture in its memory, which must not be taken.
    struct TCase {
        const char* Name;
        bool Picture;
        std::uint32_t ChunkFlags;
        std::uint32_t HeaderFlags;
    };
    const TCase cases[] = {
        {"pointer only (empty chunk)", false, 0, 0},
        {"chunk marked corrupted", true, SPA_CHUNK_FLAG_CORRUPTED, 0},
        {"header marked corrupted", true, 0, SPA_META_HEADER_FLAG_CORRUPTED},
    };
    int x = 1;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TSend spoiled = PointerOnly(QPoint(x, 2));
        spoiled.Picture = c.Picture;
        spoiled.ChunkFlags = c.ChunkFlags;
        spoiled.HeaderFlags = c.HeaderFlags;
        moved.clear();
        ASSERT_TRUE(producer.Send(spoiled));
        ASSERT_TRUE(moved.wait(kWait)) << "the pointer did not move";
        EXPECT_EQ(stream->Pointer(), QPoint(x, 2));
        EXPECT_EQ(frames.count(), 1);
        EXPECT_EQ(stream->ColorAt(QPoint(kEdge, 4)), Pattern(kEdge, 4));
        ++x;
    }

    // A whole picture again replaces the kept one.
    ASSERT_TRUE(producer.Send(Picture(QPoint(x, 2), 5)));
    ASSERT_TRUE(frames.wait(kWait));
    EXPECT_EQ(stream->ColorAt(QPoint(kEdge, 4)), Pattern(kEdge, 4, 5));
}

TEST_F(ScreenStreamTest, CursorIdZeroMeansThePointerIsOnAnotherMonitor)
{
    TProducer producer(kBGRx);
    auto stream = Connect(producer);
    ASSERT_TRUE(stream);
    QSignalSpy moved(stream.get(), &TScreenStream::PointerMoved);
    ASSERT_TRUE(producer.Send(Picture(QPoint(3, 3))));
    ASSERT_TRUE(moved.wait(kWait));
    ASSERT_EQ(stream->Pointer(), QPoint(3, 3));

    ASSERT_TRUE(producer.Send(PointerOnly(std::nullopt)));
    ASSERT_TRUE(moved.wait(kWait));
    EXPECT_EQ(stream->Pointer(), std::nullopt);
    EXPECT_EQ(stream->ColorAt(QPoint(3, 3)), Pattern(3, 3)); // the frame stays for the pointer's return

    ASSERT_TRUE(producer.Send(PointerOnly(QPoint(kWidth - 1, 0))));
    ASSERT_TRUE(moved.wait(kWait));
    EXPECT_EQ(stream->Pointer(), QPoint(kWidth - 1, 0));
}

TEST_F(ScreenStreamTest, ACropKeepsOnlyItsRegion)
{
    TProducer producer(kBGRx);
    auto stream = Connect(producer);
    ASSERT_TRUE(stream);
    QSignalSpy frames(stream.get(), &TScreenStream::NewFrame);
    TSend cropped = Picture(QPoint(0, 0));
    cropped.Crop = QRect(4, 2, 8, 4);
    ASSERT_TRUE(producer.Send(cropped));
    ASSERT_TRUE(frames.wait(kWait));
    ASSERT_EQ(stream->FrameSize(), QSize(8, 4));
    EXPECT_EQ(stream->ColorAt(QPoint(0, 0)), Pattern(4, 2));
    EXPECT_EQ(stream->ColorAt(QPoint(3, 1)), Pattern(kEdge - 1, 3));
    EXPECT_EQ(stream->ColorAt(QPoint(4, 1)), Pattern(kEdge, 3));
    EXPECT_EQ(stream->ColorAt(QPoint(7, 3)), Pattern(11, 5));
    EXPECT_EQ(stream->ColorAt(QPoint(8, 0)), std::nullopt);
}

TEST_F(ScreenStreamTest, TheProducerEndingIsReportedAndLeavesNoStaleFrame)
{
    TProducer producer(kBGRx);
    auto stream = Connect(producer);
    ASSERT_TRUE(stream);
    QSignalSpy frames(stream.get(), &TScreenStream::NewFrame);
    QSignalSpy ended(stream.get(), &TScreenStream::Ended);
    ASSERT_TRUE(producer.Send(Picture(QPoint(1, 1))));
    ASSERT_TRUE(frames.wait(kWait));

    producer.Stop();
    ASSERT_TRUE(ended.wait(kWait)) << "the end was not reported";
    QTest::qWait(100);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_TRUE(stream->IsEnded());
    EXPECT_FALSE(stream->HasFrame());
    EXPECT_EQ(stream->Pointer(), std::nullopt);
    EXPECT_EQ(stream->ColorAt(QPoint(1, 1)), std::nullopt);
}

TEST_F(ScreenStreamTest, ANodeThatIsNotThereIsReported)
{
    TScreenStream stream(std::uint32_t(987654));
    QSignalSpy ended(&stream, &TScreenStream::Ended);
    ASSERT_TRUE(ended.wait(kWait));
    EXPECT_TRUE(stream.IsEnded());
}

TEST_F(ScreenStreamTest, ARemoteThatIsNoPipeWireDaemonIsReported)
{
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    ::close(fds[1]); // the other side hung up at once
    TScreenStream stream(fds[0], 1);
    QSignalSpy ended(&stream, &TScreenStream::Ended);
    ASSERT_TRUE(ended.wait(kWait));
    EXPECT_TRUE(stream.IsEnded());
}

} // namespace
