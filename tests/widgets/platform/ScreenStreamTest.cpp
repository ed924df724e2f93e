// The screen stream against a producer of known pixels on a private PipeWire daemon (started here in a
// temporary runtime folder; the nodes are linked through the link factory, so no session manager runs):
// every offered pixel layout over both buffer types and a padded stride, buffers that bring no whole
// picture, the pointer on another monitor, a crop, and the producer or the node going away.
#include "platform/ScreenStream.h"
#include "support/PipeWireProducer.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <optional>

using namespace tw;
using namespace tw::test;

namespace {

class ScreenStreamTest : public ::testing::Test {
protected:
    // One daemon for the whole suite.
    static void SetUpTestSuite() { Daemon = new TPipeWireDaemon(); }
    static void TearDownTestSuite() { delete Daemon; }

    void SetUp() override { ASSERT_TRUE(Daemon->Failure().isEmpty()) << Daemon->Failure().toStdString(); }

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

    static inline TPipeWireDaemon* Daemon = nullptr;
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
