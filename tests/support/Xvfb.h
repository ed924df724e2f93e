#pragma once
// A private X server for end-to-end tests: started on a free display number, stopped with the object.
#include <QString>
#include <sys/types.h>

namespace twtest {

class XvfbServer {
public:
    // Starts Xvfb with one screen of the given size (24-bit) and, unless empty, `extraArgs` (e.g.
    // "+xinerama"). Display() is empty when it could not be started.
    explicit XvfbServer(int width = 1280, int height = 800, const QString& extraArgs = {});
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N", ready for connections.
    QString Display() const { return FDisplay; }

private:
    pid_t FPid = -1;
    QString FDisplay;
};

// Runs a program with DISPLAY set to `display`, processing this process's events meanwhile (a clipboard
// owned here must answer the program); returns its standard output, and its exit code in `exitCode`.
// Fails the calling test (gtest) when it does not finish in time.
QString RunWithDisplay(const QString& display, const QString& program, const QStringList& args,
                       int* exitCode = nullptr, int timeoutMs = 10000);

} // namespace twtest
