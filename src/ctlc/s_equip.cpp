// The Equipment section: the serial port and the modem.

#include "ctlc/sections.h"

namespace velmora::ctlc {
namespace {

constexpr std::string_view kPortPrefix = "com";
constexpr u16 kPortCount = 16;

void output_port(Compiler& c, Prm& prm, Words value) {
  const std::string_view port = value.word();
  if (!starts_with_nocase(port, kPortPrefix)) return ctl_unknown_statement(c, port);
  // The stored port counts from 0, so "com1" gives 0 and "com16" gives 15. For "com0" the cast
  // turns -1 into 65535, so the single comparison below rejects it just as it does "com17".
  prm.com_port = static_cast<u16>(parse_decimal(port.substr(kPortPrefix.size())) - 1);
  if (prm.com_port < kPortCount) return;
  // The field already holds the rejected number, so it is put back to the first port.
  prm.com_port = 0;
  ctl_report(c, "\n\aInvalid COM port on line %d of CTL file!\n", c.line_number);
}

// Zero counts as invalid and is replaced by the default, so this statement never leaves a limit of
// 0 behind. The message is only a report, and compiling goes on.
void baud_limit(Compiler& c, Prm& prm, Words value) {
  prm.baud_limit = value.number();
  if (prm.baud_limit != 0) return;
  prm.baud_limit = kDefaultBaudLimit;
  ctl_report(c, "\n\aInvalid baud rate on line %d of CTL file!\n", c.line_number);
}

// Works like baud_limit: a mask of 0 gives way to the default.
void carrier_mask(Compiler& c, Prm& prm, Words value) {
  prm.carrier_mask = value.number();
  if (prm.carrier_mask != 0) return;
  prm.carrier_mask = kDefaultCarrierMask;
  print("\aInvalid carrier mask on line %d of CTL file!\n", c.line_number);
}

/// The one keyword whose case counts; any other word is passed over in silence.
void no_critical(Compiler&, Prm& prm, Words value) {
  if (value.word() == "critical") prm.flags_c |= kPrmNoCriticalHandler;
}

constexpr Statement<Prm> kStatements[] = {
    {"output local", set_bits<&Prm::flags_a, kPrmLocalOutput>},
    {"output", output_port},
    {"baud maximum", baud_limit},
    {"busy", store_text<&Prm::modem_busy>},
    {"init", store_text<&Prm::modem_init>},
    {"ring", store_text<&Prm::modem_ring>},
    {"answer", store_text<&Prm::modem_answer>},
    {"connect", store_text<&Prm::modem_connect>},
    {"mask carrier", carrier_mask},
    {"mask handshaking xon", set_bits<&Prm::handshaking, kHandshakeXon>},
    {"mask handshaking cts", set_bits<&Prm::handshaking, kHandshakeCts>},
    {"mask handshaking dsr", set_bits<&Prm::handshaking, kHandshakeDsr>},
    {"send break", set_bits<&Prm::flags_a, kPrmSendBreak>},
    {"no", no_critical},
};

}  // namespace

// The handlers write straight into c.prm, so a field whose statement is absent keeps its earlier
// value.
void parse_equipment(Compiler& c, InStream& in) {
  BlockReader(c, in).compile(kStatements, c.prm);
  c.seen.equipment = true;
}

}  // namespace velmora::ctlc
