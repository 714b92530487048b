// The Language section: the languages on offer, and the room that the board needs to load them.

#include <cerrno>
#include <vector>

#include "ctlc/sections.h"
#include "formats/ltf.h"

namespace velmora::ctlc {
namespace {

/// What we need of a language file.
struct LanguageSizes {
  LtfHeader header;
  std::vector<LtfHeapEntry> heaps;
};

LanguageSizes read_language_file(std::string_view name) {
  File file(name, kOpenReadOnly | kOpenBinary);
  if (!file) fatal("\nFatal error opening language file `%s'!\n", name);
  const auto read = [&](MutableBytes buffer) {
    // When a read falls short, errno tells a failed read from a file that simply ends too early.
    if (file.read_exact(buffer)) return;
    if (errno != 0) fatal("\nFatal error reading language file `%s'!\n", name);
    fatal("\nError!  `%s' is too short to be a language file.\n", name);
  };

  LanguageSizes language;
  read(bytes_of(language.header));
  // The names are not used; reading them moves the file on to the heap entries that follow.
  std::string heap_names(language.header.names_size, '\0');
  read(bytes_of(heap_names));
  language.heaps.resize(language.header.heap_count);
  read(bytes_of(language.heaps));
  return language;
}

void add_language(Compiler& c, Prm& prm, Words value) {
  // The count is also the index of the next free slot, so this must be checked before the name is
  // stored.
  if (prm.lang_count == kMaxLanguages) {
    fatal("\n\aError!  Too many languages (no more than %d), line %d of CTL file!\n", kMaxLanguages,
          c.line_number);
  }
  prm.lang_names[prm.lang_count] = prm_heap_name(c, value.word(), NameForm::kText);

  // Path and name are joined without a separator, so "english" behind a path "lang/" gives
  // "lang/english.LTF". The language path must be set before this statement is read.
  const auto [header, heaps] =
      read_language_file(format_text("%s%s.LTF", prm_text(c, prm.lang_path), value.word()));
  ltf_make_room(prm, header, heaps, /*is_first_language=*/prm.lang_count == 0);
  // Raised last, because the lines above use the old count as the slot and to recognise the first
  // language.
  ++prm.lang_count;
}

constexpr Statement<Prm> kStatements[] = {{"language", add_language}};

}  // namespace

void parse_language(Compiler& c, InStream& in) {
  BlockReader(c, in).compile(kStatements, c.prm);
  c.seen.language = true;
}

}  // namespace velmora::ctlc
