// The parameter file (.PRM): the board's whole configuration, as one `PrmRecord` followed by a
// heap of terminated strings. GRALT writes it; ZANDO keeps its language sizes up to date.
#pragma once

#include <array>
#include <cstddef>

#include "support/address.h"
#include "support/record.h"

namespace velmora {

// These two are the first two bytes on disk, at offsets 0 and 1 of `PrmRecord`. The record's own
// defaults for them are 0, so a freshly built one does not identify itself until its writer stores
// both.
inline constexpr u8 kPrmFileId = 'J';
inline constexpr u8 kPrmFileVersion = 9;
// Written out as a number and not taken from `sizeof`, so that the assertion after the struct has
// something independent to compare with. It is odd, which works only because the fields are packed
// byte to byte.
inline constexpr u16 kPrmRecordSize = 829;
/// The heap that follows the record is always smaller than this.
inline constexpr std::size_t kPrmHeapLimit = 8192;

// Sets the size of an array inside the record, as do the four limits after it. Raising one moves
// every later field: a single extra protocol would add 5 bytes, one in `proto_flags` and two each
// in `proto_reserved` and `proto_names`.
inline constexpr std::size_t kMaxAddresses = 15;
inline constexpr std::size_t kMaxLanguages = 8;
inline constexpr std::size_t kMaxLegacyPrivs = 12;
inline constexpr std::size_t kMaxProtocols = 16;
// The number of bits in a 16-bit attribute word. The two privilege tables of the record have one
// element for each bit.
inline constexpr std::size_t kMsgAttrBits = 16;

/// The privilege level that no caller has.
inline constexpr u16 kPrivNoAccess = 0xFFFF;
/// As `logon_priv`: the board takes no new callers.
inline constexpr u16 kPrivPreregistered = 0xFFFE;

// The four flag sets reuse the same bit values, so a mask means something only with its own byte:
// 0x40 is `kPrmLogEchomail` in `flags_a` but `kPrmAliasSystem` in `flags_b`. The enums are
// unscoped and turn into integers silently, so the compiler accepts a mask used on the wrong byte.
enum PrmFlagsA : u8 {
  kPrmLocalOutput = 0x01,
  kPrmReboot = 0x02,
  kPrmSnoop = 0x04,
  kPrmNoRealName = 0x08,
  kPrmCloseStandardFiles = 0x10,
  kPrmSendBreak = 0x20,
  kPrmLogEchomail = 0x40,
  kPrmNoUserList = 0x80,
};

// Bit 0x10 has no name here; the named ones add up to 0xEF. Setting and clearing single bits keeps
// whatever a file holds in it, while rebuilding the byte from the names would drop it.
enum PrmFlagsB : u8 {
  kPrmNoFullScreenEditor = 0x01,
  kPrmAutomaticFileDates = 0x02,
  kPrmStatusLine = 0x04,
  kPrmAskPhone = 0x08,
  kPrmCompatible = 0x20,
  kPrmAliasSystem = 0x40,
  kPrmAskAlias = 0x80,
};

// Some names state a feature and others its absence, so a clear bit is not the same as "off"
// throughout: 0 here means no `kPrmLocalInput`, but also no `kPrmNoShare`.
enum PrmFlagsC : u8 {
  kPrmGateNetmail = 0x01,
  kPrmVideoSnow = 0x02,
  kPrmCheckRip = 0x04,
  kPrmLocalInput = 0x08,
  kPrmNoShare = 0x10,
  kPrmChatCapture = 0x20,
  kPrmNoCriticalHandler = 0x40,
  kPrmCheckDupes = 0x80,
};

enum PrmFlagsD : u8 {
  kPrmCheckDupeExtension = 0x01,
  kPrmGlobalHighBit = 0x02,
  kPrmSingleWordNames = 0x04,
  kPrmUseUids = 0x08,
  kPrmSwap = 0x10,
  kPrmNoPassword = 0x20,
  kPrmStrictTimeLimit = 0x40,
  kPrmCheckAnsi = 0x80,
};

// Bits that may be combined: XON with CTS is 0x03. Test them with a mask, since comparing the
// whole field with one enumerator misses the combinations.
enum PrmHandshaking : u16 { kHandshakeXon = 0x01, kHandshakeCts = 0x02, kHandshakeDsr = 0x04 };
// Bits for one element of `proto_flags`, not for the record as a whole. Both together are 0xC0.
enum PrmProtoFlags : u8 { kPrmProtoErrorlevel = 0x40, kPrmProtoBatch = 0x80 };

// Alternatives, not bits, although 2 and 4 look like masks. A stored 0 matches neither.
enum PrmScreenMode : u8 { kScreenIbm = 2, kScreenBios = 4 };
// Named points on a scale. The field may hold 3 or 5 as well, so code that switches on these three
// needs a branch for the rest. With a fixed underlying type, casting such a number to the enum is
// well defined.
enum PrmLogLevel : u8 { kLogTerse = 2, kLogVerbose = 4, kLogTrace = 6 };
// Used by both `kill_private` and `kill_attach`, which start at 0 and therefore at `kKillNever`.
// The values are stored in the file, so their order must stay.
enum PrmKillRule : u8 { kKillNever, kKillAsk, kKillAlways };
enum PrmCharset : u8 { kCharsetNone, kCharsetSwedish, kCharsetChinese };
// Numbering starts at 5 and runs on to 7, and then jumps to 0x20. The field's initial 0 is none of
// these.
enum PrmNodelist : u8 { kNodelist5 = 5, kNodelist6, kNodelist7, kNodelistFd = 0x20 };

// Here 0 is a real format, `kDateMdy`; the absence of one is 0xFFFF. The type is 16 bits wide to
// hold that marker, as is the field `file_date_format`.
enum PrmDateFormat : u16 { kDateMdy, kDateDmy, kDateYmd, kDateYmdPacked, kDateNone = 0xFFFF };

// The unnumbered entries count up from 0, so `kTaskerPcMos` is 7, and a new one put between them
// would change the meaning of files already written. `kTaskerAuto` lies far outside that run and
// cannot serve as an index into a table of the others.
enum PrmMultitasker : u8 {
  kTaskerNone,
  kTaskerDoubleDos,
  kTaskerDesqView,
  kTaskerTopView,
  kTaskerMultiLink,
  kTaskerMsWindows,
  kTaskerOs2,
  kTaskerPcMos,
  kTaskerAuto = 0xFF,
};

/// The limits of one access class, for programs that know only the levels of version 2.x.
struct LegacyPrivRecord {
  // Seven 16-bit fields make the 14 bytes asserted below. The record holds twelve of these in a
  // row, so one more field here would move everything after `legacy_privs` by 24 bytes.
  le16 old_priv;
  le16 cume;
  le16 call_time;
  le16 file_limit;
  le16 file_ratio;
  le16 logon_baud;
  le16 xfer_baud;
};
static_assert(sizeof(LegacyPrivRecord) == 14);

// The order and width of the members are the file format itself. There is no padding: a `le16` may
// start at an odd offset, where a plain `u16` would be aligned and push the rest along. A new
// field therefore has to come out of a `Reserved` run, which shrinks by the same number of bytes.
struct PrmRecord {
  u8 file_id = 0;
  u8 file_version = 0;
  // Add a text field's value to this to find the text in the file: with 829 here, a text at heap
  // offset 1 starts at byte 830.
  le16 heap_offset;  ///< the size of this record
  u8 task_num = 0;
  le16 com_port;  ///< 0 is the first port
  u8 yell_on = 0;
  u8 screen_mode = 0;  ///< PrmScreenMode
  // Kept as a plain byte, like the other enum-valued fields, so that loading the record takes any
  // value; the reader has to check it before relying on the enum.
  u8 log_level = 0;    ///< PrmLogLevel, or any number
  le16 baud_limit;
  u8 multitasker = 0;       ///< PrmMultitasker
  u8 nodelist_version = 0;  ///< PrmNodelist
  Reserved<2> after_nodelist;
  le16 always_eight;
  u8 exit_after_call = 0;
  u8 exit_after_edit = 0;
  u8 exit_after_echomail = 0;
  u8 exit_after_local = 0;
  le16 carrier_mask;
  le16 handshaking;  ///< PrmHandshaking
  // `kPrivPreregistered` is a marker here and not a level, so test for it before comparing a
  // caller's level with this field.
  le16 logon_priv;
  le16 logon_timelimit;
  le16 min_logon_baud;
  le16 min_nontty_baud;
  u8 kill_private = 0;  ///< PrmKillRule
  le16 show_ctla_priv;
  le16 show_seenby_priv;
  le16 show_private_priv;
  // The index is the bit number, not the mask: attribute 0x0008 is bit 3 and uses element 3, at
  // byte 47. Indexing by mask would run off the end from 0x0010 on.
  std::array<le16, kMsgAttrBits> attr_ask_priv;  ///< by the bit number of a message attribute
  // Runs parallel to the table before it: the same index is the same attribute.
  std::array<le16, kMsgAttrBits> attr_assume_priv;
  le16 fromfile_priv;
  le16 min_rip_baud;
  Reserved<2> after_min_rip;
  le16 unlisted_priv;
  le16 unlisted_cost;
  le16 mailcheck_reply_priv;
  le16 mailcheck_kill_priv;
  le16 file_date_format;  ///< PrmDateFormat
  Reserved<4> after_date_format;
  le32 upload_min_free;
  Reserved<8> after_min_free;
  // Position matters, since the first element is the main address; sorting or compacting the array
  // can change which one that is.
  std::array<NodeAddr, kMaxAddresses> addresses;  ///< the main one first; unused ones are 0
  Reserved<60> after_addresses;
  std::array<LegacyPrivRecord, kMaxLegacyPrivs> legacy_privs;
  le16 extproto_errorlevel;
  // Element i belongs to the protocol whose name is at `proto_names[i]`, so the two arrays have to
  // be reordered together.
  std::array<u8, kMaxProtocols> proto_flags{};  ///< PrmProtoFlags
  u8 flags_a = 0;                               ///< PrmFlagsA, and so on
  u8 flags_b = 0;
  u8 flags_c = 0;
  u8 flags_d = 0;
  Reserved<4> after_flags;
  std::array<u8, 4> save_drives{};  ///< a bit for each drive, A: the lowest of the first byte
  u8 filelist_margin = 0;
  u8 kill_attach = 0;  ///< PrmKillRule

