// The System section: the board's name, its directories and files, and the machine that it runs on.

#include "ctlc/sections.h"
#include "support/path.h"

namespace velmora::ctlc {
namespace {

// In characters; `system_name` drops the rest without a message, so a name of 70 loses its last 9.
constexpr std::size_t kMaxSystemName = 61;

constexpr Keyword<u8> kLogLevels[] = {
    {"terse", kLogTerse},
    {"verbose", kLogVerbose},
    {"trace", kLogTrace},
};

// For `multitasker`; a word that is not here is reported and leaves the field unchanged.
constexpr Keyword<u8> kMultitaskers[] = {
    {"none", kTaskerNone},           {"auto", kTaskerAuto},       {"doubledos", kTaskerDoubleDos},
    {"desqview", kTaskerDesqView},   {"topview", kTaskerTopView}, {"multilink", kTaskerMultiLink},
    {"mswindows", kTaskerMsWindows}, {"os/2", kTaskerOs2},        {"pc-mos", kTaskerPcMos},
};

/// What may follow `file` and `uses`.
constexpr Statement<Prm> kFiles[] = {
    {"password", store_file<&Prm::user_file>},
    {"access", store_file<&Prm::access_file>},
    {"callers", store_file<&Prm::callers_log>},
};

void system_name(Compiler& c, Prm& prm, Words value) {
  prm.system_name = prm_heap_name(c, value.rest().substr(0, kMaxSystemName), NameForm::kText);
}

// Sets the mode as well as the flag, so `video ibm` isn't needed too. A later `video bios` changes
// the mode but leaves the flag set.
void video_snow(Compiler&, Prm& prm, Words) {
  prm.screen_mode = kScreenIbm;
  prm.flags_c |= kPrmVideoSnow;
}

void system_path(Compiler& c, Prm& prm, Words value) {
  store_directory<&Prm::sys_path, kOfferAsWritten>(c, prm, value);
  // Until it has a path of its own, the net info path shares the system path's text. Once set, it
  // is not 0, so a second `path system` doesn't move it.
  if (prm.netinfo_path == 0) prm.netinfo_path = prm.sys_path;
}

// The path is stored first because the marker's name is built from the stored text. Nothing is put
// between the two, so that text has to end in a separator.
void temp_path(Compiler& c, Prm& prm, Words value) {
  store_directory<&Prm::temp_path, kOfferAsWritten>(c, prm, value);
  // Nothing is written to it, and we can do without it.
  const File marker(format_text("%s$TEMP$.$$$", prm_text(c, prm.temp_path)),
                    kOpenWriteOnly | kOpenCreate | kOpenTruncate);
}

void file(Compiler& c, Prm& prm, Words value) { run_statement(c, kFiles, prm, value); }

// The name is stored before it is looked for, and a missing file is only reported. As each row of
// `kFiles` has one keyword, the name starts at word 2.
void uses(Compiler& c, Prm& prm, Words value) {
  file(c, prm, value);
  const std::string_view name = ctl_strip_blanks(value.rest(2));
  if (c.flags.prm && !file_exists(name)) report_missing_file(c, name);
}

void log_file(Compiler& c, Prm& prm, Words value) {
  store_file<&Prm::log_file>(c, prm, value);
  // Only the directory is seen to here; the log itself isn't opened.
  ctl_ensure_dir(c, path_directory(value.rest()));
}

// A first character that is a digit makes the word a number, of which the low 8 bits are kept: 300
// gives 44. Otherwise the level is set to terse beforehand, so that an unknown word is reported
// and leaves terse, not an earlier level. The test for an empty value must come first, since
// `front()` needs a character.
void log_level(Compiler& c, Prm& prm, Words value) {
  if (!value.empty() && is_digit(value.word().front())) {
    prm.log_level = value.number<u8>();
  } else {
    prm.log_level = kLogTerse;
    set_choice<&Prm::log_level, kLogLevels>(c, prm, value);
  }
}

// The test is on the 16 bits that were stored, so 65536 is reported as 0 too.
void mcp_sessions(Compiler& c, Prm& prm, Words value) {
  prm.mcp_sessions = value.number();
  if (prm.mcp_sessions != 0) return;
  ctl_report(c, "\n\aError!  Session count cannot be 0 in '%s' (line %d)!\n", value.word(),
             c.line_number);
}

// No row here begins another, so their order doesn't matter. Words are compared whole: `video
// ibm/snow` is not taken by `video ibm`.
constexpr Statement<Prm> kStatements[] = {
    {"name", system_name},
    {"sysop", store_text<&Prm::sysop_name>},
    {"snoop", set_bits<&Prm::flags_a, kPrmSnoop>},
    {"video bios", set<&Prm::screen_mode, kScreenBios>},
    {"video ibm", set<&Prm::screen_mode, kScreenIbm>},
    {"video ibm/snow", video_snow},
    {"path system", system_path},
    {"path misc", store_directory<&Prm::misc_path, kOfferAsWritten>},
    {"path language", store_directory<&Prm::lang_path, kOfferAsWritten>},
    {"path temp", temp_path},
    {"path outbound", store_directory<&Prm::outbound_path, kOfferNothing>},
    {"path inbound", store_directory<&Prm::inbound_path, kOfferNothing>},
    {"path ipc", store_directory<&Prm::ipc_path, kOfferAsWritten>},
    {"file", file},
    {"uses", uses},
    {"log file", log_file},
    {"log mode|level", log_level},
    {"task", set_number<&Prm::task_num>},
    {"multitasker", set_choice<&Prm::multitasker, kMultitaskers>},
    {"mcp pipe", store_text<&Prm::mcp_pipe>},
    {"mcp sessions", mcp_sessions},
    {"reboot", set_bits<&Prm::flags_a, kPrmReboot>},
    {"swap", set_bits<&Prm::flags_d, kPrmSwap>},
    {"dos close", set_bits<&Prm::flags_a, kPrmCloseStandardFiles>},
    {"no share|share.exe", set_bits<&Prm::flags_c, kPrmNoShare>},
    {"no password", set_bits<&Prm::flags_d, kPrmNoPassword>},
};

}  // namespace

// Fills the same record as the other sections; the system path set here is also where the protocol
// file goes by default.
void parse_system(Compiler& c, InStream& in) {
  BlockReader(c, in).compile(kStatements, c.prm);
  c.seen.system = true;
}

}  // namespace velmora::ctlc
