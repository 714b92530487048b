/*
 * Turns one block of statements into a fixed-size record and adds it to the protocol file.
 * `parse_protocol` fills the record through the statement table, enters the name and two of the
 * flags in the parameter record, and then writes the whole record out. The shared
 * `c.protocol_count` gives the slot in the parameter record, and it also tells the write that
 * starts the file from those that append, so the entry has to come before the write.
 */
#include "ctlc/s_proto.h"

#include "ctlc/compiler.h"
#include "ctlc/prm_file.h"
#include "ctlc/statement.h"

namespace velmora::ctlc {
namespace {

enum ProtocolFlags : u16 {
  kProtoInUse = 0x01,
  kProtoBatch = 0x02,
  kProtoOpus = 0x04,
  kProtoErrorlevel = 0x08,
  kProtoBidirectional = 0x10,
};

/// The protocol file is a row of these, in the order of the blocks.
struct ProtocolRecord {
  le16 flags;
  FixedText<40> name;
  FixedText<120> logfile;
  FixedText<120> controlfile;
  FixedText<120> downloadcmd;
  FixedText<120> uploadcmd;
  FixedText<40> downloadstring;
  FixedText<40> uploadstring;
  FixedText<40> downloadkeyword;
  FixedText<40> uploadkeyword;
  le16 filenameword;
  le16 descriptword;
};
// 2 + 40 + 4 * 120 + 4 * 40 + 2 + 2 = 686, so there is no padding; the record goes to disk just as
// it lies in memory.
static_assert(sizeof(ProtocolRecord) == 686);

/// The text between double quotes, in which two stand for one. A text that does not begin with a
/// quote is taken as it is.
std::string unquoted(std::string_view text) {
  if (!text.starts_with('"')) return std::string(text);
  std::string value;
  // At a quote, `at` moves on to the character after it: a second quote is added once, and
  // anything else ends the text. So `"a""b" c` gives `a"b`, and a text with no closing quote runs
  // to its end.
  for (std::size_t at = 1; at < text.size(); ++at) {
    if (text[at] == '"' && !text.substr(++at).starts_with('"')) break;
    value += text[at];
  }
  return value;
}

template <auto Field>
void copy_word(Compiler&, ProtocolRecord& protocol, Words value) {
  protocol.*Field = value.word();
}

template <auto Field>
void copy_rest(Compiler&, ProtocolRecord& protocol, Words value) {
  protocol.*Field = value.rest();
}

template <auto Field>
void copy_quoted(Compiler&, ProtocolRecord& protocol, Words value) {
  protocol.*Field = unquoted(value.rest());
}

constexpr Statement<ProtocolRecord> kStatements[] = {
    {"logfile", copy_word<&ProtocolRecord::logfile>},
    {"controlfile", copy_word<&ProtocolRecord::controlfile>},
    {"downloadcmd", copy_rest<&ProtocolRecord::downloadcmd>},
    {"uploadcmd", copy_rest<&ProtocolRecord::uploadcmd>},
    {"downloadstring", copy_rest<&ProtocolRecord::downloadstring>},
    {"uploadstring", copy_rest<&ProtocolRecord::uploadstring>},
    {"downloadkeyword", copy_quoted<&ProtocolRecord::downloadkeyword>},
    {"uploadkeyword", copy_quoted<&ProtocolRecord::uploadkeyword>},
    {"filenameword", set_number<&ProtocolRecord::filenameword>},
    {"descriptword", set_number<&ProtocolRecord::descriptword>},
    {"type batch", set_bits<&ProtocolRecord::flags, kProtoBatch>},
    {"type bi", set_bits<&ProtocolRecord::flags, kProtoBidirectional>},
    {"type opus", set_bits<&ProtocolRecord::flags, kProtoOpus>},
    {"type errorlevel", set_bits<&ProtocolRecord::flags, kProtoErrorlevel>},
};

void enter_in_prm(Compiler& c, std::string_view name, u16 flags) {
  if (c.protocol_count == kMaxProtocols) {
    fatal("\n\aError!  Too many external protocols, line %d.\n", c.line_number);
  }
  // The old count is the slot, so the order here is that of the records in the file.
  const std::size_t index = c.protocol_count++;
  c.prm.proto_names[index] = prm_heap_name(c, name, NameForm::kText);
  if ((flags & kProtoBatch) != 0) c.prm.proto_flags[index] |= kPrmProtoBatch;
  if ((flags & kProtoErrorlevel) != 0) c.prm.proto_flags[index] |= kPrmProtoErrorlevel;
}

// Worked out anew for each block, so `protocolctl` and the system path must be set before the
// first named protocol, or the records end up in different files.
std::string protocol_file_name(const Compiler& c) {
  if (c.prm.protocol_ctl != 0) return std::string(prm_text(c, c.prm.protocol_ctl));
  return format_text("%sprotocol.vel", prm_text(c, c.prm.sys_path));
}

}  // namespace

void parse_protocol(Compiler& c, InStream& in, std::string_view name) {
  ProtocolRecord protocol{.flags = kProtoInUse};
  protocol.name = name;
  // The block is read even if nothing will come of it, which brings the stream and the line count
  // to its `end`.
  BlockReader(c, in).compile(kStatements, protocol);
  if (name.empty() || !c.flags.prm) return;

  enter_in_prm(c, name, protocol.flags);
  ctl_write_file({.name = protocol_file_name(c),
                  .open_error = "\n\aCan't open %s!\n",
                  .append = c.protocol_count > 1},
                 {bytes_of(protocol)});
}

}  // namespace velmora::ctlc
