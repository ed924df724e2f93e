#include "app/EndSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tw {

namespace {

static_assert(std::atomic<int>::is_always_lock_free, "the signal handlers need lock-free atomics");

// Written by InstallEndSignals before any handler can run, read only by the handlers.
int gWakeSocket[2] = {-1, -1};
unsigned gLimitSeconds = 0;
// The first end signal; 0 until one came.
std::atomic<int> gFirstSignal{0};

unsigned Seconds(std::chrono::seconds limit) { return limit.count() < 1 ? 1u : unsigned(limit.count()); }

// Only async-signal-safe calls from here on.
void Say(const char* text)
{
    std::size_t n = 0;
    while (text[n])
        ++n;
    if (::write(STDERR_FILENO, text, n) < 0) {
        // Nothing else can be done about a closed standard error.
    }
}

void OnEndSignal(int signal)
{
    const int savedErrno = errno;
    int none = 0;
    if (gFirstSignal.compare_exchange_strong(none, signal)) {
        // The flag first, then the alarm: DisarmCloseTimeLimit looks at the flag after it clears the alarm.
        ::alarm(gLimitSeconds);
        const char byte = static_cast<char>(signal);
        if (::write(gWakeSocket[0], &byte, 1) < 0) {
            // A full socket holds a wake-up already.
        }
    } else if (signal == SIGINT) {
        Say("Tintwise: interrupted again; ending without finishing the saves\n");
        ::_exit(128 + SIGINT);
    }
    errno = savedErrno;
}

void OnTimeLimit(int)
{
    const int first = gFirstSignal.load();
    Say("Tintwise: the close did not finish in time; ending without it\n");
    ::_exit(128 + (first != 0 ? first : SIGALRM));
}

void Handle(int signal, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // The other end signals wait while one is handled, so the first is decided before the next looks.
    for (const int other : {SIGTERM, SIGHUP, SIGINT})
        sigaddset(&action.sa_mask, other);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

} // namespace

int InstallEndSignals(std::chrono::seconds limit)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, gWakeSocket) != 0)
        return -1;
    gLimitSeconds = Seconds(limit);
    Handle(SIGALRM, &OnTimeLimit);
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        Handle(signal, &OnEndSignal);
    return gWakeSocket[1];
}

void ArmCloseTimeLimit(std::chrono::seconds limit)
{
    Handle(SIGALRM, &OnTimeLimit);
    ::alarm(Seconds(limit));
}

void DisarmCloseTimeLimit()
{
    ::alarm(0);
    if (gFirstSignal.load() != 0)
        ::alarm(gLimitSeconds);
}

} // namespace tw
