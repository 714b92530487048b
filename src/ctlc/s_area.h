// Message areas and file areas: their blocks and divisions. The two kinds are one mechanism, which
// s_marea and s_farea each describe. A kind that the run does not write is only read past.
#pragma once

#include <string>
#include <string_view>

#include "support/stream.h"

namespace velmora::ctlc {

struct Compiler;

/// What a run keeps of one kind of area from block to block, and across included files.
struct AreaSet {
  std::string prefix;  ///< the names of the open divisions, each followed by a full stop
  u16 level = 0;       ///< how many those are

  // Open from the first record of the kind until it is finished.
  File data;
  File index;
  std::string data_name;
  std::string index_name;
  i64 end = 0;          ///< of the data file
  i32 last_length = 0;  ///< of the last area in it
};

struct AreaState {
  AreaSet msg;
  AreaSet file;
};

// The caller has counted the line that opens the block, or that the division statement stands on.

void parse_msg_area(Compiler& c, InStream& in, std::string_view name);
void parse_file_area(Compiler& c, InStream& in, std::string_view name);

void msg_division_begin(Compiler& c, std::string_view name, std::string_view acs,
                        std::string_view file, std::string_view description);
void file_division_begin(Compiler& c, std::string_view name, std::string_view acs,
                         std::string_view file, std::string_view description);

void msg_division_end(Compiler& c);
void file_division_end(Compiler& c);

/// Completes and closes the files of a kind, if the run has begun them.
void area_finish_msg(Compiler& c);
void area_finish_file(Compiler& c);

}  // namespace velmora::ctlc
