/*
 * Builds the parameter record and the string heap that its text fields point into by 16-bit
 * offsets. prm_init must run first, and the system path must be set before any file name is
 * stored. prm_fill_defaults then fills the offsets that are still 0, and prm_write puts out the
 * record and the heap in one file.
 */
#include "ctlc/prm_file.h"

#include "ctlc/compiler.h"
#include "ctlc/words.h"
#include "support/path.h"

namespace velmora::ctlc {
namespace {

// Texts have no defaults here, since they need the heap; prm_fill_defaults supplies those.
PrmRecord default_record() {
  PrmRecord prm{
      .file_id = kPrmFileId,
      .file_version = kPrmFileVersion,
      .heap_offset = kPrmRecordSize,
      .yell_on = 1,
      .screen_mode = kScreenIbm,
      .log_level = kLogTerse,
      .baud_limit = kDefaultBaudLimit,
      .multitasker = kTaskerAuto,
      .nodelist_version = kNodelist6,
      .always_eight = 8,
      .exit_after_call = 5,
      .carrier_mask = kDefaultCarrierMask,
      .logon_timelimit = 10,
      .show_ctla_priv = kPrivNoAccess,
      .show_seenby_priv = kPrivNoAccess,
      .show_private_priv = kPrivNoAccess,
      .fromfile_priv = kPrivNoAccess,
      .min_rip_baud = 0xFFFF,
      .unlisted_priv = kPrivNoAccess,
      .unlisted_cost = 50,
      .extproto_errorlevel = 9,
      .flags_b = kPrmAutomaticFileDates,
      .kill_attach = kKillAsk,
      .input_timeout = 4,
      .localattach_priv = kPrivNoAccess,
      .kill_attach_priv = kPrivNoAccess,
      .mcp_sessions = 1,
      .msg_size_limit = kDefaultMsgSizeLimit,
  };
  prm.attr_ask_priv.fill(kPrivNoAccess);
  prm.attr_assume_priv.fill(kPrivNoAccess);
  prm.legacy_privs.fill(
      {.cume = 60, .call_time = 60, .file_limit = 400, .logon_baud = 300, .xfer_baud = 300});
  return prm;
}

std::string with_system_path(const Compiler& c, std::string_view text) {
  if (c.prm.sys_path == 0) {
    fatal(
        "\n\aError in line %d of control file!  The `Path System' variable MUST be\n"
        "specified before any other filenames or paths!\n",
        c.line_number);
  }
  // The system path goes in behind a script mark, not in front of it. With the path "C:\VEL\",
  // ":welcome" becomes ":C:\VEL\welcome". An absolute name is left alone.
  const std::size_t start = text.starts_with(kScriptMark) ? 1 : 0;
  std::string name(text);
  if (!path_is_absolute(text.substr(start))) name.insert(start, prm_text(c, c.prm.sys_path));
  return name;
}

}  // namespace

void prm_init(Compiler& c) {
  c.prm = default_record();
  // The single zero byte takes offset 0, which can then mean both an empty text and a field that
  // nobody has set.
  c.prm_heap.assign(1, '\0');
  c.prm_heap.reserve(kPrmHeapLimit);  // so that `prm_text` stays valid
}

std::string_view prm_text(const Compiler& c, u16 offset) {
  return until_nul(std::string_view(c.prm_heap).substr(offset));
}

u16 prm_heap_add(Compiler& c, std::string_view text, bool capitalise) {
  // The zero byte is part of the search, so a match must run to the end of a stored text. If
  // "C:\VEL\area.dat" is stored at offset 1, "area.dat" is found at offset 8 and takes no new
  // space.
  std::string stored = std::string(text) + '\0';
  if (const auto found = str_find_bounded(c.prm_heap, stored)) return static_cast<u16>(*found);

  const std::size_t offset = c.prm_heap.size();
  // Keeps the heap below the size reserved in prm_init. Growing past that could move it and break
  // the views that prm_text has returned.
  if (offset + stored.size() >= kPrmHeapLimit) {
    fatal("\n\aRan out of memory while adding `%s' to .PRM heap.\n", text);
  }
  c.prm_heap += capitalise ? str_capitalise(stored) : stored;
  return static_cast<u16>(offset);
}

u16 prm_heap_name(Compiler& c, std::string_view text, NameForm form) {
  std::string name(ctl_strip_blanks(text));
  if (form == NameForm::kFileName) name = with_system_path(c, name);
  return prm_heap_add(c, name, /*capitalise=*/false);
}

u16 prm_heap_path(Compiler& c, std::string_view text) {
  std::string directory(text);
  ctl_check_path(c, directory, /*warn=*/true);
  return prm_heap_add(c, directory, /*capitalise=*/true);
}

void prm_fill_defaults(Compiler& c) {
  const auto fill = [&](le16& field, std::string_view text) {
    if (field == 0) field = prm_heap_name(c, text, NameForm::kText);
  };
  // The paths are put together here and stored as plain text. As file names they would be fatal
  // without a system path; this way they are just "area.dat" and "area.idx".
  const std::string system_path(prm_text(c, c.prm.sys_path));
  fill(c.prm.area_change_keys, "[]?");
  fill(c.prm.highest_msgarea, "ZZZZZZZZZZ");
  fill(c.prm.highest_filearea, "ZZZZZZZZZZ");
  fill(c.prm.first_msgarea, "1");
  fill(c.prm.first_filearea, "1");
  fill(c.prm.legacy_area_dat, system_path + "area.dat");
  fill(c.prm.legacy_area_idx, system_path + "area.idx");
  fill(c.prm.access_file, "access");
}

void prm_write(const Compiler& c, std::string_view base) {
  print("\nWriting Velmora Version %d PRM file...", kPrmFileVersion);
  const SectionsSeen& seen = c.seen;
  // Nothing is written unless all five sections were seen.
  if (!(seen.system && seen.equipment && seen.session && seen.language && seen.colours)) {
    print("\n\aWarning!  PRM creation specified, but all sections are not present!");
    return;
  }
  // The heap follows the record directly, which is what heap_offset in the record says.
  ctl_write_file({format_text("%s.prm", base)}, {bytes_of(c.prm), bytes_of(c.prm_heap)});
}

}  // namespace velmora::ctlc
