// Leaves behind what some weeks of calls would have: messages, their tracking records, a toss log
// and a node's statistics; and the user file of the program that ran here before Velmora.
// Runs in the example board's system directory, after GRALT.

#include "btree/track.h"
#include "maint/bbstat.h"
#include "msgbase/mapi.h"
#include "support/program.h"
#include "support/stream.h"
#include "users/source_records.h"

namespace velmora {
namespace {

struct Caller {
  std::string_view name;
  std::string_view city;
  u16 level;
};

constexpr Caller kCallers[] = {
    {"Ida Marsh", "Reedham", 100},
    {"Tom Plover", "Saltings", 30},
    {"Una Teal", "Fen End", 30},
    {"Rex Dunlin", "Outer Sands", 10},
};

constexpr NodeAddr kOurAddress{77, 10, 4, 0};
constexpr u32 kQuestions = 40;
constexpr u32 kCalls = 412;

void check(bool succeeded, std::string_view what) {
  if (!succeeded) fatal("Error!  Can't write %s.\n", what);
}

// Success is judged at the close, when the last buffered bytes have been written.
void write_file(std::string_view name, ConstBytes bytes) {
  OutStream file(name, StreamMode::kBinary);
  file.write(bytes);
  check(file.close(), name);
}

// Posts one message to an open area. Origin and destination are both this board's address, as the
// message is entered here, whatever name it is from.
void post(const OpenArea& area, std::string_view from, std::string_view to,
          std::string_view subject, std::string_view text) {
  MsgHeader header{.attributes = kMsgAttrLocal,
                   .origin = kOurAddress,
                   .destination = kOurAddress,
                   .date_written = date_now_stamp(),
                   .date_arrived = date_now_stamp()};
  header.from = from;
  header.to = to;
  header.subject = subject;
  OpenMsg msg(area, MsgMode::kCreate, kMsgNew);
  const auto length = static_cast<u32>(text.size());
  // The order matters: the message is written only if it opened, and closed here only if it was
  // written. A failure of any of the three is reported alike.
  check(
      msg && area->ops->write_msg(msg.get(), false, &header, text, length, {}) == 0 && msg.close(),
      "a message");
}

void write_mail() {
  const OpenArea lobby("C:\\Vel\\Msg\\Lobby", AreaMode::kOpen, kMapiTypeSdm);
  post(lobby, "Ida Marsh", "All", "We are open", "Wipe your feet.\r");
  post(lobby, "Tom Plover", "Ida Marsh", "Thanks", "A fine board.\r");
  post(lobby, "Ida Marsh", "Una Teal", "Your map", "It has arrived whole.\r");

  const OpenArea birds("C:\\Vel\\Msg\\Birds", AreaMode::kOpen, kMapiTypeSdm | kMapiTypeEcho);
  post(birds, "Nan Bittern", "Tom Plover", "Spoonbills", "Three of them, on Sunday.\r");
  // Names the area that has just received an echo message. The string_view leaves out the
  // literal's closing zero, which doesn't belong in the log.
  write_file("echotoss.log", bytes_of(std::string_view("BIRDS\r\n")));
}

/// Each question to the sysop is tracked, and all but the last few have been answered.
void write_questions() {
  constexpr u16 kNew = 0;
  constexpr u16 kClosed = 3;
  constexpr u16 kNormal = 2;
  const OpenArea help("C:\\Vel\\Msg\\Help", AreaMode::kOpen, kMapiTypeVortel);
  Track track;
  // The owner is set before the first record is added.
  check(track.open("trk", false) && track.set_owner("IDA", "Marsh, Ida"), "an owner");
  for (u32 number = 1; number <= kQuestions; ++number) {
    post(help, "Rex Dunlin", "Ida Marsh", format_text("Question %d", number), "One more thing.\r");
    // The loop counter serves as the message number too, which is right only if the area is empty
    // at the start. Status: 37 + 3 is not above 40, so question 37 is closed, while 38, 39 and 40
    // are still new.
    TrackRecord record{.Location = {.message_number = number},
                       .status = number + 3 > kQuestions ? kNew : kClosed,
                       .priority = kNormal,
                       .stamp = date_now_stamp()};
    record.TrackID = format_text("HELP%04d", number);
    record.Location.area = "Help";
    check(track.add_message(record), "a tracking record");
  }
  // The records count as written only once the database has closed without an error.
  check(track.close(), "the tracking database");
}

// Fills a text that carries its length instead of a closing zero. copy takes no more than fits and
// returns how much it took, so a longer text is cut and the length still matches: "Ida Marsh"
// gives 9.
template <std::size_t N>
users::CountedText<N> counted(std::string_view text) {
  users::CountedText<N> field;
  field.length = static_cast<u8>(text.copy(field.chars.data(), field.chars.size()));
  return field;
}

void write_old_users() {
  std::vector<users::QbbsRecord> records;
  for (const Caller& caller : kCallers) {
    // The sizes given to counted must be those of the record's own fields.
    records.push_back({.name = counted<36>(caller.name),
                       .city = counted<26>(caller.city),
                       .privilege = caller.level,
                       .screen_lines = 24});
  }
  write_file("users.bbs", bytes_of(records));
}

int history_main(Args /*args*/) {
  // Messages are posted as a node posts them, under the bases' locks.
  MapiParams params;
  // Must come before the first area is opened.
  mapi_open(params);
  write_mail();
  write_questions();
  // The areas are local to the two functions above, so they have gone out of scope before this.
  // What follows are plain files, which need no message base.
  mapi_close();
  write_old_users();
  write_file("bbstat01.bbs", bytes_of(BbStatRecord{.calls = kCalls}));
  // These figures are the constants used above: the calls written to the statistics and the
  // entries in the old user file.
  print("%d calls, by %d callers.\n", kCalls, std::size(kCallers));
  return 0;
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) { return velmora::run_program(argc, argv, velmora::history_main); }
