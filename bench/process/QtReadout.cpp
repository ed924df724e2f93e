// The least a Qt Widgets window does to show a moving pointer's colour: every 10 ms the xcb floor's pointer
// query and 46 x 28 capture, and at most once per 60 Hz frame the capture enlarged five times, thirteen
// plain labels of figures, a colour box and the window title. It is the reference for what following the
// pointer costs any program built on Qt Widgets, before anything of the program's own. Every widget has a
// fixed size, so no frame lays the window out.
#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace {

constexpr int CaptureWidth = 46, CaptureHeight = 28, Zoom = 5;

class TView : public QWidget {
public:
    TView() { setFixedSize(CaptureWidth * Zoom, CaptureHeight * Zoom); }
    QImage Capture{CaptureWidth, CaptureHeight, QImage::Format_RGB32};

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(rect(), Capture); }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 1;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;

    QWidget window;
    window.resize(276, 611);
    auto* grid = new QGridLayout(&window);
    auto* view = new TView;
    grid->addWidget(view, 0, 0, 1, 2);
    auto* box = new QLabel;
    box->setAutoFillBackground(true);
    box->setFixedSize(250, 60);
    grid->addWidget(box, 1, 0, 1, 2);
    std::array<QLabel*, 13> fields{};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        fields[i] = new QLabel;
        // A fixed size: a new text repaints the label without laying the window out again.
        fields[i]->setFixedSize(100, 20);
        grid->addWidget(fields[i], 2 + int(i / 2), int(i % 2));
    }

    int lastX = -1, lastY = -1;
    bool pending = false;
    QElapsedTimer sinceFrame;
    sinceFrame.start();
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        xcb_query_pointer_reply_t* p = xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr);
        if (!p)
            std::exit(1);
        if (p->root_x != lastX || p->root_y != lastY) {
            lastX = p->root_x;
            lastY = p->root_y;
            xcb_get_image_reply_t* img = xcb_get_image_reply(
                c,
                xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, std::int16_t(lastX - CaptureWidth / 2),
                              std::int16_t(lastY - CaptureHeight / 2), CaptureWidth, CaptureHeight, ~0u),
                nullptr);
            if (img && xcb_get_image_data_length(img) >= CaptureWidth * CaptureHeight * 4) {
                std::memcpy(view->Capture.bits(), xcb_get_image_data(img), CaptureWidth * CaptureHeight * 4);
                pending = true;
            }
            free(img);
        }
        free(p);
        // A frame shows the latest sample once the last one is a 60 Hz refresh old.
        if (!pending || sinceFrame.elapsed() < 16)
            return;
        pending = false;
        sinceFrame.restart();
        const QColor color =
            QColor::fromRgb(view->Capture.pixel(CaptureWidth / 2, CaptureHeight / 2) | 0xff000000u);
        const QString hex = color.name(QColor::HexRgb).mid(1).toUpper();
        const float k = 1.0f - float(std::max({color.redF(), color.greenF(), color.blueF()}));
        const auto share = [k](float v) { return k >= 1.0f ? 0 : int(100 * (1.0f - v - k) / (1.0f - k)); };
        const int figures[] = {color.red(),
                               color.green(),
                               color.blue(),
                               int(color.rgb() & 0xffffff),
                               color.hue(),
                               color.saturation(),
                               color.value(),
                               share(float(color.redF())),
                               share(float(color.greenF())),
                               share(float(color.blueF())),
                               int(100 * k)};
        for (std::size_t i = 0; i < std::size(figures); ++i)
            fields[i]->setText(QString::number(figures[i]));
        fields[11]->setText(hex);
        fields[12]->setText(color.value() < 128 ? QStringLiteral("dark") : QStringLiteral("light"));
        QPalette pal = box->palette();
        pal.setColor(QPalette::Window, color);
        box->setPalette(pal);
        view->update();
        window.setWindowTitle(QStringLiteral("Tintwise - ") + hex);
    });
    timer.start();
    window.show();
    return app.exec();
}
