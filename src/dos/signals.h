// Ctrl-C, a closed terminal and a service stop (SIGINT, SIGHUP, SIGTERM). While a program writes a
// set of the board's files these wait, so that it can finish the set first.
#pragma once

namespace velmora::dos {

/// Called by `prepare_process`. Until a hold is opened, each of the three ends the process at once,
/// as it would without this; one that the process was started ignoring stays ignored.
void catch_stop_signals();

/// While a hold is open, a stop signal is only recorded. Holds nest.
void hold_stop_signals();

/// Closes a hold. When it was the outermost, returns the signal that came while it was open, or 0.
int release_stop_signals();

/// The first stop signal recorded since the process began, or 0.
int stop_signal();

/// Waits until the descriptor has input, its end or an error to report, or until a stop signal
/// comes: false for the signal, which is then recorded. Inside a hold or not, a wait ends at once.
bool await_input(int descriptor);

/// Records a stop signal that arrived as input: the interrupt key read from a raw terminal.
void record_stop_signal(int signal);

}  // namespace velmora::dos
