// A minimal Qt Widgets program showing one window of the main window's design size: the reference for
// start-up.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget w;
    w.setWindowTitle(QStringLiteral("reference"));
    w.resize(276, 611);
    w.show();
    return app.exec();
}
