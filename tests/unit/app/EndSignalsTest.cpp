// The end signals in a process of their own whose main thread is stuck in a system call, as a GUI thread
// blocked in open() or read() would be: whatever the signals, the process ends, and only the way it
// should.
#include "app/EndSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct TEnded {
    int WakeSignal = 0; // what the wake-up descriptor said; 0 when it said nothing
    int Status = -1;    // the exit status; -1 when the process did not exit by itself
    std::string Errors;
};

// Reads one byte from `fd` within `ms`; -1 when none came.
int ReadByte(int fd, int ms)
{
    pollfd p{fd, POLLIN, 0};
    char byte = 0;
    if (::poll(&p, 1, ms) != 1 || ::read(fd, &byte, 1) != 1)
        return -1;
    return static_cast<unsigned char>(byte);
}

// Starts a process that installs the end signals with `limit`, says it is ready, waits for the wake-up and
// passes its byte on, then blocks for good in read(). Sends it `signals` once it is ready, and waits (at
// most 20 s, far beyond the limits that are meant to end it) for it to end.
TEnded RunStuck(std::chrono::seconds limit, const std::vector<int>& signals)
{
    int report[2], errors[2], never[2];
    if (::pipe(report) != 0 || ::pipe(errors) != 0 || ::pipe(never) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(errors[1], STDERR_FILENO);
        const int wake = tw::InstallEndSignals(limit);
        char byte = wake >= 0 ? 'r' : 'x';
        (void)!::write(report[1], &byte, 1);
        pollfd p{wake, POLLIN, 0};
        while (::poll(&p, 1, -1) != 1) {
        }
        (void)!::read(wake, &byte, 1);
        (void)!::write(report[1], &byte, 1);
        for (;;)
            (void)!::read(never[0], &byte, 1);
    }
    ::close(report[1]);
    ::close(errors[1]);
    TEnded ended;
    if (ReadByte(report[0], 20000) == 'r') {
        // The rest only once the first was taken: signals pending together come lowest number first, and
        // two of a kind pending at once are one.
        ::kill(pid, signals.front());
        ended.WakeSignal = std::max(0, ReadByte(report[0], 20000));
        for (std::size_t i = 1; i < signals.size(); ++i)
            ::kill(pid, signals[i]);
    }
    int status = 0;
    for (int i = 0; i < 400 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
        ::usleep(50000);
    if (::waitpid(pid, &status, WNOHANG) == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    } else if (WIFEXITED(status)) {
        ended.Status = WEXITSTATUS(status);
    }
    char buffer[512];
    for (ssize_t n; (n = ::read(errors[0], buffer, sizeof buffer)) > 0;)
        ended.Errors.append(buffer, std::size_t(n));
    for (const int fd : {report[0], errors[0], never[0], never[1]})
        ::close(fd);
    return ended;
}

TEST(EndSignals, AStuckCloseEndsByTheTimeLimitAndOnlyASecondInterruptCutsItShort)
{
    using namespace std::chrono_literals;
    std::vector<int> burst(100, SIGTERM);
    burst.insert(burst.end(), 20, SIGHUP);
    struct Case {
        const char* name;
        std::chrono::seconds limit;
        std::vector<int> signals;
        int wake;
        int status;
        const char* says;
    };
    const Case cases[] = {
        // The wake-up came, the loop never ran the close: the limit ends the process.
        {"one SIGTERM", 1s, {SIGTERM}, SIGTERM, 128 + SIGTERM, "in time"},
        // Later SIGTERMs and SIGHUPs do not end it: the limit does.
        {"a burst", 2s, burst, SIGTERM, 128 + SIGTERM, "in time"},
        {"SIGHUP", 1s, {SIGHUP, SIGTERM}, SIGHUP, 128 + SIGHUP, "in time"},
        // A limit far beyond the wait: only the second interrupt can have ended these.
        {"Ctrl+C twice", 600s, {SIGINT, SIGINT}, SIGINT, 128 + SIGINT, "interrupted again"},
        {"Ctrl+C during a logout", 600s, {SIGTERM, SIGINT}, SIGTERM, 128 + SIGINT, "interrupted again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TEnded ended = RunStuck(c.limit, c.signals);
        EXPECT_EQ(ended.WakeSignal, c.wake);
        EXPECT_EQ(ended.Status, c.status);
        EXPECT_NE(ended.Errors.find(c.says), std::string::npos) << ended.Errors;
        EXPECT_EQ(ended.Errors.find('\n'), ended.Errors.size() - 1) << ended.Errors; // one line only
    }
}

} // namespace