  // The room that the board sets aside for a language's offset tables and texts, in bytes.
  le16 lang_ptr_size;  ///< the largest from heap 2 on, of any language
  // A maximum over languages, which `ltf_make_room` only raises: 3000 stays 3000 for a language
  // that needs 2500 and becomes 3500 for one that needs that much. One language alone cannot tell
  // whether it may be lowered.
  le16 lang_heap_size;
  // `ltf_make_room` leaves this count as it is. `lang_names` has places for `kMaxLanguages`.
  u8 lang_count = 0;
  Reserved<1> after_lang_count;
  // Covers primaries and alternates at two bytes each: 100 primaries with 20 alternates need 240
  // bytes.
  le16 lang_ptr0_size;  ///< the largest heap 0 of any language
  le16 lang_heap0_size;
  // Overwritten, not raised, when the first language is handled, and left alone for the others. A
  // first language without a heap 1 sets this and the next field to 0.
  le16 lang_ptr1_size;  ///< heap 1 of the first language
  le16 lang_heap1_size;

  u8 input_timeout = 0;
  u8 charset = 0;  ///< PrmCharset
  le16 reader_msg_limit;
  le16 localattach_priv;
  le16 kill_attach_priv;
  le16 mcp_sessions;
  le32 msg_size_limit;
  Reserved<2> after_size_limit;

