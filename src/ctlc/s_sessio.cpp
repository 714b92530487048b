// The Session section: what governs a call, from the logon to the display files and formats.

#include <climits>

#include "ctlc/l_attach.h"
#include "ctlc/sections.h"

namespace velmora::ctlc {
namespace {

constexpr i64 kKilobyte = 1024;
constexpr i64 kSmallestSizeInBytes = 32;  ///< a message size below this is in kilobytes
// In bytes, and tested after kilobytes have been converted. A limit below it is not raised to it
// but gives way to the default.
constexpr i64 kSmallestMsgSizeLimit = 4096;

// Serves both `kill private`, through `set_choice`, and `kill attach`, which looks the word up
// itself because a privilege may follow.
constexpr Keyword<u8> kKillRules[] = {
    {"never", kKillNever},
    {"ask", kKillAsk},
    {"always", kKillAlways},
};

// These words count only after `file date automatic`, `manual` or `none`. Directly after `file
// date`, some of them are accepted without effect and the others are rejected.
constexpr Keyword<u16> kDateFormats[] = {
    {"mm-dd-yy", kDateMdy},
    {"dd-mm-yy", kDateDmy},
    {"yy-mm-dd", kDateYmd},
    {"yymmdd", kDateYmdPacked},
};

/// It also greets new callers and rookies, unless they have files of their own.
void welcome_file(Compiler& c, Prm& prm, Words value) {
  store_file<&Prm::disp_welcome>(c, prm, value);
  // Offset 0 stands for "not set". A `rookie` or `newuser2` file given earlier is therefore kept,
  // and one given later overwrites this default through its own row. A second `welcome` replaces
  // only the welcome file, since by then the other two are no longer 0.
  if (prm.disp_rookie == 0) prm.disp_rookie = prm.disp_welcome;
  if (prm.disp_newuser2 == 0) prm.disp_newuser2 = prm.disp_welcome;
}

/// What may follow `file` and `uses`.
constexpr Statement<Prm> kDisplayFiles[] = {
    {"welcome", welcome_file},
    {"logo", store_file<&Prm::disp_logo>},
    {"application", store_file<&Prm::disp_application>},
    {"newuser1", store_file<&Prm::disp_newuser1>},
    {"newuser2", store_file<&Prm::disp_newuser2>},
    {"rookie", store_file<&Prm::disp_rookie>},
    {"quote", store_file<&Prm::disp_quote>},
    {"daylimit", store_file<&Prm::disp_daylimit>},
    {"timewarn", store_file<&Prm::disp_timewarn>},
    {"tooslow", store_file<&Prm::disp_tooslow>},
    {"xferbaud", store_file<&Prm::disp_xferbaud>},
    {"fileareas", store_file<&Prm::disp_fileareas>},
    {"msgareas", store_file<&Prm::disp_msgareas>},
    {"leaving", store_file<&Prm::disp_leaving>},
    {"returning", store_file<&Prm::disp_returning>},
    {"byebye", store_file<&Prm::disp_byebye>},
    {"barricade", store_file<&Prm::disp_barricade>},
    {"badlogon", store_file<&Prm::disp_badlogon>},
    {"nospace", store_file<&Prm::disp_nospace>},
    {"beginchat", store_file<&Prm::disp_beginchat>},
    {"endchat", store_file<&Prm::disp_endchat>},
    {"shell_leaving", store_file<&Prm::disp_shell_leaving>},
    {"shell_returning", store_file<&Prm::disp_shell_returning>},
    {"nomail", store_file<&Prm::disp_nomail>},
    {"notfound", store_file<&Prm::disp_notfound>},
    {"cant_enter_area", store_file<&Prm::disp_cant_enter_area>},
    {"filename_format", store_file<&Prm::disp_filename_format>},
    {"protocoldump", store_file<&Prm::disp_protocoldump>},
    {"tunes", store_file<&Prm::disp_tunes>},
    {"locatehelp", store_file<&Prm::help_locate>},
    {"contentshelp", store_file<&Prm::help_contents>},
    {"oskelhelp|plexorhelp|scrivohelp", store_file<&Prm::help_fs_editor>},
    {"lyrnhelp|trovanhelp", store_file<&Prm::help_line_editor>},
    {"replacehelp", store_file<&Prm::help_replace>},
    {"inquirehelp", store_file<&Prm::help_inquire>},
    {"scanhelp", store_file<&Prm::help_scan>},
    {"listhelp", store_file<&Prm::help_list>},
    {"headerhelp", store_file<&Prm::help_header>},
    {"entryhelp", store_file<&Prm::help_entry>},
    {"configure", store_file<&Prm::help_configure>},
};

// `value` starts at the word after `file`, so for `file welcome hello` the inner table matches
// `welcome` and stores `hello`. A word that the inner table lacks is reported by `run_statement`.
void display_file(Compiler& c, Prm& prm, Words value) {
  run_statement(c, kDisplayFiles, prm, value);
}

// Does what `file` does, then looks for the file on disk. The check is made only in a run that
// writes the parameter file, and a missing file is reported but stays entered.
void uses_display_file(Compiler& c, Prm& prm, Words value) {
  display_file(c, prm, value);
  if (!c.flags.prm) return;
  // Word 1 is the kind of display file, so the name starts at word 2. This relies on each row of
  // `kDisplayFiles` being a single keyword; a row of two words would need another offset.
  const std::string written(ctl_strip_blanks(value.rest(2)));
  const bool script = written.starts_with(kScriptMark);
  // The script mark is not part of the name on disk, so it is removed for the search, while
  // `written` keeps it for the message.
  const std::string name = written.substr(script ? 1 : 0);
  const std::string extension = script ? ".VM" : ".BBS";
  if (!file_exists(name) && !file_exists(name + extension)) {
    // `report_missing_file` cuts the name at its last dot. With the extension added, that cut
    // removes just the extension: `my.file` becomes `my.file.BBS` and is shown as `my.file`, where
    // the bare name would be shown as `my`.
    report_missing_file(c, written + extension);
  }
}

// `unless_given` applies only when no word follows. A word that `kDateFormats` lacks is reported
// by `set_choice`, and the format stays as it was.
void set_date_format(Compiler& c, Prm& prm, Words value, u16 unless_given) {
  if (value.empty()) {
    prm.file_date_format = unless_given;
  } else {
    set_choice<&Prm::file_date_format, kDateFormats>(c, prm, value);
  }
}

// `file date automatic` alone selects the `mm-dd-yy` format, and `file date automatic yymmdd` the
// packed one.
void automatic_dates(Compiler& c, Prm& prm, Words value) {
  prm.flags_b |= kPrmAutomaticFileDates;
  set_date_format(c, prm, value, kDateMdy);
}

// Clears the bit that `automatic_dates` sets, so the later of the two statements decides. With no
// format named, the format becomes `kDateNone`.
void manual_dates(Compiler& c, Prm& prm, Words value) {
  prm.flags_b &= static_cast<u8>(~kPrmAutomaticFileDates);
  set_date_format(c, prm, value, kDateNone);
}

void min_nontty(Compiler&, Prm& prm, Words value) {
  prm.min_nontty_baud = value.number();
  // A `min rip` speed other than 0 stands, whether it comes before or after. `min nontty baud
  // 2400` alone sets both to 2400; the word `baud` is needed there, because the `*` in the row
  // would otherwise take the number.
  if (prm.min_rip_baud == 0) prm.min_rip_baud = prm.min_nontty_baud;
}

/// The database is looked for, and made, under the name as it was written.
void attach_base(Compiler& c, Prm& prm, Words value) {
  store_file<&Prm::attach_base>(c, prm, value);
  const std::string_view base = ctl_strip_blanks(value.rest());
  // Done in every run, whether or not the parameter file is written.
  const AttachSetup setup = attach_ensure(base);
  // Damage is tested first, so that a database which still holds attachments gets the error and
  // not the milder warning that it can't be created.
  if (!setup.damaged.empty()) {
    ctl_report(c,
               "\n\aError!  `%s' of file attach database `%s' is missing or cut short, but the "
               "database holds attachments.\nPut back the copy of the database that you kept.\n",
               setup.damaged, base);
  } else if (!setup.made) {
    ctl_report(c, "\n\aWarning!  Can't create file attach database `%s'!\n", base);
  }
}

void kill_attach(Compiler& c, Prm& prm, Words value) {
  const std::optional<u8> rule = keyword_value(kKillRules, value.word(1));
  // An unknown rule leaves both fields as they were, since the function returns before either is
  // set.
  if (!rule) return ctl_unknown_statement(c, value.word(1));
  prm.kill_attach = *rule;
  // The privilege is optional. Without a second word the field is set to 0, which also replaces a
  // level from an earlier statement.
  prm.kill_attach_priv = value.word(2).empty() ? u16{0} : priv_text_level(c, value.word(2));
}

// The two bits lie in different flag bytes. A word other than `extension` is passed over without a
// message, and a plain `upload check dupe` does not clear an extension bit that was set before.
void check_dupes(Compiler&, Prm& prm, Words value) {
  prm.flags_c |= kPrmCheckDupes;
  if (equals_nocase(value.word(), "extension")) prm.flags_d |= kPrmCheckDupeExtension;
}

// Leaves the record alone. `yell off` doesn't get here, because its row comes first in the table.
void yell_event(Compiler&, Prm&, Words) {
  print("\n\aWarning!  Yell events have been moved from VEL.CTL to\nEVENTSxx.BBS.\n");
}

// Takes one word, so the keys are written together without blanks; letters among them are stored
// as capitals.
void area_change_keys(Compiler& c, Prm& prm, Words value) {
  prm.area_change_keys = prm_heap_name(c, to_upper(value.word()), NameForm::kText);
}

// Also sets the bit that `global` sets. `charset swedish` sets the character set only, and does
// not clear that bit if it is already set.
void charset_chinese(Compiler&, Prm& prm, Words) {
  prm.charset = kCharsetChinese;
  prm.flags_d |= kPrmGlobalHighBit;
}

// The drives are one word of letters, such as `CDK`. Each letter is a bit, counted from A as 0: C
// and D are bits 2 and 3 of byte 0, which becomes 0x0C, and K, number 10, is bit 2 of byte 1, or
// 0x04. The word is put in capitals first because the index is taken from 'A'. Another character
// is reported, and the letters after it still count.
void save_directories(Compiler& c, Prm& prm, Words value) {
  for (const char drive : to_upper(value.word())) {
    if (is_letter(drive)) {
      const auto index = static_cast<std::size_t>(drive - 'A');
      prm.save_drives[index / CHAR_BIT] |= static_cast<u8>(1U << index % CHAR_BIT);
    } else {
      ctl_report(c, "\n\aInvalid drive `%c' specified on line %d of CTL file!\n", drive,
                 c.line_number);
    }
  }
}

// 16 is below 32 and so means kilobytes: 16384 bytes. 8192 is taken as bytes. 3 becomes 3072,
// which is below 4096 and gives the default, as does 100, which is read as bytes. The arithmetic
// is in 64 bits, so that multiplying a large negative number can't overflow.
void msg_size_limit(Compiler&, Prm& prm, Words value) {
  i64 size = value.number<i32>();
  if (size < kSmallestSizeInBytes) size *= kKilobyte;
  prm.msg_size_limit = size < kSmallestMsgSizeLimit ? kDefaultMsgSizeLimit : static_cast<u32>(size);
}

// The first row that matches wins, so a longer form must stand above a shorter one that begins it:
// `yell off` before `yell`, and the `file date` rows before `file`. The `file date` row with
// `reject` makes `file date fancy` complain of `fancy`; without it, `file` would take the line and
// complain of `date`. A `*` uses up the next word whatever it is, so the value starts after that
// word.
constexpr Statement<Prm> kStatements[] = {
    // Logging on.
    {"min logon *", set_number<&Prm::min_logon_baud>},
    {"min nontty *", min_nontty},
    {"min rip *", set_number<&Prm::min_rip_baud>},
    {"logon level", store_priv<&Prm::logon_priv>},
    {"logon preregistered", set<&Prm::logon_priv, kPrivPreregistered>},
    {"logon timelimit", set_number<&Prm::logon_timelimit>},
    {"no realname", set_bits<&Prm::flags_a, kPrmNoRealName>},
    {"ask phone", set_bits<&Prm::flags_b, kPrmAskPhone>},
    {"ask alias|real", set_bits<&Prm::flags_b, kPrmAskAlias>},
    {"alias system", set_bits<&Prm::flags_b, kPrmAliasSystem>},
    {"single", set_bits<&Prm::flags_d, kPrmSingleWordNames>},
    {"check ansi", set_bits<&Prm::flags_d, kPrmCheckAnsi>},
    {"check rip", set_bits<&Prm::flags_c, kPrmCheckRip>},

    // The call.
    {"input *", set_number<&Prm::input_timeout>},
    {"local input", set_bits<&Prm::flags_c, kPrmLocalInput>},
    {"strict", set_bits<&Prm::flags_d, kPrmStrictTimeLimit>},
    {"statusline", set_bits<&Prm::flags_b, kPrmStatusLine>},
    {"compatible", set_bits<&Prm::flags_b, kPrmCompatible>},
    {"global", set_bits<&Prm::flags_d, kPrmGlobalHighBit>},
    {"charset chinese", charset_chinese},
    {"charset swedish", set<&Prm::charset, kCharsetSwedish>},
    {"chat external", store_text<&Prm::chat_program>},
    {"chat capture", set_bits<&Prm::flags_c, kPrmChatCapture>},
    {"yell off", set<&Prm::yell_on, u8{0}>},
    {"yell", yell_event},
    {"save directories", save_directories},
    {"after call *", set_number<&Prm::exit_after_call>},
    {"no hogging", ignore},
    {"arrow", ignore},

    // Menus and areas.
    {"menu path", store_directory<&Prm::menu_path, kOfferAsStored>},
    {"rip path", store_directory<&Prm::rip_path, kOfferAsStored>},
    {"first menu", store_text<&Prm::first_menu, kWord>},
    {"edit menu", store_text<&Prm::edit_menu, kWord>},
    {"messagedata", store_file<&Prm::msg_area_data, kWord>},
    {"filedata", store_file<&Prm::file_area_data, kWord>},
    {"first message *", store_text<&Prm::first_msgarea, kWord>},
    {"first file *", store_text<&Prm::first_filearea, kWord>},
    {"highest msgarea", store_text<&Prm::highest_msgarea, kWord>},
    {"highest filearea", store_text<&Prm::highest_filearea, kWord>},
    {"area change *", area_change_keys},

    // Messages.
    {"maxmsgsize", msg_size_limit},
    {"use umsgids", set_bits<&Prm::flags_d, kPrmUseUids>},
    {"comment *", store_text<&Prm::comment_to, kWord>},
    {"local editor", store_text<&Prm::local_editor>},
    {"edit disable userlist", set_bits<&Prm::flags_a, kPrmNoUserList>},
    {"edit disable plexor|scrivo", set_bits<&Prm::flags_b, kPrmNoFullScreenEditor>},
    {"kill private", set_choice<&Prm::kill_private, kKillRules>},
    {"kill attach", kill_attach},
    {"mailchecker kill", store_priv<&Prm::mailcheck_kill_priv>},
    {"mailchecker reply", store_priv<&Prm::mailcheck_reply_priv>},
    {"track base", store_file<&Prm::track_base>},
    {"track exclude", store_file<&Prm::track_exclude>},
    {"track view", store_text<&Prm::track_view>},
    {"track modify", store_text<&Prm::track_modify>},
    {"attach base", attach_base},
    {"attach path", store_directory<&Prm::attach_path, kOfferAsWritten>},
    {"attach archiver", store_text<&Prm::attach_archiver>},

    // Files and transfers.
    {"file date automatic", automatic_dates},
    {"file date none|manual", manual_dates},
    {"file date yymmdd|mm/dd/yy|mm-dd-yy|dd", ignore},
    {"file date", reject},
    {"filelist *", set_number<&Prm::filelist_margin>},
    {"stage path", store_directory<&Prm::stage_path, kOfferAsStored>},
    {"upload check dupe|dupes", check_dupes},
    {"upload check virus", store_file<&Prm::virus_check, kWord>},
    {"upload log", store_file<&Prm::upload_log>},
    {"upload space free", set_number<&Prm::upload_min_free>},
    {"protocolctl", store_file<&Prm::protocol_ctl, kWord>},
    {"external protocol|batchprotocol|batchexitprotocol|exitprotocol errorlevel",
     set_number<&Prm::extproto_errorlevel>},

    // What the caller is shown.
    {"file", display_file},
    {"uses", uses_display_file},
    {"format time", store_text<&Prm::fmt_time>},
    {"format date", store_text<&Prm::fmt_date>},
    {"format msgheader", store_text<&Prm::fmt_msgheader>},
    {"format msgformat", store_text<&Prm::fmt_msgformat>},
    {"format msgfooter", store_text<&Prm::fmt_msgfooter>},
    {"format fileheader", store_text<&Prm::fmt_fileheader>},
    {"format fileformat", store_text<&Prm::fmt_fileformat>},
    {"format filefooter", store_text<&Prm::fmt_filefooter>},
};

}  // namespace

// The statements write straight into the shared parameter record, so what earlier sections stored
// is visible here and can be overwritten. The section counts as seen even if its block is empty or
// had lines that were reported.
void parse_session(Compiler& c, InStream& in) {
  BlockReader(c, in).compile(kStatements, c.prm);
  c.seen.session = true;
}

}  // namespace velmora::ctlc
