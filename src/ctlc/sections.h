// The sections that fill the parameter record, and the actions that their tables share.
#pragma once

#include "ctlc/compiler.h"
#include "ctlc/prm_file.h"
#include "ctlc/statement.h"

namespace velmora::ctlc {

// Each is called on the line that opens its section, and reads up to the `end`.
void parse_system(Compiler& c, InStream& in);
void parse_equipment(Compiler& c, InStream& in);
void parse_matrix(Compiler& c, InStream& in);
void parse_session(Compiler& c, InStream& in);
void parse_reader(Compiler& c, InStream& in);
void parse_language(Compiler& c, InStream& in);

using Prm = PrmRecord;
using PrmField = le16 Prm::*;

/// How much of the line after the keywords is the value.
enum Extent : bool { kRest, kWord };

inline std::string_view value_text(Words value, Extent extent) {
  return extent == kWord ? value.word() : value.rest();
}

template <PrmField Field, Extent Value = kRest>
void store_text(Compiler& c, Prm& prm, Words value) {
  prm.*Field = prm_heap_name(c, value_text(value, Value), NameForm::kText);
}

template <PrmField Field, Extent Value = kRest>
void store_file(Compiler& c, Prm& prm, Words value) {
  prm.*Field = prm_heap_name(c, value_text(value, Value), NameForm::kFileName);
}

/// What is offered for creation when a directory is missing.
enum Offer : u8 { kOfferNothing, kOfferAsWritten, kOfferAsStored };

template <PrmField Field, Offer Missing, Extent Value = kRest>
void store_directory(Compiler& c, Prm& prm, Words value) {
  const std::string written = ctl_directory_text(value_text(value, Value));
  prm.*Field = prm_heap_path(c, written);
  if (Missing == kOfferAsWritten) ctl_ensure_dir(c, written);
  if (Missing == kOfferAsStored) ctl_ensure_dir(c, prm_text(c, prm.*Field));
}

template <PrmField Field>
void store_priv(Compiler& c, Prm& prm, Words value) {
  prm.*Field = priv_text_level(c, value.word());
}

/// For `uses`, which checks the name as it was written. The name is shown without its extension.
inline void report_missing_file(const Compiler& c, std::string_view name) {
  ctl_report(c, "\n\aError!  Can't find file `%s', line %d of CTL file!\n",
             name.substr(0, name.rfind('.')), c.line_number);
}

}  // namespace velmora::ctlc