  // From here on, every field but `proto_reserved` is the offset of a text from the start of the
  // heap. Offset 0 is the empty string, and means "not set".
  le16 sysop_name;
  // Sixteen bits can express offsets far beyond the heap, whose size stays under `kPrmHeapLimit`.
  // An offset read from a file should be compared with the actual heap size before it is followed.
  le16 system_name;
  le16 modem_busy;
  le16 sys_path;
  le16 misc_path;
  le16 netinfo_path;
  le16 temp_path;
  le16 ipc_path;
  le16 user_file;
  le16 log_file;
  le16 chat_program;
  le16 disp_beginchat;
  le16 disp_endchat;
  le16 local_editor;
  le16 disp_notfound;
  le16 outbound_path;
  le16 disp_logo;
  le16 disp_badlogon;
  le16 disp_welcome;
  le16 disp_quote;
  le16 disp_newuser1;
  le16 disp_newuser2;
  le16 disp_rookie;
  le16 disp_application;
  le16 disp_byebye;
  le16 disp_leaving;
  le16 disp_returning;
  le16 disp_daylimit;
  le16 disp_timewarn;
  le16 disp_tooslow;
  le16 disp_barricade;
  le16 disp_shell_leaving;
  le16 disp_shell_returning;
  le16 disp_cant_enter_area;
  le16 access_file;
  le16 disp_xferbaud;
  le16 disp_fileareas;
  le16 disp_nospace;
  le16 disp_filename_format;
  le16 upload_log;
  le16 fmt_fileheader;
  le16 fmt_fileformat;
  le16 fmt_filefooter;
  le16 disp_protocoldump;
  le16 disp_msgareas;
  le16 echotoss_log;
  le16 disp_nomail;
  le16 fmt_msgheader;
  le16 fmt_msgformat;
  le16 fmt_msgfooter;
  le16 help_line_editor;
  le16 help_replace;
  le16 help_inquire;
  le16 help_locate;
  le16 help_contents;
  le16 help_fs_editor;
  le16 help_scan;
  le16 help_list;
  // Thirty-two bytes in the midst of the offsets that are not offsets. Code that walks the text
  // fields as one run of `le16` has to step over bytes 663 to 694.
  std::array<le16, kMaxProtocols> proto_reserved;
  std::array<le16, kMaxProtocols> proto_names;
  le16 fmt_time;
  le16 fmt_date;
  le16 legacy_area_dat;
  le16 legacy_area_idx;
  le16 menu_path;
  le16 first_menu;
  le16 edit_menu;
  le16 area_change_keys;
  le16 disp_tunes;
  le16 lang_path;
  std::array<le16, kMaxLanguages> lang_names;
  le16 modem_init;
  le16 modem_ring;
  le16 modem_answer;
  le16 modem_connect;
  le16 highest_msgarea;
  le16 first_msgarea;
  le16 highest_filearea;
  le16 first_filearea;
  le16 fidouser_file;
  le16 comment_to;
  le16 archivers_file;
  le16 packet_name;
  le16 reader_work_path;
  le16 reader_phone;
  le16 virus_check;
  le16 protocol_ctl;
  le16 track_view;
  le16 track_modify;
  le16 track_base;
  le16 track_exclude;
  le16 stage_path;
  le16 attach_base;
  le16 attach_path;
  le16 attach_archiver;
  le16 inbound_path;
  le16 rip_path;
  le16 help_header;
  le16 help_entry;
  le16 help_configure;
  le16 mcp_pipe;
  le16 msg_area_data;
  le16 file_area_data;
  // The last two bytes of the record; the heap starts right behind them.
  le16 callers_log;
};
// Catches a change in the total only. Swapping two fields of equal width would pass here, and is
// left to the offset assertions below.
static_assert(sizeof(PrmRecord) == kPrmRecordSize);

// Where the board finds each field. The reserved ones are here too, so that a field cannot move
// into their room unnoticed.
static_assert(offsetof(PrmRecord, file_id) == 0);
// When several of these fail at once, look at the first: a field inserted or widened shifts all
// that follow it, so the later failures are mostly echoes.
static_assert(offsetof(PrmRecord, file_version) == 1);
static_assert(offsetof(PrmRecord, heap_offset) == 2);
static_assert(offsetof(PrmRecord, task_num) == 4);
// An odd offset for a two-byte field, which holds only while `le16` has an alignment of 1.
static_assert(offsetof(PrmRecord, com_port) == 5);
static_assert(offsetof(PrmRecord, yell_on) == 7);
static_assert(offsetof(PrmRecord, screen_mode) == 8);
static_assert(offsetof(PrmRecord, log_level) == 9);
static_assert(offsetof(PrmRecord, baud_limit) == 10);
static_assert(offsetof(PrmRecord, multitasker) == 12);
static_assert(offsetof(PrmRecord, nodelist_version) == 13);
static_assert(offsetof(PrmRecord, after_nodelist) == 14);
static_assert(offsetof(PrmRecord, always_eight) == 16);
static_assert(offsetof(PrmRecord, exit_after_call) == 18);
static_assert(offsetof(PrmRecord, exit_after_edit) == 19);
static_assert(offsetof(PrmRecord, exit_after_echomail) == 20);
static_assert(offsetof(PrmRecord, exit_after_local) == 21);
static_assert(offsetof(PrmRecord, carrier_mask) == 22);
static_assert(offsetof(PrmRecord, handshaking) == 24);
static_assert(offsetof(PrmRecord, logon_priv) == 26);
static_assert(offsetof(PrmRecord, logon_timelimit) == 28);
static_assert(offsetof(PrmRecord, min_logon_baud) == 30);
static_assert(offsetof(PrmRecord, min_nontty_baud) == 32);
static_assert(offsetof(PrmRecord, kill_private) == 34);
static_assert(offsetof(PrmRecord, show_ctla_priv) == 35);
static_assert(offsetof(PrmRecord, show_seenby_priv) == 37);
static_assert(offsetof(PrmRecord, show_private_priv) == 39);
static_assert(offsetof(PrmRecord, attr_ask_priv) == 41);
// 41 plus sixteen elements of two bytes; the next table ends at 105 in the same way.
static_assert(offsetof(PrmRecord, attr_assume_priv) == 73);
static_assert(offsetof(PrmRecord, fromfile_priv) == 105);
static_assert(offsetof(PrmRecord, min_rip_baud) == 107);
static_assert(offsetof(PrmRecord, after_min_rip) == 109);
static_assert(offsetof(PrmRecord, unlisted_priv) == 111);
static_assert(offsetof(PrmRecord, unlisted_cost) == 113);
static_assert(offsetof(PrmRecord, mailcheck_reply_priv) == 115);
static_assert(offsetof(PrmRecord, mailcheck_kill_priv) == 117);
static_assert(offsetof(PrmRecord, file_date_format) == 119);
static_assert(offsetof(PrmRecord, after_date_format) == 121);
static_assert(offsetof(PrmRecord, upload_min_free) == 125);
static_assert(offsetof(PrmRecord, after_min_free) == 129);
static_assert(offsetof(PrmRecord, addresses) == 137);
// Fifteen addresses of 8 bytes fill 137 to 256, so this also pins the size of `NodeAddr`.
static_assert(offsetof(PrmRecord, after_addresses) == 257);
static_assert(offsetof(PrmRecord, legacy_privs) == 317);
// 317 plus twelve records of 14 bytes, 168 in all.
static_assert(offsetof(PrmRecord, extproto_errorlevel) == 485);
static_assert(offsetof(PrmRecord, proto_flags) == 487);
static_assert(offsetof(PrmRecord, flags_a) == 503);
static_assert(offsetof(PrmRecord, flags_b) == 504);
static_assert(offsetof(PrmRecord, flags_c) == 505);
static_assert(offsetof(PrmRecord, flags_d) == 506);
static_assert(offsetof(PrmRecord, after_flags) == 507);
static_assert(offsetof(PrmRecord, save_drives) == 511);
static_assert(offsetof(PrmRecord, filelist_margin) == 515);
static_assert(offsetof(PrmRecord, kill_attach) == 516);
static_assert(offsetof(PrmRecord, lang_ptr_size) == 517);
static_assert(offsetof(PrmRecord, lang_heap_size) == 519);
static_assert(offsetof(PrmRecord, lang_count) == 521);
static_assert(offsetof(PrmRecord, after_lang_count) == 522);
static_assert(offsetof(PrmRecord, lang_ptr0_size) == 523);
static_assert(offsetof(PrmRecord, lang_heap0_size) == 525);
static_assert(offsetof(PrmRecord, lang_ptr1_size) == 527);
static_assert(offsetof(PrmRecord, lang_heap1_size) == 529);
static_assert(offsetof(PrmRecord, input_timeout) == 531);
static_assert(offsetof(PrmRecord, charset) == 532);
static_assert(offsetof(PrmRecord, reader_msg_limit) == 533);
static_assert(offsetof(PrmRecord, localattach_priv) == 535);
static_assert(offsetof(PrmRecord, kill_attach_priv) == 537);
static_assert(offsetof(PrmRecord, mcp_sessions) == 539);
static_assert(offsetof(PrmRecord, msg_size_limit) == 541);
static_assert(offsetof(PrmRecord, after_size_limit) == 545);
// The text offsets begin here. From 547 to the end there are 282 bytes, or 141 places of two
// bytes, 16 of them `proto_reserved`.
static_assert(offsetof(PrmRecord, sysop_name) == 547);
static_assert(offsetof(PrmRecord, system_name) == 549);
static_assert(offsetof(PrmRecord, modem_busy) == 551);
static_assert(offsetof(PrmRecord, sys_path) == 553);
static_assert(offsetof(PrmRecord, misc_path) == 555);
static_assert(offsetof(PrmRecord, netinfo_path) == 557);
static_assert(offsetof(PrmRecord, temp_path) == 559);
static_assert(offsetof(PrmRecord, ipc_path) == 561);
static_assert(offsetof(PrmRecord, user_file) == 563);
static_assert(offsetof(PrmRecord, log_file) == 565);
static_assert(offsetof(PrmRecord, chat_program) == 567);
static_assert(offsetof(PrmRecord, disp_beginchat) == 569);
static_assert(offsetof(PrmRecord, disp_endchat) == 571);
static_assert(offsetof(PrmRecord, local_editor) == 573);
static_assert(offsetof(PrmRecord, disp_notfound) == 575);
static_assert(offsetof(PrmRecord, outbound_path) == 577);
static_assert(offsetof(PrmRecord, disp_logo) == 579);
static_assert(offsetof(PrmRecord, disp_badlogon) == 581);
static_assert(offsetof(PrmRecord, disp_welcome) == 583);
static_assert(offsetof(PrmRecord, disp_quote) == 585);
static_assert(offsetof(PrmRecord, disp_newuser1) == 587);
static_assert(offsetof(PrmRecord, disp_newuser2) == 589);
static_assert(offsetof(PrmRecord, disp_rookie) == 591);
static_assert(offsetof(PrmRecord, disp_application) == 593);
static_assert(offsetof(PrmRecord, disp_byebye) == 595);
static_assert(offsetof(PrmRecord, disp_leaving) == 597);
static_assert(offsetof(PrmRecord, disp_returning) == 599);
static_assert(offsetof(PrmRecord, disp_daylimit) == 601);
static_assert(offsetof(PrmRecord, disp_timewarn) == 603);
static_assert(offsetof(PrmRecord, disp_tooslow) == 605);
static_assert(offsetof(PrmRecord, disp_barricade) == 607);
static_assert(offsetof(PrmRecord, disp_shell_leaving) == 609);
static_assert(offsetof(PrmRecord, disp_shell_returning) == 611);
static_assert(offsetof(PrmRecord, disp_cant_enter_area) == 613);
static_assert(offsetof(PrmRecord, access_file) == 615);
static_assert(offsetof(PrmRecord, disp_xferbaud) == 617);
static_assert(offsetof(PrmRecord, disp_fileareas) == 619);
static_assert(offsetof(PrmRecord, disp_nospace) == 621);
static_assert(offsetof(PrmRecord, disp_filename_format) == 623);
static_assert(offsetof(PrmRecord, upload_log) == 625);
static_assert(offsetof(PrmRecord, fmt_fileheader) == 627);
static_assert(offsetof(PrmRecord, fmt_fileformat) == 629);
static_assert(offsetof(PrmRecord, fmt_filefooter) == 631);
static_assert(offsetof(PrmRecord, disp_protocoldump) == 633);
static_assert(offsetof(PrmRecord, disp_msgareas) == 635);
static_assert(offsetof(PrmRecord, echotoss_log) == 637);
static_assert(offsetof(PrmRecord, disp_nomail) == 639);
static_assert(offsetof(PrmRecord, fmt_msgheader) == 641);
static_assert(offsetof(PrmRecord, fmt_msgformat) == 643);
static_assert(offsetof(PrmRecord, fmt_msgfooter) == 645);
static_assert(offsetof(PrmRecord, help_line_editor) == 647);
static_assert(offsetof(PrmRecord, help_replace) == 649);
static_assert(offsetof(PrmRecord, help_inquire) == 651);
static_assert(offsetof(PrmRecord, help_locate) == 653);
static_assert(offsetof(PrmRecord, help_contents) == 655);
static_assert(offsetof(PrmRecord, help_fs_editor) == 657);
static_assert(offsetof(PrmRecord, help_scan) == 659);
static_assert(offsetof(PrmRecord, help_list) == 661);
static_assert(offsetof(PrmRecord, proto_reserved) == 663);
static_assert(offsetof(PrmRecord, proto_names) == 695);
static_assert(offsetof(PrmRecord, fmt_time) == 727);
static_assert(offsetof(PrmRecord, fmt_date) == 729);
static_assert(offsetof(PrmRecord, legacy_area_dat) == 731);
static_assert(offsetof(PrmRecord, legacy_area_idx) == 733);
static_assert(offsetof(PrmRecord, menu_path) == 735);
static_assert(offsetof(PrmRecord, first_menu) == 737);
static_assert(offsetof(PrmRecord, edit_menu) == 739);
static_assert(offsetof(PrmRecord, area_change_keys) == 741);
static_assert(offsetof(PrmRecord, disp_tunes) == 743);
static_assert(offsetof(PrmRecord, lang_path) == 745);
static_assert(offsetof(PrmRecord, lang_names) == 747);
// Eight language names of two bytes each after 747.
static_assert(offsetof(PrmRecord, modem_init) == 763);
static_assert(offsetof(PrmRecord, modem_ring) == 765);
static_assert(offsetof(PrmRecord, modem_answer) == 767);
static_assert(offsetof(PrmRecord, modem_connect) == 769);
static_assert(offsetof(PrmRecord, highest_msgarea) == 771);
static_assert(offsetof(PrmRecord, first_msgarea) == 773);
static_assert(offsetof(PrmRecord, highest_filearea) == 775);
static_assert(offsetof(PrmRecord, first_filearea) == 777);
static_assert(offsetof(PrmRecord, fidouser_file) == 779);
static_assert(offsetof(PrmRecord, comment_to) == 781);
static_assert(offsetof(PrmRecord, archivers_file) == 783);
static_assert(offsetof(PrmRecord, packet_name) == 785);
static_assert(offsetof(PrmRecord, reader_work_path) == 787);
static_assert(offsetof(PrmRecord, reader_phone) == 789);
static_assert(offsetof(PrmRecord, virus_check) == 791);
static_assert(offsetof(PrmRecord, protocol_ctl) == 793);
static_assert(offsetof(PrmRecord, track_view) == 795);
static_assert(offsetof(PrmRecord, track_modify) == 797);
static_assert(offsetof(PrmRecord, track_base) == 799);
static_assert(offsetof(PrmRecord, track_exclude) == 801);
static_assert(offsetof(PrmRecord, stage_path) == 803);
static_assert(offsetof(PrmRecord, attach_base) == 805);
static_assert(offsetof(PrmRecord, attach_path) == 807);
static_assert(offsetof(PrmRecord, attach_archiver) == 809);
static_assert(offsetof(PrmRecord, inbound_path) == 811);
static_assert(offsetof(PrmRecord, rip_path) == 813);
static_assert(offsetof(PrmRecord, help_header) == 815);
static_assert(offsetof(PrmRecord, help_entry) == 817);
static_assert(offsetof(PrmRecord, help_configure) == 819);
static_assert(offsetof(PrmRecord, mcp_pipe) == 821);
static_assert(offsetof(PrmRecord, msg_area_data) == 823);
static_assert(offsetof(PrmRecord, file_area_data) == 825);
// Two more bytes lead to 829, the size asserted above, so nothing trails the last field.
static_assert(offsetof(PrmRecord, callers_log) == 827);

}  // namespace velmora
