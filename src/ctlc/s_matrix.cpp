// The Matrix section: the board's network addresses, and who may do what with network mail.

#include "ctlc/sections.h"

namespace velmora::ctlc {
namespace {

/// What an address holds in the parts that its text leaves out.
constexpr NodeAddr kPresetAddress{.zone = 1, .net = 0xFFFF, .node = 0xFFFF, .point = 0};

constexpr Keyword<u8> kNodelistVersions[] = {
    {"5", kNodelist5},
    {"6", kNodelist6},
    {"7", kNodelist7},
    {"fd", kNodelistFd},
};

// The count is tested before a slot is taken, so the array cannot be overrun: one address too many
// is reported and dropped, and the run goes on. The first address lands in entry 0, which message
// areas take as their default.
void add_address(Compiler& c, Prm& prm, Words value) {
  if (c.address_count == prm.addresses.size()) {
    return ctl_report(c, "\n\aToo many network addresses on line %d of CTL file!\n", c.line_number);
  }
  NodeAddr& address = prm.addresses[c.address_count++];
  // The preset has to go in before the parse: `12/34` then comes out as zone 1, net 12, node 34,
  // point 0.
  address = kPresetAddress;
  addr_parse(value.word(), address);
}

void echotoss_log(Compiler& c, Prm& prm, Words value) {
  if (value.empty()) {
    fatal("\n\aError!  No EchoToss filename specified on line %d of control file!\n",
          c.line_number);
  }
  // The flag and the name are set together, after the test above, so this statement does not turn
  // logging on without a file.
  prm.flags_a |= kPrmLogEchomail;
  store_file<&Prm::echotoss_log, kWord>(c, prm, value);
}

void send_unlisted(Compiler& c, Prm& prm, Words value) {
  prm.unlisted_priv = priv_text_level(c, value.word(1));
  prm.unlisted_cost = value.number(2);
}

/// The two attributes that have no bit have one level each, for `ask` and `assume` alike.
template <auto Levels>
void attribute_priv(Compiler& c, Prm& prm, Words value) {
  // The result is a bit number from 0 to 15 or one of two negative codes. Both codes must be
  // caught before the last branch, where a negative number turned into an index would lie far
  // outside the array.
  const int bit = ctl_attr_bit(c, value.word(1));
  const std::string_view priv = value.word(2);
  if (bit == kAttrLocalAttach) {
    // Only this attribute gives a missing level a meaning of its own, which is 0; the others pass
    // the empty word to `priv_text_level`.
    prm.localattach_priv = priv.empty() ? u16{0} : priv_text_level(c, priv);
  } else if (bit == kAttrFromFile) {
    prm.fromfile_priv = priv_text_level(c, priv);
  } else {
    (prm.*Levels)[static_cast<std::size_t>(bit)] = priv_text_level(c, priv);
  }
}

constexpr Statement<Prm> kStatements[] = {
    {"address", add_address},
    {"gate", set_bits<&Prm::flags_c, kPrmGateNetmail>},
    {"path netinfo", store_directory<&Prm::netinfo_path, kOfferAsStored>},
    {"fidouser", store_file<&Prm::fidouser_file>},
    {"nodelist version", set_choice<&Prm::nodelist_version, kNodelistVersions>},
    {"log echomail", echotoss_log},
    {"after edit *", set_number<&Prm::exit_after_edit>},
    {"after echomail *", set_number<&Prm::exit_after_echomail>},
    {"after local *", set_number<&Prm::exit_after_local>},
    {"message show ctl_a *", store_priv<&Prm::show_ctla_priv>},
    {"message show seenby *", store_priv<&Prm::show_seenby_priv>},
    {"message show private *", store_priv<&Prm::show_private_priv>},
    {"message send unlisted", send_unlisted},
    {"message edit ask", attribute_priv<&Prm::attr_ask_priv>},
    {"message edit assume", attribute_priv<&Prm::attr_assume_priv>},
};

}  // namespace

void parse_matrix(Compiler& c, InStream& in) {
  BlockReader(c, in).compile(kStatements, c.prm);
  // Set once the block has been read. `parse_menu` refuses to work until this flag and those of
  // the System, Equipment and Session sections are set.
  c.seen.matrix = true;
}

}  // namespace velmora::ctlc
