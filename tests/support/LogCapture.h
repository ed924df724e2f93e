/*
 * A message handler installed for the object's lifetime appends each log message, prefixed with
 * its category, to a list that Text() joins into lines. Qt's handler is a plain function, so a
 * static pointer leads it to the living object; therefore only one may live at a time.
 */
#pragma once
// What the program writes to its log (toolkit/Log) while one of these lives, every level switched on.
#include <QLoggingCategory>
#include <QMutex>
#include <QStringList>

namespace twtest {

class TLogCapture {
public:
    TLogCapture()
    {
        // Set before the handler goes in, so its first message already finds a target; the
        // destructor undoes the two in reverse order.
        Current() = this;
        QLoggingCategory::setFilterRules(QStringLiteral("tintwise.*=true"));
        FPrevious = qInstallMessageHandler(&Handle);
    }
    ~TLogCapture()
    {
        qInstallMessageHandler(FPrevious);
        QLoggingCategory::setFilterRules(QString());
        Current() = nullptr;
    }
    TLogCapture(const TLogCapture&) = delete;
    TLogCapture& operator=(const TLogCapture&) = delete;

    QString Text() const
    {
        // Messages may arrive from other threads while a test reads.
        const QMutexLocker lock(&FMutex);
        return FLines.join(u'\n');
    }
    bool Contains(const QString& part) const { return Text().contains(part); }

private:
    static TLogCapture*& Current()
    {
        static TLogCapture* current = nullptr;
        return current;
    }
    static void Handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        if (TLogCapture* self = Current()) {
            const QMutexLocker lock(&self->FMutex);
            self->FLines << QString::fromUtf8(context.category ? context.category : "") + u' ' + message;
        }
    }

    QtMessageHandler FPrevious = nullptr;
    mutable QMutex FMutex;
    QStringList FLines;
};

} // namespace twtest
