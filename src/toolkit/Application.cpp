/*
 * Puts a guard round event delivery: notify catches what a handler throws and passes its text to
 * ShowException when that is set, else to HandleException, after which the event loop goes on.
 * HandleException tests the callback again, so code that calls it directly takes the same route.
 * Title, minimise and restore calls go on to callbacks that may be empty.
 */
#include "toolkit/Application.h"

#include "toolkit/Conversions.h"

#include <QMessageBox>
#include <exception>

namespace tw {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void TApplication::SetTitle(const QString& value)
{
    if (value == FTitle)
        return;
    // Stored before the callback runs, so a handler that reads Title gets the new text.
    FTitle = value;
    if (OnTitleChange)
        OnTitleChange(FTitle);
}

void TApplication::Minimized()
{
    if (OnMinimize)
        OnMinimize(this);
}

void TApplication::Restored()
{
    if (OnRestore)
        OnRestore(this);
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        const QString text = QString::fromStdString(e.what());
        if (ShowException)
            ShowException(text);
        else
            HandleException(text);
    } catch (...) {
        if (ShowException)
            ShowException(QStringLiteral("Unknown error"));
        else
            HandleException(QStringLiteral("Unknown error"));
    }
    // An event whose handler threw counts as not handled.
    return false;
}

void TApplication::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void HandleException(const QString& message)
{
    if (TApplication* app = Application(); app && app->ShowException) {
        app->ShowException(message);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Tintwise"), message, QMessageBox::Ok);
    box.exec();
}

TApplication* Application() { return qobject_cast<TApplication*>(QCoreApplication::instance()); }

} // namespace tw
