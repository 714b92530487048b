// Standard input, a byte at a time, so that an answer never takes input meant for the next
// question.
#pragma once

#include <optional>

namespace velmora::dos {

/// The next byte as the terminal delivers it: echoed, and once Enter is pressed. None at the end
/// of the input, and none at once when a stop signal comes (`stop_signal` then says which).
std::optional<char> read_input();

/// One key, at once and without echo, from a terminal; `read_input` from anything else. The
/// interrupt key, where the terminal has one that signals, gives none, as SIGINT would.
std::optional<char> read_key();

}  // namespace velmora::dos
