// The Reader section: the offline mail reader.

#include "ctlc/sections.h"

namespace velmora::ctlc {
namespace {

constexpr std::size_t kMaxPacketName = 8;  ///< it names a DOS file

void packet_name(Compiler& c, Prm& prm, Words value) {
  prm.packet_name = prm_heap_name(c, value.word().substr(0, kMaxPacketName), NameForm::kText);
}

constexpr Statement<Prm> kStatements[] = {
    {"archivers", store_file<&Prm::archivers_file, kWord>},
    {"packet *", packet_name},
    {"work *", store_directory<&Prm::reader_work_path, kOfferAsWritten, kWord>},
    {"phone *", store_text<&Prm::reader_phone>},
    {"max *", set_number<&Prm::reader_msg_limit>},
};

}  // namespace

void parse_reader(Compiler& c, InStream& in) { BlockReader(c, in).compile(kStatements, c.prm); }

}  // namespace velmora::ctlc
