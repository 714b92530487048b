// The parameter file (.PRM): the board's whole configuration, as one `PrmRecord` followed by a
// heap of terminated strings. GRALT writes it; ZANDO keeps its language sizes up to date.
#pragma once

#include <array>

#include "support/address.h"
#include "support/record.h"

namespace velmora {

inline constexpr u8 kPrmFileId = 'J';
inline constexpr u8 kPrmFileVersion = 9;
inline constexpr u16 kPrmRecordSize = 829;
/// The heap that follows the record is always smaller than this.
inline constexpr std::size_t kPrmHeapLimit = 8192;

inline constexpr std::size_t kMaxAddresses = 15;
inline constexpr std::size_t kMaxLanguages = 8;
inline constexpr std::size_t kMaxLegacyPrivs = 12;
inline constexpr std::size_t kMaxProtocols = 16;
inline constexpr std::size_t kMsgAttrBits = 16;

/// The privilege level that no caller has.
inline constexpr u16 kPrivNoAccess = 0xFFFF;
/// As `logon_priv`: the board takes no new callers.
inline constexpr u16 kPrivPreregistered = 0xFFFE;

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

enum PrmFlagsB : u8 {
  kPrmNoFullScreenEditor = 0x01,
  kPrmAutomaticFileDates = 0x02,
  kPrmStatusLine = 0x04,
  kPrmAskPhone = 0x08,
  kPrmCompatible = 0x20,
  kPrmAliasSystem = 0x40,
  kPrmAskAlias = 0x80,
};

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

enum PrmHandshaking : u16 { kHandshakeXon = 0x01, kHandshakeCts = 0x02, kHandshakeDsr = 0x04 };
enum PrmProtoFlags : u8 { kPrmProtoErrorlevel = 0x40, kPrmProtoBatch = 0x80 };

enum PrmScreenMode : u8 { kScreenIbm = 2, kScreenBios = 4 };
enum PrmLogLevel : u8 { kLogTerse = 2, kLogVerbose = 4, kLogTrace = 6 };
enum PrmKillRule : u8 { kKillNever, kKillAsk, kKillAlways };
enum PrmCharset : u8 { kCharsetNone, kCharsetSwedish, kCharsetChinese };
enum PrmNodelist : u8 { kNodelist5 = 5, kNodelist6, kNodelist7, kNodelistFd = 0x20 };

enum PrmDateFormat : u16 { kDateMdy, kDateDmy, kDateYmd, kDateYmdPacked, kDateNone = 0xFFFF };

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
  le16 old_priv;
  le16 cume;
  le16 call_time;
  le16 file_limit;
  le16 file_ratio;
  le16 logon_baud;
  le16 xfer_baud;
};
static_assert(sizeof(LegacyPrivRecord) == 14);

struct PrmRecord {
  u8 file_id = 0;
  u8 file_version = 0;
  le16 heap_offset;  ///< the size of this record
  u8 task_num = 0;
  le16 com_port;  ///< 0 is the first port
  u8 yell_on = 0;
  u8 screen_mode = 0;  ///< PrmScreenMode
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
  le16 logon_priv;
  le16 logon_timelimit;
  le16 min_logon_baud;
  le16 min_nontty_baud;
  u8 kill_private = 0;  ///< PrmKillRule
  le16 show_ctla_priv;
  le16 show_seenby_priv;
  le16 show_private_priv;
  std::array<le16, kMsgAttrBits> attr_ask_priv;  ///< by the bit number of a message attribute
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
  std::array<NodeAddr, kMaxAddresses> addresses;  ///< the main one first; unused ones are 0
  Reserved<60> after_addresses;
  std::array<LegacyPrivRecord, kMaxLegacyPrivs> legacy_privs;
  le16 extproto_errorlevel;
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
  le16 lang_heap_size;
  u8 lang_count = 0;
  Reserved<1> after_lang_count;
  le16 lang_ptr0_size;  ///< the largest heap 0 of any language
  le16 lang_heap0_size;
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
  le16 callers_log;
};
static_assert(sizeof(PrmRecord) == kPrmRecordSize);

}  // namespace velmora
