#include "dos/signals.h"

#include <poll.h>

#include <cerrno>
#include <csignal>

namespace velmora::dos {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGHUP, SIGTERM};

// Touched by the handler, so of the one type that it may touch.
volatile std::sig_atomic_t holds = 0;
volatile std::sig_atomic_t recorded = 0;

sigset_t stop_set() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kStopSignals) sigaddset(&set, signal);
  return set;
}

extern "C" void on_stop_signal(int signal) {
  if (holds > 0) {
    if (recorded == 0) recorded = signal;
    return;
  }
  // Nothing is in hand: the signal does what it would have done uncaught, once this returns and
  // unblocks it.
  struct sigaction uncaught {};
  uncaught.sa_handler = SIG_DFL;
  ::sigaction(signal, &uncaught, nullptr);
  ::raise(signal);
}

}  // namespace

void catch_stop_signals() {
  struct sigaction caught {};
  caught.sa_handler = on_stop_signal;
  caught.sa_mask = stop_set();
  // Every call that a signal breaks into carries on; only a wait for input is given up.
  caught.sa_flags = SA_RESTART;
  for (const int signal : kStopSignals) {
    struct sigaction inherited {};
    // `nohup` and a shell's background job set these aside, and so they stay.
    if (::sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &caught, nullptr);
  }
}

void hold_stop_signals() { holds = holds + 1; }

int release_stop_signals() {
  holds = holds - 1;
  return holds == 0 ? recorded : 0;
}

int stop_signal() { return recorded; }

void record_stop_signal(int signal) {
  if (recorded == 0) recorded = signal;
}

bool await_input(int descriptor) {
  // With the signals blocked from the test to the wait, none can come between them unseen: `ppoll`
  // opens the mask and is never restarted.
  const sigset_t stops = stop_set();
  sigset_t open;
  ::sigprocmask(SIG_BLOCK, &stops, &open);
  hold_stop_signals();
  pollfd input{.fd = descriptor, .events = POLLIN, .revents = 0};
  while (recorded == 0 && ::ppoll(&input, 1, nullptr, &open) < 0 && errno == EINTR) {
  }
  release_stop_signals();
  const bool stopped = recorded != 0;
  ::sigprocmask(SIG_SETMASK, &open, nullptr);
  return !stopped;
}

}  // namespace velmora::dos
