#pragma once
// The end of a session by signal: SIGTERM (a logout, a shutdown), SIGHUP (a closed terminal) and SIGINT
// (Ctrl+C) close the window as the user would, so that nothing collected is lost, but never wait for a
// person and never for long.
#include <chrono>

namespace tw {

// How long a close that nobody waits at may take before the program ends without finishing it.
inline constexpr std::chrono::seconds kCloseTimeLimit{5};

// Installs the handlers. The first of the three signals makes the returned descriptor readable (the event
// loop watches it and runs the close there) and starts the time limit: when `limit` runs out the process
// ends with status 128 + that signal, whatever its threads are doing, a thread stuck in a system call
// included, since the limit is kept by the kernel's alarm and not by the event loop. After the first,
// SIGTERM and SIGHUP are ignored (a burst of them must not cut the saves short) and SIGINT ends the
// program at once (a person pressing Ctrl+C again). Returns -1 when no descriptor could be made; the
// signals keep their default action then. Install once.
int InstallEndSignals(std::chrono::seconds limit = kCloseTimeLimit);

// The same limit for a close asked for in some other way (the session manager), from now until
// DisarmCloseTimeLimit; when it runs out the process ends with status 128 + SIGALRM.
void ArmCloseTimeLimit(std::chrono::seconds limit = kCloseTimeLimit);
// Ends a limit ArmCloseTimeLimit started; one an end signal started meanwhile stays.
void DisarmCloseTimeLimit();

} // namespace tw
