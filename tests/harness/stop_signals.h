// Ctrl-C, a closed terminal and a service stop, and the message that ends a run after each.
#pragma once

#include <csignal>
#include <ostream>
#include <string>

namespace velmora::test {

struct NamedSignal {
  int signal;
  const char* id;    ///< for the names of tests
  const char* name;  ///< as "Stopped by ..." names it
};

inline constexpr NamedSignal kStopSignals[] = {
    {SIGINT, "SIGINT", "Ctrl-C (SIGINT)"},
    {SIGTERM, "SIGTERM", "SIGTERM"},
    {SIGHUP, "SIGHUP", "a hangup (SIGHUP)"},
};

inline void PrintTo(const NamedSignal& stop, std::ostream* out) { *out << stop.id; }

/// The last lines that a run prints when the signal ends it.
inline std::string stop_message(const NamedSignal& stop) {
  return std::string("\n\nStopped by ") + stop.name + ".\n";
}

}  // namespace velmora::test
