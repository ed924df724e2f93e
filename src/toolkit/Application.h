#pragma once
// The application object: owns the event loop, keeps the task-bar title, reports minimise and restore,
// and catches any exception that leaves an event handler: the user sees its text in a message box and the
// program goes on.
#include "toolkit/Events.h"

#include <QApplication>
#include <functional>

namespace tw {

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);

    QString Title() const { return FTitle; }
    void SetTitle(const QString& value);

    TNotifyEvent OnMinimize;
    TNotifyEvent OnRestore;
    // Called with the new title whenever it changes (the main window shows it on the task bar).
    std::function<void(const QString&)> OnTitleChange;
    // Shows an exception's text; a message box unless replaced (tests record the text instead).
    std::function<void(const QString&)> ShowException;

    void Minimized();
    void Restored();
    bool notify(QObject* receiver, QEvent* event) override;

    // Runs pending events now, as the mixers need in the middle of their work.
    static void ProcessMessages();

private:
    QString FTitle;
};

// The message-box handling of an exception that left an event handler; used by TApplication and by code
// that runs handlers outside the event loop.
void HandleException(const QString& message);
// The application object when it is a TApplication (it is in the program; tests may use a plain one).
TApplication* Application();

} // namespace tw
