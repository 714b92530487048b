// Writing the data file and the index of one kind of area. Every failure is fatal.
#pragma once

#include "ctlc/area_description.h"

namespace velmora::ctlc {

/// Creates or empties the kind's two files, unless this run has done so.
template <class Record>
void area_write_open(Compiler& c, const AreaDescription<Record>& kind);

/// Completes the area and appends it to the open files.
template <class Record>
void area_write(Compiler& c, const AreaDescription<Record>& kind, AreaBuild<Record>& area);

/// Appends the area. With none, opens the kind's files or, when `final`, finishes them if they are
/// open. Does nothing in a run that does not write the kind.
void area_write_msg(Compiler& c, AreaBuild<MsgAreaRecord>* area, bool final);
void area_write_file(Compiler& c, AreaBuild<FileAreaRecord>* area, bool final);

}  // namespace velmora::ctlc
